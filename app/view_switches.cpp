// View switches that the project writer stores. Until the views keep them
// the grid is off and no camera is set.
#include "projectfile/services_used.h"

int ui2_view_grid(int /*value*/, int /*flag*/) { return 0; }

void ui2_view_camera_type(int* type, int* four) {
  if (type) *type = 0;
  if (four) *four = 0;
}

// No single-pane view exists yet.
int ui2_single_view_camera_type() { return 0; }

// View switches that the project writer and the renderer read. Until the
// views keep them the grid is off, no camera is set and the selection
// highlight is a plain value.
#include "app/view_options.h"
#include "projectfile/services_used.h"

namespace {
int g_selection_highlight = 1;
}

int ui2_view_grid(int /*value*/, int /*flag*/) { return 0; }

void ui2_view_camera_type(int* type, int* four) {
  if (type) *type = 0;
  if (four) *four = 0;
}

// No single-pane view exists yet.
int ui2_single_view_camera_type() { return 0; }

int ui2_view_selection_highlight(int value, int /*redraw*/) {
  if (value != -1) g_selection_highlight = value != 0 ? 1 : 0;
  return g_selection_highlight;
}

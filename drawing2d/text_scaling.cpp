// Scaling 2D texts after a unit change. Texts keep no lengths yet: the
// calls are noted.
#include "model/unit_change_services.h"

void text2d_scale_text(Document*, int, double) { ++unit_change_calls().texts_scaled; }
void text2d_scale_point(Document*, int, double) { ++unit_change_calls().text_points_scaled; }

// Snap and confirmation services of the point input. The object snap has
// no objects to find yet: the picked point stays as it is.
#include "input/point_services.h"

#include "app/services_used.h"

namespace {
int g_confirm_kind = 0;
}

void snap_find(Document*, PickContext*, SnapResult*, PointInputSettings*, PickState*) {}
void snap_show_feedback(Document*, PickContext*, SnapResult*, PointInputSettings*, int) {}

int input_confirm_kind(int kind) {
    if (kind != -1) g_confirm_kind = kind;
    return g_confirm_kind;
}

double snap_depth(const PointInputSettings* settings) {
    return settings ? settings->depth : 0.0;
}

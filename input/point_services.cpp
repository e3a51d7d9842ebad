// Confirmation services of the point input (the object snap itself is
// input/snap_engine.cpp, its feedback text input/point_pick.cpp).
#include "input/point_services.h"

#include "app/services_used.h"

namespace {
int g_confirm_kind = 0;
}

int input_confirm_kind(int kind) {
    if (kind != -1) g_confirm_kind = kind;
    return g_confirm_kind;
}

double snap_depth(const PointInputSettings* settings) {
    return settings ? settings->depth : 0.0;
}

// The upright reading angle of texts along a direction.
#include <cmath>

#include "model/services_used.h"

double dim_upright_text_angle(double angle) {
    double a = std::trunc(angle * 10000.0) / 10000.0;
    a = std::fmod(a, 360.0);
    if (a < 0) a += 360.0;
    if (a > 90.0 && a <= 270.0) a = std::fmod(a + 180.0, 360.0);
    return a;
}

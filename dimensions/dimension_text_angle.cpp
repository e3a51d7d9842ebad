// The upright reading angle of texts along a direction.
#include <cmath>

#include "foundation/degree_math.h"
#include "model/services_used.h"

double dim_upright_text_angle(double angle) {
    // Cut towards zero to four decimals, so that directions that differ only
    // by noise give the same text angle.
    const double a = std::copysign(std::trunc(std::fabs(angle) * 10000.0), angle) * 1e-4;
    // Texts between 90 and 270 degrees would read upside down: turn them
    // over. Negative angles are left as they are.
    if (a <= 90.0 || a > 270.0) return a;
    return math_normalize_angle_deg(a + 180.0);
}

// Window aspect fitting (see window_aspect.h).
#include "foundation/window_aspect.h"

#include <cmath>

#include "foundation/degree_math.h"

void math_fit_window_aspect(double aspect, double x0, double x1, double y0, double y1,
                            double* out_x0, double* out_x1, double* out_y0, double* out_y1,
                            double divisor, double ratio) {
    if (divisor != 0) {
        // The margin is the larger extent over the divisor: x 0..10, y 0..4 with divisor 10 gives
        // m = 1 and the window -1..11, -1..5.
        const double m = std::fmax(std::fabs(x1 - x0), std::fabs(y1 - y0)) / divisor;
        x0 -= m;
        x1 += m;
        y0 -= m;
        y1 += m;
    } else {
        aspect = ratio;
    }
    constexpr double kFar = 1e8;
    if (std::fabs(x0) > kFar) x0 = 0;
    if (std::fabs(y0) > kFar) y0 = 0;
    if (std::fabs(x1) > kFar) x1 = 1000;
    if (std::fabs(y1) > kFar) y1 = 1000;
    const double w = x1 - x0, h = y1 - y0;
    if (std::fabs(h) > geom_tolerance && std::fabs(aspect) > geom_tolerance) {
        // Width 12, height 6, aspect 1.5: since 12 / 6 = 2 >= 1.5, the height becomes 12 / 1.5 = 8
        // about its centre, so y -1..5 turns into -2..6.
        if (w / h >= aspect) {
            const double c = (y0 + y1) / 2, half = w / aspect / 2;
            y0 = c - half;
            y1 = c + half;
        } else {
            const double c = (x0 + x1) / 2, half = h * aspect / 2;
            x0 = c - half;
            x1 = c + half;
        }
    }
    *out_x0 = x0;
    *out_x1 = x1;
    *out_y0 = y0;
    *out_y1 = y1;
}

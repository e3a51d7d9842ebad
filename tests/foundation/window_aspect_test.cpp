// Fitting a window to an aspect: the margin of the divisor, the widening
// about the centre, the replacement of far coordinates and the windows left
// as they are.
#include "foundation/window_aspect.h"

#include <gtest/gtest.h>

namespace KV_FILE_ID {

struct FitCase {
    const char* what;
    double aspect, x0, x1, y0, y1, divisor, ratio;
    double want[4];  // x0, x1, y0, y1
};

TEST(WindowAspect, GrowsReplacesAndWidens) {
    const FitCase cases[] = {
        // A tenth of the larger side (100) on every side: 120 x 70; then
        // relatively taller than 2, the width widens to 140 about x 50.
        {"divisor 10", 2.0, 0, 100, 0, 50, 10, 1, {-20, 120, -10, 60}},
        // Relatively wider: the height widens to 120 / 1.2 about y 25.
        {"height widened", 1.2, 0, 100, 0, 50, 10, 1, {-10, 110, -25, 75}},
        // Relatively taller than the aspect: the width widens about x 50.
        {"width widened", 2.0, 0, 100, 0, 100, 0, 2.0, {-50, 150, 0, 100}},
        // Divisor 0 takes the window's own ratio: nothing changes.
        {"own ratio", 7.0, 0, 100, 0, 50, 0, 2.0, {0, 100, 0, 50}},
        // A window of no height comes back as it is.
        {"zero height", 2.0, 3, 40, 5, 5, 0, 1.0, {3, 40, 5, 5}},
        // Coordinates beyond 1e8 are no window: 0 .. 1000 on each axis.
        {"far", 1.0, -2e8, 3e8, -5e8, 1e9, 0, 1.0, {0, 1000, 0, 1000}},
    };
    for (const FitCase& c : cases) {
        double out[4];
        math_fit_window_aspect(c.aspect, c.x0, c.x1, c.y0, c.y1, &out[0], &out[1], &out[2], &out[3],
                               c.divisor, c.ratio);
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(out[k], c.want[k], 1e-9) << c.what << " " << k;
    }
}

}  // namespace KV_FILE_ID

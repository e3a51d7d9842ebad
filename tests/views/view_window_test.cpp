// The pure parts of the view window base: pixel to view point, wheel
// amounts, the click area and the pixel-format attempts.
#include <gtest/gtest.h>

#include <vector>

#include "views/view_window.h"

namespace KV_FILE_ID {

// Pixels count down from the top and rects up from the bottom, each point taken at its pixel's
// centre: vx = (x + 0.5 - rect.x) / width and vy = (600 - 1 - y + 0.5 - rect.y) / height. Pixel
// 0,0 of the full rect gives 0.5/800 and 599.5/600.
TEST(ViewWindowMaths, PixelToViewPoint) {
    const ViewRect full{0, 0, 800, 600, 800.0 / 600};
    const ViewRect upper_right{402, 302, 398, 298, 398.0 / 298};
    struct Case {
        int x, y;
        const ViewRect* rect;
        double vx, vy;
    } cases[] = {
        {0, 0, &full, 0.000625, 0.99916666666666667},
        {799, 599, &full, 799.5 / 800, 0.5 / 600},
        {402, 0, &upper_right, 0.5 / 398, (600 - 1 + 0.5 - 302) / 298.0},
        {0, 0, nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        // Starting at -1 shows that a null rect writes zeros rather than leaving the outputs
        // untouched.
        double vx = -1, vy = -1;
        PixelToViewPoint(c.x, c.y, 600, c.rect, &vx, &vy);
        EXPECT_NEAR(vx, c.vx, 1e-12) << c.x << "," << c.y;
        EXPECT_NEAR(vy, c.vy, 1e-12) << c.x << "," << c.y;
    }
}

// The amount is delta / 120 kept within -1..1, so 240 gives 1, -60 gives -0.5 and -360 gives -1.
TEST(ViewWindowMaths, WheelAmountIsAtMostOneNotch) {
    struct Case {
        int delta;
        double amount;
    } cases[] = {{240, 1}, {-60, -0.5}, {120, 1}, {-360, -1}, {0, 0}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(view_wheel_amount(c.delta), c.amount) << c.delta;
}

// A press leaves the click area only after more than 100 ms, when either offset exceeds the drag
// distance's magnitude capped at 20. With a distance of 50, an offset of 21 leaves and 20 stays.
TEST(ViewWindowMaths, ClickArea) {
    struct Case {
        int dx, dy;
        unsigned elapsed;
        int drag_distance;
        bool left;
    } cases[] = {
        {11, 0, 150, 10, true},                             // beyond the drag distance, late
        {0, -11, 150, 10, true},                            // either axis
        {11, 0, 100, 10, false},                            // at 100 ms still a click
        {10, 10, 500, 10, false},                           // inside the area
        {21, 0, 150, 50, true},                             // the area is at most 20 pixels
        {20, 0, 150, 50, false},  {11, 0, 150, -10, true},  // the magnitude of the distance counts
    };
    for (const Case& c : cases)
        EXPECT_EQ(view_left_click_area(c.dx, c.dy, c.elapsed, c.drag_distance), c.left)
            << c.dx << "," << c.dy << " after " << c.elapsed;
}

// Attempts run in a fixed order of samples, depth and stencil until one makes a context. Only more
// than one sample sets the multisample bit, and -1 means every attempt failed.
TEST(ViewWindowFormat, AttemptsAndTheMultisampleBit) {
    struct Case {
        const char* name;
        int accepted_at;  // the attempt that makes a context
        int samples_got;
        int expect_attempt;
        bool multisampled;
    } cases[] = {
        {"four samples", 0, 4, 0, true},
        {"two samples", 1, 2, 1, true},
        {"none asked for", 2, 0, 2, false},
        {"classic fallback", 3, 0, 3, false},
        {"driver gives no samples", 0, 0, 0, false},  // Mesa under Xvfb
        {"driver gives one sample", 0, 1, 0, false},
        {"nothing at all", 99, 0, -1, false},
    };
    const std::vector<ViewFormatAttempt> sequence = {
        {4, 24, 8}, {2, 24, 8}, {0, 24, 8}, {0, 16, 0}};
    for (const Case& c : cases) {
        std::vector<ViewFormatAttempt> tried;
        int index = 0;
        // The fake creator counts its calls in index and returns -1 for each except the one at
        // accepted_at, where it reports samples_got.
        const ViewFormatChoice choice = view_choose_format(
            4,
            [&](const ViewFormatAttempt&) { return index++ == c.accepted_at ? c.samples_got : -1; },
            &tried);
        EXPECT_EQ(choice.attempt, c.expect_attempt) << c.name;
        EXPECT_EQ(choice.multisampled, c.multisampled) << c.name;
        // tried holds every attempt up to the accepted one, or all four when none succeeds.
        const size_t expect_tried = c.expect_attempt < 0 ? sequence.size() : c.expect_attempt + 1u;
        ASSERT_EQ(tried.size(), expect_tried) << c.name;
        for (size_t i = 0; i < tried.size(); ++i) {
            EXPECT_EQ(tried[i].samples, sequence[i].samples) << c.name << " " << i;
            EXPECT_EQ(tried[i].depth, sequence[i].depth) << c.name << " " << i;
            EXPECT_EQ(tried[i].stencil, sequence[i].stencil) << c.name << " " << i;
        }
    }
}

}  // namespace KV_FILE_ID

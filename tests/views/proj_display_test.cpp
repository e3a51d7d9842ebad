// The 3D view's pure rules: the pane rectangles with their hit test, and
// the background and progress line of a pane's ray trace.
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/raytrace_records.h"
#include "model/settings_records.h"
#include "ogl2/camera_setup.h"
#include "views/proj_display.h"

namespace KV_FILE_ID {

TEST(ProjDisplayPanes, RectanglesAndHitTestOfTheFourPaneLayout) {
    // w 803, h 603, gap 3: a = 400, b = 300.
    ViewPaneRect r[5];
    ogl2_pane_layout(803, 603, 3, r);
    struct Rect {
        int x, y, w, h;
    } want[5] = {{0, 0, 803, 603},
                 {0, 0, 400, 300},
                 {0, 303, 400, 300},
                 {403, 303, 400, 300},
                 {403, 0, 400, 300}};
    for (int p = 0; p < 5; ++p) {
        EXPECT_EQ(r[p].x, want[p].x) << p;
        EXPECT_EQ(r[p].y, want[p].y) << p;
        EXPECT_EQ(r[p].width, want[p].w) << p;
        EXPECT_EQ(r[p].height, want[p].h) << p;
    }
    // Client pixels, y from the top.
    struct Hit {
        int x, y, layout, view;
    } hits[] = {
        {500, 100, 2, 3},   // upper right
        {401, 100, 2, -1},  // the vertical separator
        {900, 5, 2, -2},    // outside the client area
        {500, 100, 1, 0},   // one pane
        {0, 602, 2, 1},     // bottom left corner
        {399, 303, 2, 1},   // the top row of pane 1 (299 from the bottom)
        {399, 302, 2, -1},  // 300 from the bottom: the separator
        {10, 299, 2, 2},    // the bottom row of pane 2 (303 from the bottom)
        {10, 300, 2, -1},  {403, 303, 2, 4}, {402, 303, 2, -1},
        {802, 0, 2, 3},    {-1, 10, 1, -2},  {10, 603, 1, -2},
    };
    for (const Hit& h : hits)
        EXPECT_EQ(view_hit_test_panes(r, h.layout, 803, 603, h.x, h.y), h.view)
            << h.x << "," << h.y << " layout " << h.layout;
}

TEST(ProjDisplayRayTrace, ProgressLine) {
    struct Case {
        int samples;
        double seconds;
        const char* text;
    } cases[] = {
        {12, 45.26, "12 samples per pixel in 45.3 seconds"},
        {12, 59.94, "12 samples per pixel in 59.9 seconds"},
        {12, 60, "12 Samples per pixel in 1.0 minutes"},
        {12, 90, "12 Samples per pixel in 1.5 minutes"},
        {3, 3599, "3 Samples per pixel in 60.0 minutes"},
        {12, 7200, "12 Samples per pixel in 2.00 hours"},
        {1, 0, "1 samples per pixel in 0.0 seconds"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(view_rt_progress_text(c.samples, c.seconds), c.text) << c.seconds;
}

// The replacement background picks the backdrop: transparent black
// corners, the four colours made opaque, or the image; the environment is
// the image or the two sky colours.
TEST(ProjDisplayRayTrace, BackgroundAndBackdrop) {
    RaytraceBackground bg{};
    bg.color[0][0] = 0.25;  // zenith red
    bg.color[1][2] = 0.5;   // nadir blue
    std::strcpy(bg.texture, "sky.jpg");
    std::strcpy(bg.replace_texture, "wall.png");
    for (int i = 0; i < 4; ++i) bg.replace_color[i][1] = 0.1 * (i + 1);
    const struct {
        int type, replace_type, kind;
        float alpha;
        const char* backdrop_image;
    } cases[] = {
        {0, 0, 0, 0, ""},         {0, 1, 1, 0, ""}, {0, 2, 1, 1, ""},
        {0, 3, 2, 0, "wall.png"}, {0, 7, 0, 0, ""}, {1, 2, 1, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.replace_type);
        bg.type = c.type;
        bg.replace_type = c.replace_type;
        RtSettings s{};
        view_rt_background(bg, &s);
        EXPECT_EQ(s.backdrop_kind, c.kind);
        EXPECT_STREQ(s.backdrop_image, c.backdrop_image);
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(s.backdrop_colours[i][3], c.alpha);
            EXPECT_FLOAT_EQ(s.backdrop_colours[i][1],
                            c.replace_type == 2 ? static_cast<float>(0.1 * (i + 1)) : 0.0f);
        }
        if (c.type == 1) {
            EXPECT_STREQ(s.environment_image, "sky.jpg");
            EXPECT_EQ(s.zenith[0], 0.0f);
        } else {
            EXPECT_STREQ(s.environment_image, "");
            EXPECT_FLOAT_EQ(s.zenith[0], 0.25f);
            EXPECT_FLOAT_EQ(s.nadir[2], 0.5f);
        }
    }
}

}  // namespace KV_FILE_ID

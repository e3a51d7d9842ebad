// The OpenGL plot device's rules that need no GL: the caption under the
// paper (format names, swapped sizes, the size in millimetres or inches),
// the clip planes and canvas clip of a rectangle, a model viewport's pixel
// rectangle and its pass flags.
#include <gtest/gtest.h>

#include <string>

#include "foundation/number_text.h"
#include "foundation/ui_texts.h"
#include "model/drawing_units.h"
#include "plot/plot_gl_device.h"
#include "plot/plot_sheets.h"
#include "tests/support/test_document.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Switches the UI language for one test and restores it. The member initialiser stores the result
// of lang_current_id(-1) before the constructor body sets id, and the destructor sets that stored
// id back, so later tests read captions in the language they started with.
struct UiLanguage {
    int before = lang_current_id(-1);
    explicit UiLanguage(int id) { lang_current_id(id); }
    ~UiLanguage() { lang_current_id(before); }
};

// One paper size in sheet units with the caption it should give; a null expected only requires
// that the caption does not name A4.
struct CaptionCase {
    const char* id;
    double w, h;
    const char* expected;
};

TEST(PlotGlCaption, NamesTheFirstFormatOfTheSizeEitherWayRound) {
    UiLanguage english(kLangEnglish);
    StartedDocument doc;
    ASSERT_EQ(plot_create_sheet(doc.d, "S", 0), 1);
    // Sizes are in fortieths of a millimetre: A3's 11880 x 16800 is 297 x 420 mm. Letter and ANSI
    // A share 8636 x 11176, and the first matching format in the table gives the name.
    const CaptionCase cases[] = {
        {"tabloid", 11176, 17272, "S (Tabloid)"},
        {"letter wins over ANSI A", 8636, 11176, "S (Letter)"},
        {"A3 landscape, swapped", 16800, 11880, "S (ISO A3)"},
        {"A3 portrait", 11880, 16800, "S (ISO A3)"},
        {"A0", 33640, 47560, "S (ISO A0)"},
        {"ARCH E1 landscape", 42672, 30480, "S (ARCH E1)"},
        {"just off A4", 8400.01, 11880, nullptr},
    };
    for (const CaptionCase& c : cases) {
        // Sheet 1's name, S, starts every caption and the format name follows in brackets;
        // landscape and portrait orders of a size match the same format.
        const std::string text = plot_gl_paper_caption_text(doc.d, 1, c.w, c.h);
        // 8400.01 misses A4's 8400 by a hundredth of a unit and must not match; only the absence
        // of A4 is checked, so the fallback text is left open.
        if (c.expected)
            EXPECT_EQ(text, c.expected) << c.id;
        else
            EXPECT_EQ(text.find("A4"), std::string::npos) << c.id << ": " << text;
    }
    // A size that matches no format, here 0 x 0, gives 0, and row 0's name resource is the
    // custom-size label, so the custom row itself is never a match.
    EXPECT_EQ(plot_gl_paper_format(0, 0), 0) << "the custom row is never matched";
    EXPECT_STREQ(string_load_resource(plot_gl_paper_format_name_id(0), nullptr, 0),
                 "< Custom Size >");
}

TEST(PlotGlCaption, AnUnknownSizeIsShownInTheDocumentsLengths) {
    UiLanguage english(kLangEnglish);
    StartedDocument doc;
    ASSERT_EQ(plot_create_sheet(doc.d, "S", 0), 1);
    // Formats a length given in millimetres the way the document shows lengths, converting to
    // document units first; it follows the current unit mode.
    const auto L = [&](double mm) {
        return std::string(format_length(*doc, unit_from_mm(*doc, mm), unit_kind(*doc), 0, 0));
    };
    // 12000 x 16000 matches no format, so the caption falls back to the two lengths, 300 x 400 mm,
    // and the unit word.
    EXPECT_EQ(plot_gl_paper_caption_text(doc.d, 1, 12000, 16000),
              "S (" + L(300) + " x " + L(400) + " mm)");
    EXPECT_NE(L(300).find("300"), std::string::npos);

    // In inch mode the same size is written in inches; 300 mm is about 11.8 inches, so the figure
    // 300 must not appear.
    unit_inch_mode(doc.d, 1);
    const std::string inch = plot_gl_paper_caption_text(doc.d, 1, 12000, 16000);
    EXPECT_EQ(inch, "S (" + L(300) + " x " + L(400) + " inch)");
    EXPECT_EQ(inch.find("300"), std::string::npos) << "the lengths are inches: " << inch;
}

TEST(PlotGlGeometry, ClipPlanesKeepTheRectangle) {
    double p[4][4];
    plot_gl_clip_planes(10, 20, 110, 220, p);
    // Each plane is >= 0 inside: test the four edges and a point beyond each.
    const auto value = [&](int i, double x, double y) {
        // The z coefficient is multiplied by 0, so the planes are tested in the plane z = 0.
        return p[i][0] * x + p[i][1] * y + p[i][2] * 0 + p[i][3];
    };
    const double expected[4][4] = {
        {1, 0, 0, -10}, {0, 1, 0, -20}, {-1, 0, 0, 110}, {0, -1, 0, 220}};
    // Planes come in the order left, bottom, right, top, each with coefficients of plus or minus
    // 1; the right plane, for example, is -x + 110, which is zero at x = 110.
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) EXPECT_EQ(p[i][k], expected[i][k]) << i << "," << k;
    for (int i = 0; i < 4; ++i) EXPECT_GT(value(i, 60, 120), 0) << "centre, plane " << i;
    EXPECT_LT(value(0, 9, 120), 0);
    EXPECT_LT(value(1, 60, 19), 0);
    EXPECT_LT(value(2, 111, 120), 0);
    EXPECT_LT(value(3, 60, 221), 0);
}

TEST(PlotGlGeometry, CanvasClipRectangleIsTruncatedPixels) {
    struct Case {
        const char* id;
        GlTextTransform t;
        double x0, y0, x1, y1;
        int out[4];
    } cases[] = {
        // Window from (100, 50), 0.5 pixels a unit: y down from the canvas origin.
        {"scaled", {-100, -50, 0.5, 20}, 101, 53, 303, 257, {0, -103, 101, 102}},
        {"unit", {0, 0, 1, 40}, 10.9, 20.2, 30.7, 40.9, {10, -40, 19, 20}},
        {"negative", {0, 0, 2, 80}, -5.3, -7.6, 4.4, 2.2, {-10, -4, 19, 19}},
    };
    for (const Case& c : cases) {
        int r[4] = {};
        // The cases bear out: add the first two transform values to x and y, multiply by the
        // scale, then write left, negated top, width and height, each truncated toward zero. For
        // "negative": -5.3 * 2 = -10.6 gives -10, -(2.2 * 2) = -4.4 gives -4, and (4.4 + 5.3) * 2
        // = 19.4 gives 19.
        plot_gl_canvas_clip_rect(c.t, c.x0, c.y0, c.x1, c.y1, r);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(r[k], c.out[k]) << c.id << " " << k;
    }
}

TEST(PlotGlGeometry, ViewportPixelRectangleRoundsOutwardsPadsAndCuts) {
    // A 400 x 300 GL viewport showing the sheet window 0..4000 x 0..3000:
    // ten sheet units a pixel.
    const ViewPaneRect vp{0, 0, 400, 300, 400.0 / 300};
    ViewTransform window{};
    window.x0 = 0;
    window.x1 = 4000;
    window.y0 = 0;
    window.y1 = 3000;
    // r is x0, y0, x1, y1 in sheet units. Each edge is divided by ten, with left and bottom
    // floored and right and top raised. pad pixels are then added on every side and the result is
    // cut to the viewport. For "rounded outwards", 995 / 10 = 99.5 gives 99 and 2001 / 10 = 200.1
    // gives 201, a height of 102.
    struct Case {
        const char* id;
        double r[4];
        int pad;
        int rc;
        ViewPaneRect out;
    } cases[] = {
        {"whole pixels", {1000, 1000, 2000, 2000}, 0, 0, {100, 100, 100, 100, 1.0}},
        {"rounded outwards", {1005, 995, 1995, 2001}, 0, 0, {100, 99, 100, 102, 0}},
        {"padded", {1000, 1000, 2000, 2000}, 2, 0, {98, 98, 104, 104, 1.0}},
        {"cut to the viewport", {-500, 2500, 4500, 9000}, 1, 0, {0, 249, 400, 51, 0}},
        {"misses to the right", {4100, 0, 5000, 100}, 1, -1, {}},
        {"misses below", {0, -900, 100, -20}, 1, -1, {}},
        {"touches the edge only", {4000, 0, 4100, 100}, 0, -1, {}},
        {"unbounded", {-1e300, -1e300, 1e300, 1e300}, 1, 0, {0, 0, 400, 300, 0}},
    };
    // For "cut to the viewport", -50 - 1 is cut to 0, 900 + 1 is cut to 300, and 250 - 1 = 249
    // gives a height of 51. A rectangle that is empty after cutting returns -1, even one that only
    // touches the right edge.
    for (const Case& c : cases) {
        // The sentinel -7 shows whether a failing call wrote to out; results are compared only
        // when rc is 0.
        ViewPaneRect out{-7, -7, -7, -7, 0};
        EXPECT_EQ(plot_gl_viewport_pixel_rect(vp, window, c.r, c.pad, &out), c.rc) << c.id;
        if (c.rc != 0) {
            EXPECT_EQ(out.x, -7) << c.id << ": untouched";
            continue;
        }
        EXPECT_EQ(out.x, c.out.x) << c.id;
        EXPECT_EQ(out.y, c.out.y) << c.id;
        EXPECT_EQ(out.width, c.out.width) << c.id;
        EXPECT_EQ(out.height, c.out.height) << c.id;
        // The aspect written is always the width over the height, so the aspect values in the
        // table are never read.
        EXPECT_DOUBLE_EQ(out.aspect, double(out.width) / out.height) << c.id;
    }
    // A viewport that starts elsewhere in the window keeps its offset.
    const ViewPaneRect shifted{50, 20, 400, 300, 400.0 / 300};
    ViewPaneRect out{};
    const double r[4] = {0, 0, 1000, 1000};
    // The window's origin maps to the viewport's corner, so the offset 50, 20 is added and the
    // width stays 1000 / 10 = 100.
    ASSERT_EQ(plot_gl_viewport_pixel_rect(shifted, window, r, 0, &out), 0);
    EXPECT_EQ(out.x, 50);
    EXPECT_EQ(out.y, 20);
    EXPECT_EQ(out.width, 100);
}

TEST(PlotGlGeometry, PassFlagsOfAModelViewport) {
    struct Case {
        const char* id;
        int flags, clear, set, lines_off;
        unsigned expected;
    } cases[] = {
        {"the view's masks", 0x1 | 0x4 | 0x400 | 0x1000 | 0x8000, 0x9400, 0x800, 0,
         0x1 | 0x4 | 0x800},
        {"no anti-aliasing", 0x1 | 0x100 | 0x2000, 0x9400, 0, 0, 0x1 | 0x100 | 0x2000},
        {"lines off", 0x1 | 0x4 | 0x100 | 0x2000 | 0x4000, 0x9400, 0x800, 1,
         0x1 | 0x100 | 0x800 | 0x4000},
        {"lines off, nothing else", 0x4 | 0x2000, 0, 0, 1, 0},
    };
    // The cases bear out (flags & ~clear) | set, and lines_off also removes 0x4 and 0x2000. In the
    // third case 0x4 and 0x2000 go, while 0x1, 0x100, 0x4000 and the set 0x800 stay.
    for (const Case& c : cases)
        EXPECT_EQ(plot_gl_pass_flags(c.flags, c.clear, c.set, c.lines_off), c.expected) << c.id;
}

}  // namespace KV_FILE_ID

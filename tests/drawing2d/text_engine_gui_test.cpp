// The true-type text engine checked against itself: extents of the same
// text given by font size or by text height, anchors, width factors, boxes
// of stored texts, widest lines, the unknown face, the font-metrics cache,
// and drawn pixels against the reported and the measured box.
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "drawing2d/text_fonts.h"
#include "drawing2d/text_measure.h"
#include "drawing2d/text_services.h"
#include "drawing2d/texts.h"
#include "foundation/degree_math.h"
#include "model/drawing_units.h"
#include "ogl2/services_used.h"
#include "test_document.h"

namespace KV_FILE_ID {
using namespace kvtest;

constexpr const char* kLiberation = "Liberation Sans";
// A face name meant to be missing, so measuring takes its fallback face.
constexpr const char* kUnknown = "No Such Face Anywhere";

DrawTextSpec spec_of(const char* text, const char* face, int anchor, double height) {
    // Everything not set here, width factor, angle, font size and matrix among it, starts at zero.
    DrawTextSpec s{};
    s.alignment = anchor;
    s.text = text;
    s.pen = 1;
    s.font = face;
    s.height = height;
    return s;
}

TextExtent measure(const DrawTextSpec& s) {
    TextExtent e{};
    // A failed measure is reported, yet the zeroed extent is still returned.
    EXPECT_EQ(text2d_measure(&s, &e), 0);
    return e;
}

void expect_same(const TextExtent& a, const TextExtent& b, double rel, const char* what) {
    // The tolerance is rel times the larger of a's width and height, so rel 0 asks for exact
    // equality.
    const double scale = std::max(std::fabs(a.right - a.left), std::fabs(a.top - a.bottom));
    EXPECT_NEAR(a.left, b.left, rel * scale) << what;
    EXPECT_NEAR(a.right, b.right, rel * scale) << what;
    EXPECT_NEAR(a.bottom, b.bottom, rel * scale) << what;
    EXPECT_NEAR(a.top, b.top, rel * scale) << what;
}

// ---- measuring relations, for a real face and one that does not exist ----------------

class TextMeasure : public ::testing::TestWithParam<const char*> {
protected:
    const char* face() const { return GetParam(); }
    // A copy of the metrics of the face's regular style.
    FontMetrics metrics() const { return *text2d_font_lookup(face(), 0, 0); }
};

TEST_P(TextMeasure, FontSizeAndTextHeightGiveTheSameExtent) {
    const FontMetrics m = metrics();
    ASSERT_GT(m.ascent, 0.0);
    ASSERT_GT(m.cellAscent, 0.0);
    const double h = 3.5;
    for (int anchor : {1, 5, 9, 12, 18}) {
        DrawTextSpec by_size = spec_of("Kitchen 12", face(), anchor, 0.0);
        by_size.font_size = h;
        // The text height equals the em size times the face's ascent: font_size 3.5 and height 3.5
        // × ascent must give the same box at each anchor.
        const DrawTextSpec by_height = spec_of("Kitchen 12", face(), anchor, h * m.ascent);
        expect_same(measure(by_size), measure(by_height), 1e-9, "anchor");
    }
}

TEST_P(TextMeasure, BaseLineAnchorPutsTheBaseLineOnTheAnchor) {
    const FontMetrics m = metrics();
    const double h = 5.0;  // em height
    DrawTextSpec s = spec_of("Hxg", face(), 12, 0.0);
    s.font_size = h;
    const TextExtent e = measure(s);
    // Anchor 12 puts the base line at y = 0: the box reaches descent × 5 below, with 1 % slack,
    // and cellAscent × 5 above.
    EXPECT_NEAR(e.bottom, -m.descent * h, 0.01 * m.descent * h);
    EXPECT_NEAR(e.top, m.cellAscent * h, 1e-9 * h);
    EXPECT_NEAR(e.left, 0.0, 1e-9);
    // 15 and 18: the same line, its centre or right end on the anchor.
    s.alignment = 15;
    const TextExtent c = measure(s);
    EXPECT_NEAR(c.left + c.right, 0.0, 1e-9 * h);
    EXPECT_NEAR(c.bottom, e.bottom, 1e-9 * h);
    s.alignment = 18;
    EXPECT_NEAR(measure(s).right, 0.0, 1e-9 * h);
}

TEST_P(TextMeasure, AnchorsOneToNinePutTheirPointOfTheBoxAtTheOrigin) {
    const double h = 2.5;
    // The bottom-left box is the reference size; no anchor may change it, only move it.
    const TextExtent ref = measure(spec_of("Wall 3", face(), 1, h));
    const double w = ref.right - ref.left;
    const double t = ref.top - ref.bottom;
    ASSERT_GT(w, h);
    ASSERT_GT(t, h);
    for (int anchor = 1; anchor <= 9; ++anchor) {
        const TextExtent e = measure(spec_of("Wall 3", face(), anchor, h));
        // Anchor 3 is column 0, row 2 (top left), anchor 7 column 2, row 0 (bottom right), anchor
        // 5 the centre of both.
        const int column = (anchor - 1) / 3;  // left, centre, right
        const int row = (anchor - 1) % 3;     // bottom, middle, top
        const double x = column == 0 ? e.left : column == 1 ? (e.left + e.right) / 2 : e.right;
        const double y = row == 0 ? e.bottom : row == 1 ? (e.bottom + e.top) / 2 : e.top;
        EXPECT_NEAR(x, 0.0, 1e-9 * w) << "anchor " << anchor;
        EXPECT_NEAR(y, 0.0, 1e-9 * t) << "anchor " << anchor;
        EXPECT_NEAR(e.right - e.left, w, 1e-9 * w) << "anchor " << anchor;
        EXPECT_NEAR(e.top - e.bottom, t, 1e-9 * t) << "anchor " << anchor;
    }
}

TEST_P(TextMeasure, WidthFactorStretchesAgainstTheFontsOwnProportion) {
    const FontMetrics m = metrics();
    DrawTextSpec s = spec_of("Drawer front", face(), 5, 3.0);
    const TextExtent natural = measure(s);
    // A factor equal to the face's own averageWidth / ascent leaves the text as it is; twice that
    // doubles the width and keeps the top.
    s.width_factor = m.averageWidth / m.ascent;
    expect_same(measure(s), natural, 1e-9, "own proportion");
    s.width_factor = 2.0 * m.averageWidth / m.ascent;
    const TextExtent wide = measure(s);
    EXPECT_NEAR(wide.right - wide.left, 2.0 * (natural.right - natural.left), 1e-9);
    EXPECT_NEAR(wide.top, natural.top, 1e-12);
}

TEST_P(TextMeasure, BoxOfAnEmptyTextIsTheSampleAtTheGivenWidth) {
    const double width = 40.0, scale = 2.0, h = 3.0;
    double box[4][2];
    // With no text the box is 40 × 2 = 80 wide and as tall as the sample "MMMMMM" times the scale
    // 2; corner 0 is bottom left, 1 bottom right, 2 on top, 3 above corner 0.
    text2d_text_box(box, 0.0, 1, width, "", face(), h, 0.0, 0, 0, scale, 0.0, 0.0);
    const TextExtent sample = measure(spec_of("MMMMMM", face(), 1, h));
    EXPECT_NEAR(box[0][0], 0.0, 1e-9);
    EXPECT_NEAR(box[1][0] - box[0][0], width * scale, 1e-9);
    EXPECT_NEAR(box[0][1], sample.bottom * scale, 1e-9);
    EXPECT_NEAR(box[2][1], sample.top * scale, 1e-9);
    EXPECT_NEAR(box[3][0], box[0][0], 1e-12);
}

TEST_P(TextMeasure, BoxOfATextHasItsStoredWidthTurnedAndMoved) {
    // The stored width wins over what the font gives, in the scale; the
    // corners turn about the anchor and move to it.
    const double width = 25.0, scale = 0.5, h = 2.0, angle = 30.0, x = 100.0, y = -40.0;
    double flat[4][2], turned[4][2];
    text2d_text_box(flat, 0.0, 5, width, "Sink", face(), h, 0.0, 1, 0, scale, 0.0, 0.0);
    text2d_text_box(turned, angle, 5, width, "Sink", face(), h, 0.0, 1, 0, scale, x, y);
    // The stored width 25 in scale 0.5 makes the box 12.5 wide, centred across anchor 5 and
    // reaching above and below it.
    EXPECT_NEAR(flat[1][0] - flat[0][0], width * scale, 1e-9);
    EXPECT_NEAR(flat[0][0] + flat[1][0], 0.0, 1e-9);  // centred
    EXPECT_GT(flat[2][1], 0.0);
    EXPECT_LT(flat[0][1], 0.0);
    for (int i = 0; i < 4; ++i) {
        const double c = math_cos_deg(angle), s = math_sin_deg(angle);
        EXPECT_NEAR(turned[i][0], x + c * flat[i][0] - s * flat[i][1], 1e-9) << i;
        EXPECT_NEAR(turned[i][1], y + s * flat[i][0] + c * flat[i][1], 1e-9) << i;
    }
}

TEST_P(TextMeasure, WidestLineIsTheLongestLine) {
    const DrawTextSpec s = spec_of("", face(), 1, 2.0);
    const TextExtent longest = measure(spec_of("abcdef", face(), 1, 2.0));
    // Whichever line is longer gives the width; blank lines and an empty text give 0.
    EXPECT_NEAR(text2d_widest_line("ab\nabcdef", &s), longest.right - longest.left, 1e-9);
    EXPECT_NEAR(text2d_widest_line("abcdef\nab", &s), longest.right - longest.left, 1e-9);
    EXPECT_GT(text2d_widest_line("ab", &s), 0.0);
    EXPECT_EQ(text2d_widest_line("\n\n", &s), 0.0);
    EXPECT_EQ(text2d_widest_line("", &s), 0.0);
}

TEST_P(TextMeasure, ItemsAlignInTheirLayoutWidth) {
    TextItemSpec item{};
    item.text = "Top";
    item.pen = 1;
    item.font = face();
    item.height = 2.0;
    item.layout_width = 30.0;
    item.alignment = 3;  // top left
    TextExtent e{};
    // Anchor 3 puts the top left corner at the origin, anchor 7 the bottom right, the size
    // unchanged.
    ASSERT_EQ(text2d_measure_box(&item, &e), 0);
    EXPECT_NEAR(e.left, 0.0, 1e-9);
    EXPECT_NEAR(e.top, 0.0, 1e-9);
    const double w = e.right - e.left;
    const double one_line = e.top - e.bottom;
    item.alignment = 7;  // bottom right
    ASSERT_EQ(text2d_measure_box(&item, &e), 0);
    EXPECT_NEAR(e.right, 0.0, 1e-9);
    EXPECT_NEAR(e.bottom, 0.0, 1e-9);
    EXPECT_NEAR(e.right - e.left, w, 1e-9);
    // A text longer than its width breaks at its words.
    item.text = "Top Top Top Top Top Top Top Top";
    item.alignment = 3;
    ASSERT_EQ(text2d_measure_box(&item, &e), 0);
    // Eight words wrap within the layout width of 30, so the box is no wider and more than 1.5
    // lines tall.
    EXPECT_LE(e.right - e.left, item.layout_width + 1e-9);
    EXPECT_GT(e.top - e.bottom, 1.5 * one_line);
}

INSTANTIATE_TEST_SUITE_P(Faces, TextMeasure, ::testing::Values(kLiberation, kUnknown),
                         [](const auto& info) {
                             // Each face gets a short test name with no spaces, as gtest parameter
                             // names need.
                             return std::string(info.param == kLiberation ? "Liberation"
                                                                          : "Unknown");
                         });

TEST(TextFaces, AnUnknownFaceMeasuresLikeTheSansSerifFaceEveryTime) {
    const TextExtent unknown = measure(spec_of("Plinth 720", kUnknown, 1, 4.0));
    // Tolerance 0: other missing faces, an empty name, the generic "sans-serif" and a second
    // lookup all give exactly the unknown face's box.
    expect_same(measure(spec_of("Plinth 720", "Another Missing Face", 1, 4.0)), unknown, 0.0,
                "another unknown face");
    expect_same(measure(spec_of("Plinth 720", "", 1, 4.0)), unknown, 0.0, "no face");
    expect_same(measure(spec_of("Plinth 720", "sans-serif", 1, 4.0)), unknown, 0.0, "sans-serif");
    expect_same(measure(spec_of("Plinth 720", kUnknown, 1, 4.0)), unknown, 0.0, "again");
    // A face of its own measures differently.
    const TextExtent serif = measure(spec_of("Plinth 720", "Liberation Serif", 1, 4.0));
    // A real serif face must not land on the same fallback.
    EXPECT_NE(serif.right, unknown.right);
}

// A face keeps the widths of the lines it measured: every text measures the
// same again, in its own face, also after more texts than the face keeps.
TEST(TextFaces, TextsMeasureTheSameAgainInEachFace) {
    const char* faces[] = {kLiberation, "Liberation Serif"};
    // "Worktop" and "Worktop " differ only in the trailing space and are measured as separate
    // texts.
    const char* texts[] = {"Plinth 720", "Worktop", "Plinth 7200", "two\nlines", "Worktop "};
    TextExtent first[2][5];
    for (int f = 0; f < 2; ++f)
        for (int t = 0; t < 5; ++t) first[f][t] = measure(spec_of(texts[t], faces[f], 1, 4.0));
    // These guards make sure the faces and texts really differ, so an exact match later is not
    // trivial.
    EXPECT_NE(first[0][0].right, first[1][0].right) << "the faces differ";
    EXPECT_NE(first[0][0].right, first[0][2].right) << "the texts differ";
    const auto again = [&](const char* when) {
        // Read back in the reverse order of measuring, faces interleaved, each must match its
        // first box exactly.
        for (int t = 4; t >= 0; --t)
            for (int f = 1; f >= 0; --f)
                expect_same(measure(spec_of(texts[t], faces[f], 1, 4.0)), first[f][t], 0.0, when);
    };
    again("again");
    // Numbers 0 to 1499, each a new text in the first face, come between the first measures and
    // the re-check.
    for (int i = 0; i < 1500; ++i) measure(spec_of(std::to_string(i).c_str(), kLiberation, 1, 4.0));
    again("after many other texts");
}

TEST(TextFaces, CornerBoxOfAStoredTextFollowsItsRecord) {
    StartedDocument doc;
    // A free text at (10, 20), turned by 90 degrees, its width stored negative.
    const int i = text2d_create(doc.d, "Worktop", 1, 1, 0, 0, 10.0, 20.0, -30.0, 90.0, 1, 1, 0, 400,
                                0, 2.5, 0.0, kLiberation);
    ASSERT_GE(i, 1);
    double box[4][2];
    ASSERT_EQ(text2d_corner_box(doc.d, i, box, 0, 0, 0), 0);
    // The stored width is taken in the viewport's scale; the test uses 1 when that factor is not
    // positive.
    double f = unit_viewport_scale_factor(*doc, 0, 0, 0);
    if (!(f > 0.0)) f = 1.0;
    // A negative stored width still puts corner 0 on the anchor and corner 1 30 × f up along the
    // turned base line.
    EXPECT_NEAR(box[0][0], 10.0, 1e-9);  // bottom left on the anchor
    EXPECT_NEAR(box[0][1], 20.0, 1e-9);
    EXPECT_NEAR(box[1][0], 10.0, 1e-9);  // the base line runs up
    EXPECT_NEAR(box[1][1], 20.0 + 30.0 * f, 1e-9);
    // Turned by 90 degrees, the text's height reaches left of the anchor.
    EXPECT_LT(box[2][0], 10.0);
    // An index past the last text gives -1.
    EXPECT_EQ(text2d_corner_box(doc.d, i + 1, box, 0, 0, 0), -1);
}

// ---- the font-metrics cache ----------------------------------------------------------------

TEST(TextFontCache, GrowsBeforeHalfFullAndFindsEveryFaceAgain) {
    // Freed first, so the counts start from an empty cache.
    text2d_font_cache_free();
    const char* families[] = {"Liberation Sans", "Liberation Serif", "Liberation Mono",
                              "DejaVu Sans",     "DejaVu Serif",     "DejaVu Sans Mono",
                              "Arial",           "Times New Roman",  "Courier New",
                              "Unknown Face"};
    struct Entry {
        std::string face;
        int bold, italic;
        FontMetrics m;
    };
    std::vector<Entry> entries;
    for (const char* f : families)
        for (int style = 0; style < 4; ++style) entries.push_back({f, style & 1, style >> 1, {}});
    ASSERT_EQ(entries.size(), 40u);
    for (std::size_t n = 0; n < entries.size(); ++n) {
        Entry& e = entries[n];
        const FontMetrics* m = text2d_font_lookup(e.face.c_str(), e.bold, e.italic);
        ASSERT_NE(m, nullptr);
        e.m = *m;
        int capacity = 0, count = 0;
        text2d_font_cache_stats(&capacity, &count);
        // Each new name and style adds exactly one entry, also for a face the system lacks.
        EXPECT_EQ(count, static_cast<int>(n + 1));
        // The capacity doubles before count passes half of it: up to 16 faces fit in 32, the 17th
        // makes it 64, the 33rd 128.
        const int expected = n + 1 <= 16 ? 32 : n + 1 <= 32 ? 64 : 128;
        EXPECT_EQ(capacity, expected) << (n + 1) << " faces";
    }
    // Every entry again, none added, each with the metrics read for it.
    for (const Entry& e : entries) {
        const FontMetrics* m = text2d_font_lookup(e.face.c_str(), e.bold, e.italic);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->ascent, e.m.ascent) << e.face;
        EXPECT_EQ(m->cellAscent, e.m.cellAscent) << e.face;
        EXPECT_EQ(m->averageWidth, e.m.averageWidth) << e.face;
        EXPECT_EQ(m->descent, e.m.descent) << e.face;
        EXPECT_EQ(m->lineSpacing, e.m.lineSpacing) << e.face;
    }
    int capacity = 0, count = 0;
    text2d_font_cache_stats(&capacity, &count);
    EXPECT_EQ(count, 40);
    // Bold and regular of one face differ; a face name is cut at 32 bytes.
    EXPECT_NE(text2d_font_lookup("Liberation Sans", 1, 0)->averageWidth,
              text2d_font_lookup("Liberation Sans", 0, 0)->averageWidth);
    // Freeing drops all entries and the table itself: capacity and count are 0.
    text2d_font_cache_free();
    text2d_font_cache_stats(&capacity, &count);
    EXPECT_EQ(capacity, 0);
    EXPECT_EQ(count, 0);
}

// ---- drawing ---------------------------------------------------------------------------------

struct Rgb {
    double r, g, b;
};

// Only pen 3 takes the red from the user data; every pen takes its green and blue from it.
void colour_from_user(int pen, double* r, double* g, double* b, void* user) {
    const auto* c = static_cast<const Rgb*>(user);
    *r = pen == 3 ? c->r : 0.0;
    *g = c->g;
    *b = c->b;
}

// A 200 x 100 image whose painter has its origin at the lower left corner.
struct Canvas {
    QImage image{200, 100, QImage::Format_ARGB32_Premultiplied};
    QPainter painter;
    Canvas() {
        image.fill(Qt::transparent);
        painter.begin(&image);
        // The origin moves to the bottom edge, leaving y pointing down as Qt has it.
        painter.translate(0, 100);
    }
    // The pixels painted, in pixels from the lower left (x, y up).
    std::vector<std::pair<int, int>> painted() const {
        std::vector<std::pair<int, int>> out;
        for (int row = 0; row < image.height(); ++row)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, row)) != 0) out.push_back({x, image.height() - 1 - row});
        return out;
    }
};

TEST(TextDraw, PenZeroDrawsNothingAndLeavesTheBox) {
    Canvas c;
    // No offset and 10 pixels per unit, so (5, 5) is pixel (50, 50).
    const GlTextTransform t{0.0, 0.0, 10.0, 10.0};
    const DrawTextSpec s = [] {
        DrawTextSpec d = spec_of("Kitchen", kLiberation, 1, 2.0);
        d.pen = 0;
        return d;
    }();
    Rgb rgb{1, 1, 1};
    int box[4] = {INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    // Pen 0 gives a 0 return yet paints nothing and leaves the box as given.
    EXPECT_EQ(text2d_draw_gdiplus(&c.painter, &t, 5.0, 5.0, &s, {colour_from_user, &rgb}, box), 0);
    // The item's pen stays 0 from its value-initialisation, so draw_spec must paint nothing
    // either.
    TextItemSpec item{};
    item.text = "Kitchen";
    item.font = kLiberation;
    item.height = 2.0;
    EXPECT_EQ(text2d_draw_spec(&c.painter, &t, 5.0, 5.0, &item, {colour_from_user, &rgb}), 0);
    c.painter.end();
    EXPECT_TRUE(c.painted().empty());
    EXPECT_EQ(box[0], INT_MAX);
    EXPECT_EQ(box[3], INT_MIN);
}

struct DrawCase {
    const char* name;
    const char* text;
    int anchor;
    double angle;
    double width_factor;  // times the font's own proportion
    int matrix;           // 1: the axes of the angle instead of the angle
};

class TextDrawCases : public ::testing::TestWithParam<DrawCase> {};

TEST_P(TextDrawCases, PixelsLieInTheReportedBoxWhichIsTheMeasuredOne) {
    const DrawCase& k = GetParam();
    Canvas c;
    // Window from x = -2, y = -1 at 8 pixels per unit; texts at 6 pixels per unit.
    const GlTextTransform t{2.0, 1.0, 8.0, 6.0};
    const double x = 9.0, y = 5.0, h = 2.5;
    // The regular metrics of the face, needed to turn the case's factor into a width factor.
    const FontMetrics m = *text2d_font_lookup(kLiberation, 0, 0);
    DrawTextSpec s = spec_of(k.text, kLiberation, k.anchor, h);
    s.pen = 3;
    s.angle = k.angle;
    // The case factor counts in the face's own proportion: Stretched at 1.6 asks for 1.6 times the
    // natural width.
    s.width_factor = k.width_factor * m.averageWidth / m.ascent;
    if (k.matrix) {
        s.matrix = 1;
        s.angle = 0.0;  // not used with the axes
        s.x_axis_u = math_cos_deg(k.angle);
        s.x_axis_v = math_sin_deg(k.angle);
        // This y axis is the x axis turned by -90 degrees.
        s.y_axis_u = math_sin_deg(k.angle);  // the axis that runs down the text
        s.y_axis_v = -math_cos_deg(k.angle);
    }
    Rgb rgb{1.0, 0.5, 0.0};
    int box[4] = {};
    ASSERT_EQ(text2d_draw_gdiplus(&c.painter, &t, x, y, &s, {colour_from_user, &rgb}, box), 0);
    c.painter.end();

    // The measured extent in text units, turned and placed by hand.
    DrawTextSpec plain = s;
    plain.matrix = 0;
    plain.angle = k.angle;
    const TextExtent e = measure(plain);
    // The anchor pixel is (9 + 2) × 8 = 88 across and (5 + 1) × 8 = 48 up; the extent is turned by
    // the angle and scaled by the 6 text pixels per unit around it.
    const double ax = (x + t.x_offset) * t.pixels_per_unit;
    const double ay = (y + t.y_offset) * t.pixels_per_unit;
    double lo_x = 1e9, hi_x = -1e9, lo_y = 1e9, hi_y = -1e9;
    for (double ex : {e.left, e.right})
        for (double ey : {e.bottom, e.top}) {
            const double px = ax + (math_cos_deg(k.angle) * ex - math_sin_deg(k.angle) * ey) * 6.0;
            const double py = ay + (math_sin_deg(k.angle) * ex + math_cos_deg(k.angle) * ey) * 6.0;
            lo_x = std::min(lo_x, px);
            hi_x = std::max(hi_x, px);
            lo_y = std::min(lo_y, py);
            hi_y = std::max(hi_y, py);
        }
    // The reported box must lie within a pixel of the turned extent's bounds.
    EXPECT_NEAR(box[0], lo_x, 1.0);
    EXPECT_NEAR(box[1], lo_y, 1.0);
    EXPECT_NEAR(box[2], hi_x, 1.0);
    EXPECT_NEAR(box[3], hi_y, 1.0);

    const auto pixels = c.painted();
    // More than 20 painted pixels, so the bounds check has something to test.
    ASSERT_GT(pixels.size(), 20u);
    for (const auto& [px, py] : pixels) {
        // Ink may reach one pixel below the box's low sides but not past its high ones.
        ASSERT_GE(px, box[0] - 1);
        ASSERT_LE(px, box[2]);
        ASSERT_GE(py, box[1] - 1);
        ASSERT_LE(py, box[3]);
    }
    // Fully covered pixels carry the pen's colour.
    int solid = 0;
    for (int row = 0; row < 100; ++row)
        for (int px = 0; px < 200; ++px) {
            const QRgb p = c.image.pixel(px, row);
            if (qAlpha(p) != 255) continue;
            ++solid;
            // Red 1.0 gives 255 and green 0.5 gives 128 within one, through pen 3.
            EXPECT_EQ(qRed(p), 255);
            EXPECT_NEAR(qGreen(p), 128, 1);
            EXPECT_EQ(qBlue(p), 0);
        }
    // At least one pixel must be fully covered for the colour check to mean anything.
    EXPECT_GT(solid, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextDrawCases,
                         ::testing::Values(DrawCase{"BottomLeft", "Kitchen", 1, 0.0, 0.0, 0},
                                           DrawCase{"Centre", "Base unit 600", 5, 0.0, 0.0, 0},
                                           DrawCase{"BaseLineRight", "Hgq", 18, 0.0, 0.0, 0},
                                           DrawCase{"TwoLines", "Tall\nunit", 9, 0.0, 0.0, 0},
                                           DrawCase{"Turned", "Side", 1, 90.0, 0.0, 0},
                                           DrawCase{"Slanted", "Door", 5, 30.0, 0.0, 0},
                                           DrawCase{"Stretched", "Shelf", 12, 0.0, 1.6, 0},
                                           DrawCase{"Axes", "Panel", 3, 45.0, 0.0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Painting keeps each line shaped: a text drawn after others in the same
// face (a title that changed, a zoom, another style) shows its own glyphs
// at its own size, reaching across the box measured for it, and the same
// text drawn again gives the same pixels.
TEST(TextDraw, EachTextShowsItselfWhateverWasDrawnBefore) {
    struct Case {
        const char* text;
        int bold;
        double pixels_per_unit;
    };
    // The text changes by one character, in weight, in scale and in glyphs, and the last case
    // repeats the first.
    const Case cases[] = {{"Kitchen 12", 0, 6.0}, {"Kitchen 2", 0, 6.0}, {"Kitchen 12", 1, 6.0},
                          {"Kitchen 12", 0, 9.0}, {"WWWW 2", 0, 6.0},    {"Kitchen 12", 0, 6.0}};
    std::vector<QImage> images;
    // Each case draws on a fresh canvas at (1, 1), bottom-left anchored, in black.
    for (const Case& k : cases) {
        Canvas c;
        const GlTextTransform t{0.0, 0.0, k.pixels_per_unit, k.pixels_per_unit};
        DrawTextSpec s = spec_of(k.text, kLiberation, 1, 2.0);
        s.bold = k.bold;
        Rgb rgb{0.0, 0.0, 0.0};
        int box[4] = {};
        ASSERT_EQ(text2d_draw_gdiplus(&c.painter, &t, 1.0, 1.0, &s, {colour_from_user, &rgb}, box),
                  0);
        c.painter.end();
        int left = INT_MAX, right = INT_MIN;
        for (const auto& [px, py] : c.painted()) {
            left = std::min(left, px);
            right = std::max(right, px);
        }
        const double width = box[2] - box[0];
        ASSERT_GT(width, 10.0) << k.text;
        // Ink must start and end within 15 % of the box width of its reported sides.
        EXPECT_NEAR(left, box[0], 0.15 * width) << k.text;
        EXPECT_NEAR(right, box[2], 0.15 * width) << k.text;
        images.push_back(c.image);
    }
    // Every case but the last must differ from the first, and the last must match the first pixel
    // for pixel.
    for (std::size_t i = 1; i + 1 < images.size(); ++i)
        EXPECT_NE(images[i], images[0]) << cases[i].text;
    EXPECT_EQ(images.back(), images.front());
}

// A line that starts in a right-to-left script runs right to left as a
// whole, as the painter lays it out from the text: a Latin word after a
// Hebrew one stands at the line's left, where it stands when drawn alone.
TEST(TextDraw, ALineStartingRightToLeftKeepsItsOrder) {
    auto draw = [](const char* text) {
        Canvas c;
        const GlTextTransform t{0.0, 0.0, 6.0, 6.0};
        const DrawTextSpec s = spec_of(text, kLiberation, 1, 2.0);
        Rgb rgb{0.0, 0.0, 0.0};
        int box[4] = {};
        EXPECT_EQ(text2d_draw_gdiplus(&c.painter, &t, 1.0, 1.0, &s, {colour_from_user, &rgb}, box),
                  0);
        c.painter.end();
        return c.image;
    };
    const QImage latin = draw("abc");
    const QImage mixed = draw("\u05E9\u05DC\u05D5\u05DD abc");
    // The Latin word's ink sets the column range to compare against.
    int left = INT_MAX, right = INT_MIN, ink = 0;
    for (int y = 0; y < latin.height(); ++y)
        for (int x = 0; x < latin.width(); ++x)
            if (qAlpha(latin.pixel(x, y)) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                ++ink;
            }
    ASSERT_GT(ink, 20);
    // differ counts pixels in those columns whose coverage changes by more than 64; beyond counts
    // ink more than two columns right of them.
    int differ = 0, beyond = 0;
    for (int y = 0; y < mixed.height(); ++y)
        for (int x = 0; x < mixed.width(); ++x) {
            const int a = qAlpha(mixed.pixel(x, y));
            if (x >= left && x <= right)
                differ += std::abs(a - qAlpha(latin.pixel(x, y))) > 64;
            else if (x > right + 2)
                beyond += a != 0;
        }
    // Under a tenth of the Latin ink may change, and the ink right of it must exceed half the
    // Latin word's ink.
    EXPECT_LT(differ, ink / 10) << "the Latin word is not where it is drawn alone";
    EXPECT_GT(beyond, ink / 2) << "the Hebrew word is not right of it";
}

TEST(TextDraw, AnItemIsDrawnInsideItsMeasuredBox) {
    Canvas c;
    const GlTextTransform t{0.0, 0.0, 10.0, 10.0};
    TextItemSpec item{};
    item.alignment = 5;
    item.layout_width = 15.0;
    item.text = "Hob";
    item.pen = 3;
    item.font = kLiberation;
    item.height = 2.0;
    Rgb rgb{1.0, 0.0, 0.0};
    ASSERT_EQ(text2d_draw_spec(&c.painter, &t, 10.0, 5.0, &item, {colour_from_user, &rgb}), 0);
    c.painter.end();
    TextExtent e{};
    ASSERT_EQ(text2d_measure_box(&item, &e), 0);
    const auto pixels = c.painted();
    ASSERT_GT(pixels.size(), 20u);
    for (const auto& [px, py] : pixels) {
        // The anchor (10, 5) at 10 pixels per unit is pixel (100, 50); the measured extent times
        // 10 around it bounds the ink, with a pixel of slack below.
        ASSERT_GE(px, std::floor(100 + e.left * 10) - 1);
        ASSERT_LE(px, std::ceil(100 + e.right * 10));
        ASSERT_GE(py, std::floor(50 + e.bottom * 10) - 1);
        ASSERT_LE(py, std::ceil(50 + e.top * 10));
    }
}

}  // namespace KV_FILE_ID

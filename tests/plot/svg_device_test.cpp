// The SVG device: the sheet's header, paths per pen, texts with their
// transforms and anchors, the escaping of texts, and whole sheets written
// to a file that an XML checker accepts and an SVG renderer draws.
#include "plot/svg_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/image_file.h"
#include "foundation/text_records.h"
#include "model/document.h"
#include "model/pens.h"
#include "plot/plot_device.h"
#include "plot/plot_sheets.h"
#include "tests/model/mesh_fixture.h"
#include "tests/plot/file_output.h"
#include "tests/plot/plot_fixture.h"

namespace KV_FILE_ID {
using namespace kvtest;

struct SvgFixture : PlotFixture {
    MemoryStream out;
    SvgPlotDevice device{};
    SvgFixture() {
        plot_svg_device_init(&device, d, out.file);
        doc_set_pen_colour(d, 1, 2, 1.0, 0.0, 0.0);
        doc_set_pen_width(d, 1, 0.25);
        doc_set_pen_colour(d, 2, 2, 0.0, 0.0, 1.0);
        doc_set_pen_width(d, 2, 0.5);
        doc_pen_colours_copy(d);
    }
    // The destructor body runs before the members are destroyed, so the device is freed while
    // `out` still exists.
    ~SvgFixture() { plot_svg_device_free(&device); }
    PlotDevice* dev() { return &device.base; }
};

// Runs the escaper into a fresh memory stream and returns what it wrote; `lf` is what a newline
// turns into, and with null a newline is dropped.
std::string escaped(const char* text, const char* lf) {
    MemoryStream m;
    plot_svg_escape(text, m.file, lf);
    return m.text();
}

// A left-anchored text (alignment 1, text-anchor 'start') in pen 1, so it takes pen 1's red.
DrawTextSpec plain_text(const char* text) {
    DrawTextSpec t{};
    t.alignment = 1;
    t.height = 3.5;
    t.pen = 1;
    t.font = "Arial";
    t.text = text;
    return t;
}

TEST(SvgDevice, SheetHeaderTitleAndEnd) {
    SvgFixture f;
    // The viewBox starts at -11880 because the device writes every y negated, which turns the
    // sheet's upward y into SVG's downward y.
    plot_sheet_set_size(f.d, 1, 8400, 11880);  // 210 x 297 mm
    // Only the base name reaches the title, with its '&' escaped.
    doc_set_file_name(f.d, "/home/u/Kitchen & Bath.kvo", nullptr);
    f.dev()->ops->begin_sheet(f.dev(), 1);
    EXPECT_EQ(f.out.take(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<svg xmlns='http://www.w3.org/2000/svg' version='1.1' baseProfile='basic'\n"
              "\twidth='210.0mm' height='297.0mm'\n"
              "\tviewBox='0.0 -11880.0 8400.0 11880.0'\n"
              "\tpreserveAspectRatio='xMidYMid'\n"
              "\tstroke-linecap='round' stroke-linejoin='round'>\n"
              "<title>Kitchen &amp; Bath.kvo</title>\n");
    // With no path open, ending the sheet writes only the closing tag.
    f.dev()->ops->end_sheet(f.dev(), 1);
    EXPECT_EQ(f.out.take(), "</svg>\n");
}

// Each line is written as its own "M start L end" pair, even when it continues from the previous
// end; y is negated, so 200 becomes -200.
TEST(SvgDevice, OnePathPerRunOfOnePen) {
    SvgFixture f;
    PlotDevice* dev = f.dev();
    dev->ops->pen(dev, 1);
    dev->ops->move(dev, 100.0, 200.0);
    dev->ops->line(dev, 300.0, 200.0);
    dev->ops->line(dev, 300.0, 400.0);
    // Ending the sheet closes the open path before the closing svg tag.
    dev->ops->end_sheet(dev, 1);
    EXPECT_EQ(f.out.take(),
              "<path fill='none'\n\tstroke='#ff0000' stroke-width='10.0'\n"
              "\td='M 100.0 -200.0 L 300.0 -200.0\n\t   M 300.0 -200.0 L 300.0 -400.0' />\n"
              "</svg>\n");

    // A change of pen starts a new element; the same pen again does not.
    dev->ops->move(dev, 0.0, 0.0);
    dev->ops->line(dev, 10.0, 0.0);
    // Choosing the pen already in use keeps the current path; choosing pen 2 below closes it and
    // opens a blue one.
    dev->ops->pen(dev, 1);
    dev->ops->line(dev, 20.0, 0.0);
    dev->ops->pen(dev, 2);
    dev->ops->move(dev, 0.0, 5.0);
    dev->ops->line(dev, 10.0, 5.0);
    dev->ops->end_sheet(dev, 1);
    EXPECT_EQ(f.out.take(),
              "<path fill='none'\n\tstroke='#ff0000' stroke-width='10.0'\n"
              "\td='M 0.0 0.0 L 10.0 0.0\n\t   M 10.0 0.0 L 20.0 0.0' />\n"
              "<path fill='none'\n\tstroke='#0000ff' stroke-width='20.0'\n"
              "\td='M 0.0 -5.0 L 10.0 -5.0' />\n</svg>\n");
}

TEST(SvgDevice, LinesWithoutAStartPointAndTextsBetweenLines) {
    SvgFixture f;
    PlotDevice* dev = f.dev();
    dev->ops->pen(dev, 1);
    // With no path open and no current point, a raw line writes nothing at all.
    dev->ops->raw_line(dev, 5.0, 5.0);
    EXPECT_EQ(f.out.take(), "") << "no path and no start point";

    dev->ops->move(dev, 0.0, 0.0);
    dev->ops->line(dev, 10.0, 0.0);
    const DrawTextSpec t = plain_text("T");
    // A text closes the open path, so the next line starts a new path from the current point (10,
    // 0).
    dev->ops->text(dev, 50.0, 60.0, &t);
    dev->ops->line(dev, 20.0, 0.0);  // a new path from the current point
    dev->ops->end_sheet(dev, 1);
    const std::string s = f.out.take();
    const std::size_t text = s.find("<text");
    ASSERT_NE(text, std::string::npos) << s;
    EXPECT_EQ(s.substr(0, text),
              "<path fill='none'\n\tstroke='#ff0000' stroke-width='10.0'\n"
              "\td='M 0.0 0.0 L 10.0 0.0' />\n");
    EXPECT_NE(s.find("</text>\n<path fill='none'\n\tstroke='#ff0000' stroke-width='10.0'\n"
                     "\td='M 10.0 0.0 L 20.0 0.0' />\n</svg>\n"),
              std::string::npos)
        << s;
}

TEST(SvgDevice, TextElements) {
    SvgFixture f;
    PlotDevice* dev = f.dev();
    // The second blank of the pair is written as a character reference so a renderer keeps it;
    // bold adds a font-weight attribute.
    DrawTextSpec t = plain_text("A  b");
    t.bold = 1;
    dev->ops->text(dev, 100.0, 200.0, &t);
    const std::string s = f.out.take();
    EXPECT_EQ(
        s.rfind(
            "<text xml:space='preserve' transform='translate(100.0 -200.0)'\n\tfont-family='Arial' "
            "font-size='",
            0),
        0u)
        << s;
    // The font-size value between the two checks is not compared, only the start of the element
    // and its end.
    EXPECT_NE(s.find("' font-weight='bold'\n\ttext-anchor='start'\n\n\t>A &#32;b</text>\n"),
              std::string::npos)
        << s;

    t = plain_text("r");
    // The angle comes out as rotate(-30.0) because y is turned over, and an offset_x of 1.0 comes
    // out as 40.0, the same factor of 40 as the pen widths.
    t.angle = 30.0;
    t.alignment = 0;
    t.offset_x = 1.0;
    dev->ops->text(dev, 0.0, 0.0, &t);
    const std::string r = f.out.take();
    EXPECT_NE(r.find("translate(0.0 0.0) rotate(-30.0) translate(40.0 0.0)'"), std::string::npos)
        << r;
    EXPECT_EQ(r.find("text-anchor"), std::string::npos) << "alignment 0 has no anchor";
}

// A blank that follows a blank, or starts the text, becomes &#32;; a tab becomes a no-break space;
// control characters are dropped; each byte that is not part of valid UTF-8 becomes U+FFFD, which
// is why the three bytes of the surrogate give three replacements.
TEST(SvgDevice, EscapesAndAnchors) {
    struct Case {
        const char* text;
        const char* lf;
        const char* want;
    } cases[] = {
        {"a  b", nullptr, "a &#32;b"},
        {"a&b", nullptr, "a&amp;b"},
        {" x", nullptr, "&#32;x"},
        {"<t>", nullptr, "&lt;t&gt;"},
        {"a\tb", nullptr, "a&#160;b"},
        {"a\nb", " ", "a b"},
        {"a\nb", nullptr, "ab"},
        {"O'Neil", nullptr, "O&apos;Neil"},
        {"Gr\xC3\xB6\xC3\x9F"
         "e",
         nullptr,
         "Gr\xC3\xB6\xC3\x9F"
         "e"},
        {"a\x01\x1F"
         "b\r",
         nullptr, "ab"},                                        // no control characters in XML
        {"x\xFFy\xC3", nullptr, "x\xEF\xBF\xBDy\xEF\xBF\xBD"},  // no UTF-8: U+FFFD
        {"\xED\xA0\x80", nullptr, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
    };
    for (const Case& c : cases) EXPECT_EQ(escaped(c.text, c.lf), c.want) << c.text;

    // Alignments 1 to 3 and 12 anchor at the start, 4 to 6 and 15 in the middle, 7 to 9 and 18 at
    // the end; 0, 10 and 13 get no anchor.
    const struct {
        int alignment;
        const char* anchor;
    } anchors[] = {{1, "start"},  {2, "start"},  {3, "start"},   {12, "start"}, {4, "middle"},
                   {5, "middle"}, {6, "middle"}, {15, "middle"}, {7, "end"},    {8, "end"},
                   {9, "end"},    {18, "end"},   {0, nullptr},   {10, nullptr}, {13, nullptr}};
    for (const auto& a : anchors) {
        const char* got = plot_svg_anchor(a.alignment);
        if (a.anchor == nullptr)
            EXPECT_EQ(got, nullptr) << a.alignment;
        else
            EXPECT_STREQ(got, a.anchor) << a.alignment;
    }
}

TEST(SvgDevice, ExportedSheetIsValidXmlAndRenders) {
    PlotFixture doc;
    plot_sheet_set_frame_mode(doc.d, 1, 1);
    plot_sheet_set_size(doc.d, 1, 8400, 11880);
    // The '<', '>' and the non-ASCII letter in the name must come out as valid XML in the title.
    doc_set_file_name(doc.d, "/tmp/<Küche>.kvo", nullptr);
    // A viewport added with -10 holds the text; its font name, set below, carries an apostrophe
    // and an ampersand that the attribute must escape.
    const int col = doc.add(-10);
    doc.set_content_text(1, col,
                         "Gr\xC3\xB6\xC3\x9F"
                         "e <1>");
    std::snprintf(doc.vp(1, col).text_font, sizeof doc.vp(1, col).text_font, "%s", "O'Neil & Co");
    plot_viewport_set_window(doc.d, 1, col, 100.0, 100.0, 150.0, 120.0);
    // A model viewport of two boards seen from the top at 1:10, in the
    // upper half of the sheet.
    const int model = doc.add(kPlotKindTop);
    // At 1:10 the 800-unit boards draw 80 mm long; the origin of 2000, 7000 units puts them at 50
    // mm across and 175 mm up.
    plot_viewport_set_scale(doc.d, 1, model, 10.0);
    plot_viewport_set_origin_x(doc.d, 1, model, 2000.0);
    plot_viewport_set_origin_y(doc.d, 1, model, 7000.0);
    plot_viewport_set_flags(doc.d, 1, model, kPlotFlagEdges);
    plot_viewport_set_fixed_window(doc.d, 1, model, 1);
    plot_viewport_set_window(doc.d, 1, model, -100.0, -100.0, 1000.0, 600.0);
    add_box_part(doc.d, {0, 0, 0}, {800, 19, 720});
    add_box_part(doc.d, {0, 300, 0}, {800, 319, 720});
    TempFolder tmp;
    const std::string path = tmp.file("sheet.svg");
    // The content checks run before the tool check, so they hold even where the tools are missing.
    ASSERT_EQ(plot_export_sheet_svg(doc.d, 1, path.c_str()), 0);
    const std::string s = read_file(path);
    EXPECT_NE(s.find("font-family='O&apos;Neil &amp; Co'"), std::string::npos) << s;
    EXPECT_NE(s.find("Gr\xC3\xB6\xC3\x9F"
                     "e &lt;1&gt;"),
              std::string::npos)
        << s;

    if (!tool_present("xmllint") || !tool_present("rsvg-convert"))
        GTEST_SKIP() << "xmllint or rsvg-convert not installed";
    EXPECT_EQ(run_in(tmp.path, "xmllint --noout sheet.svg"), 0) << s;
    // 840 x 1188 pixels for 210 x 297 mm gives 4 pixels a millimetre.
    ASSERT_EQ(run_in(tmp.path, "rsvg-convert -w 840 -h 1188 -b white -o sheet.png sheet.svg"), 0);
    ImageInfo info;
    std::uint8_t* px = nullptr;
    ASSERT_EQ(img_read_file(tmp.file("sheet.png").c_str(), false, &info, &px), 0);
    ASSERT_EQ(info.width, 840);
    ASSERT_EQ(info.height, 1188);
    // Bottom row first; 4 pixels a millimetre. The inner frame's left edge
    // lies 15 mm from the paper's left; its lower-left region is empty.
    auto dark = [&](int x, int y_from_bottom) {
        // Four bytes a pixel with red, green and blue first; a pixel counts as dark only when all
        // three are below 128.
        const std::uint8_t* p = px + 4 * (static_cast<std::size_t>(y_from_bottom) * 840 + x);
        return p[0] < 128 && p[1] < 128 && p[2] < 128;
    };
    bool frame_ink = false;
    // Columns 56 to 64 are 14 to 16 mm across, on the row 150 mm up.
    for (int x = 56; x <= 64; ++x) frame_ink = frame_ink || dark(x, 600);
    EXPECT_TRUE(frame_ink);
    bool corner_ink = false;
    // The square from 30 mm to 50 mm up and across must hold no ink at all.
    for (int y = 120; y < 200; ++y)
        for (int x = 120; x < 200; ++x) corner_ink = corner_ink || dark(x, y);
    EXPECT_FALSE(corner_ink);
    // The first board's front edge: 175 mm up, from 50 mm to 130 mm across.
    bool board_ink = false;
    // Column 400 is 100 mm across, inside the board's 50 to 130 mm; rows 696 to 704 bracket the
    // 175 mm edge at 700 by one millimetre either way.
    for (int y = 696; y <= 704; ++y) board_ink = board_ink || dark(400, y);
    EXPECT_TRUE(board_ink);
    img_free_pixels(px);
}

// A text holding a run of blanks keeps its width in a renderer: the gap of
// six blanks is five blanks wider than the gap of one, where SVG's own
// whitespace rule would make both the same.
TEST(SvgDevice, BlankRunsKeepTheirWidthWhenRendered) {
    // The check comes first because without the renderer nothing here can be measured.
    if (!tool_present("xmllint") || !tool_present("rsvg-convert"))
        GTEST_SKIP() << "xmllint or rsvg-convert not installed";
    SvgFixture f;
    PlotDevice* dev = f.dev();
    plot_sheet_set_size(f.d, 1, 8400, 11880);
    dev->ops->begin_sheet(dev, 1);
    // 20 mm type: an em of 80 pixels at 4 pixels a millimetre.
    DrawTextSpec one = plain_text("I I");
    one.font_size = 20.0;
    // A y of 8000 units is 200 mm, or 800 pixels, so this line is measured with gap(800) and the
    // one at 4000 with gap(400).
    dev->ops->text(dev, 400.0, 8000.0, &one);
    DrawTextSpec six = plain_text("I      I");
    six.font_size = 20.0;
    dev->ops->text(dev, 400.0, 4000.0, &six);
    dev->ops->end_sheet(dev, 1);
    TempFolder tmp;
    {
        // The inner scope closes the file, flushing it, before xmllint reads it.
        std::ofstream out(tmp.file("blanks.svg"), std::ios::binary);
        out << f.out.text();
    }
    EXPECT_EQ(run_in(tmp.path, "xmllint --noout blanks.svg"), 0);
    ASSERT_EQ(run_in(tmp.path, "rsvg-convert -w 840 -h 1188 -b white -o blanks.png blanks.svg"), 0);
    ImageInfo info;
    std::uint8_t* px = nullptr;
    ASSERT_EQ(img_read_file(tmp.file("blanks.png").c_str(), false, &info, &px), 0);
    ASSERT_EQ(info.width, 840);
    // The widest run of ink-free columns between the first and the last
    // inked column of the band of rows above a base line (rows counted
    // from the bottom; the base lies at y / 10 pixels).
    auto gap = [&](int base) {
        std::vector<bool> ink(840, false);
        // A band from 5 to 49 rows above the base, inside the 80-pixel em of the letters.
        for (int y = base + 5; y < base + 50; ++y)
            for (int x = 0; x < 840; ++x) {
                const std::uint8_t* p = px + 4 * (static_cast<std::size_t>(y) * 840 + x);
                if (p[0] < 128 && p[1] < 128 && p[2] < 128) ink[x] = true;
            }
        int first = -1, last = -1, widest = 0, run = 0;
        for (int x = 0; x < 840; ++x)
            if (ink[x]) {
                if (first < 0) first = x;
                last = x;
            }
        // With no ink, `first` stays -1 and the loop is skipped, so the gap is 0, which the check
        // below reports as no text drawn.
        for (int x = first; x >= 0 && x <= last; ++x) {
            // Any inked column ends a run, so `widest` holds the longest ink-free stretch between
            // the two I's.
            run = ink[x] ? 0 : run + 1;
            widest = std::max(widest, run);
        }
        return widest;
    };
    const int g1 = gap(800);
    const int g6 = gap(400);
    img_free_pixels(px);
    ASSERT_GT(g1, 0) << "no text drawn";
    // A blank is a quarter of an em or more in the usual faces.
    EXPECT_GE(g6 - g1, 5 * 20) << "one blank: " << g1 << " px, six blanks: " << g6 << " px";
}

}  // namespace KV_FILE_ID

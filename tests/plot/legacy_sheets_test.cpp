// Plot sheets of older project files: the old columnar layout built byte by
// byte, read through the album reader and converted into current sheets,
// with damaged counts and sections; and the camera that old model views
// stored as a matrix.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "container_builder.h"
#include "legacy_album_fixture.h"
#include "model/document.h"
#include "ogl2/view_transform.h"
#include "plot/album_sections.h"
#include "plot/legacy_sheets.h"
#include "plot/plot_sheets.h"
#include "projectfile/project_reader.h"
#include "projectfile/section_container.h"
#include "tests/support/test_document.h"
#include "views/view_params.h"

namespace KV_FILE_ID {
using namespace kvtest;

using namespace legacy_album;

// Reads the file as a whole project into `doc`; the reader's result.
int read_project(const Bytes& b, Document* doc) {
    // The file is closed whatever the reader returns; damaged-file cases ignore the result, all
    // other tests expect 0.
    auto r = std::make_unique<ProjfileReader>();
    projfile_reader_init(r.get());
    FILE* f = fixture_open(b);
    const int rc = projfile_read_object_file(f, doc, 0, nullptr, r.get());
    std::fclose(f);
    return rc;
}

class LegacySheets : public ::testing::Test {
protected:
    // Runs before every test of this fixture; the camera test at the end does without it.
    void SetUp() override { plot_legacy_sheets_cleanup(); }
};

TEST_F(LegacySheets, SheetSizeOffsetsPensAndSwitchesConvert) {
    OldFile f;
    f.sheets.push_back(a3_sheet());
    // Thirty characters are more than a face name holds, so the converted text-line font stays
    // empty.
    f.sheets[0].font = std::string(30, 'F');  // longer than a face name
    TestDocument doc;
    ASSERT_EQ(read_project(f.bytes(), doc.d), 0);
    ASSERT_EQ(doc->plot_sheet_count, 1);
    const PlotSheet& s = doc->plot_sheets[1];
    EXPECT_EQ(s.id, 1);
    EXPECT_STREQ(s.name, "Old");
    EXPECT_STREQ(s.date_text, "2.3.2004");
    // The frame is 16000 wide plus 400 at each side, 16800; its height 11080 plus 800 gives 11880.
    EXPECT_EQ(s.width, 16800);
    EXPECT_EQ(s.height, 11880);
    // The frame corners become equal offsets on all four sides and leave the frame values zero.
    for (double v : {s.offset_left, s.offset_bottom, s.offset_right, s.offset_top})
        EXPECT_EQ(v, 400);
    for (double v : {s.frame_left, s.frame_bottom, s.frame_right, s.frame_top}) EXPECT_EQ(v, 0);
    EXPECT_STREQ(s.text_line_font, "");
    EXPECT_EQ(s.text_line_width_ratio, 0.5);
    EXPECT_EQ(s.frame_mode, 1);
    EXPECT_EQ(s.inner_frame_pen, 2);
    EXPECT_EQ(s.outer_frame_pen, 3);
    ASSERT_NE(s.pen_colours, nullptr);
    // 255 / 255 = 1.0 for red and 51 / 255 = 0.2 for blue, both of pen 5; its width 0.35 comes
    // from reals[12].
    EXPECT_EQ(s.pen_colours[5][0], 1.0);
    EXPECT_EQ(s.pen_colours[5][2], 0.2);
    EXPECT_EQ(s.pen_widths[5], 0.35);
    // No views and no points for a title block, so no viewport at all.
    EXPECT_EQ(s.viewport_count, 0);
}

TEST_F(LegacySheets, ViewportsConvertByKind) {
    OldFile f;
    OldSheet s = a3_sheet();
    OldView model;
    model.kind = 5;
    model.reals[6] = 1000;                                    // origin x
    model.reals[11] = 2000;                                   // origin y
    model.reals[12] = 20;                                     // scale
    model.reals[1] = -1;                                      // window 1
    model.reals[7] = -2;                                      // window 2
    model.reals[3] = 3;                                       // window 3
    model.reals[9] = 4;                                       // window 4
    model.reals[30] = 23;                                     // camera 1
    model.reals[31] = 50;                                     // camera 2
    // Steps of 5 hit 13, 18, 23 and 28, the diagonal of the sixteen reals from index 13.
    for (int k = 0; k < 16; k += 5) model.reals[13 + k] = 1;  // identity matrix
    // Layer characters shift by one in conversion, so this index 2 comes back as layers[3].
    model.layers[2] = '0';
    OldView picture;
    picture.kind = -1;
    picture.ints[1] = 800;
    picture.ints[3] = 600;
    // 0.1 times 800 pixels gives the size 80; 600 / 800 gives the window height 0.75, 800 / 600
    // the aspect of about 1.333.
    picture.reals[5] = 0.1;
    picture.text = "logo.bmp";
    // With its pixel width at zero, scale, window height and aspect all fall back to 1.
    OldView flat = picture;  // no pixel sizes
    flat.ints[1] = 0;
    OldView odd;
    // An unknown kind still counts as a viewport but converts to kind 0 and id 0.
    odd.kind = 42;
    OldView text;
    text.kind = -10;
    // Its absolute value 3 lies within 1..99, so the font and all three lines are written.
    text.line_count = -3;  // the sign does not count
    text.font = font_record(400, 0, 1, "Courier", 4.5, 0.9);
    text.lines = {text_line("one", 10, 20, 4), text_line("two", 0, 0, 0),
                  text_line(std::string(300, 'x'), 0, 0, 0)};
    OldView too_many;
    too_many.kind = -10;
    // Outside 1..99, so the fixture writes neither font nor lines and the viewport gets no text.
    too_many.line_count = 100;
    s.views = {model, picture, flat, odd, text, too_many};
    f.sheets.push_back(s);
    TestDocument doc;
    ASSERT_EQ(read_project(f.bytes(), doc.d), 0);
    const PlotSheet& sh = doc->plot_sheets[1];
    ASSERT_EQ(sh.viewport_count, 6);
    // Every viewport carries the same flags, the unknown kind included.
    for (int k = 1; k <= 6; ++k) EXPECT_EQ(sh.viewports[k].flags, 0x6045) << k;

    const PlotViewport& m = sh.viewports[1];
    EXPECT_EQ(m.kind, 5);
    EXPECT_EQ(m.id, 1);
    EXPECT_EQ(m.aux_id, 1);
    EXPECT_EQ(m.scale, 20);
    EXPECT_EQ(m.origin_x, 1000);
    EXPECT_EQ(m.origin_y, 2000);
    EXPECT_EQ(m.fixed_window, 1);
    EXPECT_EQ(m.window[0], -1);
    EXPECT_EQ(m.window[1], -2);
    EXPECT_EQ(m.window[2], 3);
    EXPECT_EQ(m.window[3], 4);
    EXPECT_EQ(m.axo_alpha, 23);
    EXPECT_EQ(m.axo_beta, 50);
    EXPECT_EQ(m.layers[1], '1');
    EXPECT_EQ(m.layers[3], '0');

    const PlotViewport& p = sh.viewports[2];
    EXPECT_EQ(p.kind, -1);
    EXPECT_STREQ(p.text, "logo.bmp");
    EXPECT_DOUBLE_EQ(p.size, 80);
    EXPECT_DOUBLE_EQ(p.scale, 0.5);
    EXPECT_EQ(p.window[2], 1.0);
    EXPECT_DOUBLE_EQ(p.window[3], 0.75);
    EXPECT_NEAR(p.aspect, 1.333, 1e-3);
    EXPECT_EQ(p.fixed_window, 1);

    const PlotViewport& q = sh.viewports[3];  // a picture without its pixel sizes
    EXPECT_STREQ(q.text, "logo.bmp");
    EXPECT_EQ(q.scale, 1.0);
    EXPECT_EQ(q.window[3], 1.0);
    EXPECT_EQ(q.aspect, 1.0);

    EXPECT_EQ(sh.viewports[4].kind, 0);
    EXPECT_EQ(sh.viewports[4].id, 0);

    const PlotViewport& t = sh.viewports[5];
    EXPECT_EQ(t.kind, -10);
    ASSERT_NE(t.content_text, nullptr);
    // Lines are joined by newlines, with none after the last.
    EXPECT_EQ(std::string(t.content_text), "one\ntwo\n" + std::string(255, 'x'));
    EXPECT_EQ(t.text_align, 1);
    EXPECT_EQ(t.reserved_d, 10);
    // The pen comes from the first line, 4; the other lines have pen 0.
    EXPECT_EQ(t.text_pen, 4);
    EXPECT_EQ(t.text_bold, 0);
    EXPECT_EQ(t.text_italic, 0);
    EXPECT_EQ(t.text_height, 4.5);
    EXPECT_EQ(t.text_width_ratio, 0.9);
    EXPECT_STREQ(t.text_font, "Courier");

    EXPECT_EQ(sh.viewports[6].content_text, nullptr);  // 100 lines: none
}

TEST_F(LegacySheets, BoldAndItalicComeFromWeightAndItalicByte) {
    struct Case {
        int weight, italic, charset;
        int bold_out, italic_out;
    };
    // Weight 700 alone gives bold and the italic byte 1 alone gives italic; charset 0 or 1 changes
    // neither.
    const Case cases[] = {{400, 0, 1, 0, 0}, {700, 0, 0, 1, 0}, {400, 1, 0, 0, 1}};
    for (const Case& c : cases) {
        OldFile f;
        OldSheet s = a3_sheet();
        OldView text;
        text.kind = -10;
        text.line_count = 1;
        text.font = font_record(c.weight, c.italic, c.charset, "Arial", 3, 0);
        text.lines = {text_line("t", 0, 0, 1)};
        s.views = {text};
        f.sheets.push_back(s);
        TestDocument doc;
        ASSERT_EQ(read_project(f.bytes(), doc.d), 0);
        EXPECT_EQ(doc->plot_sheets[1].viewports[1].text_bold, c.bold_out) << c.weight;
        EXPECT_EQ(doc->plot_sheets[1].viewports[1].text_italic, c.italic_out) << c.weight;
    }
}

// Two sheets with a title block each: lines, captions and their fonts.
OldFile titled_file() {
    OldFile f;
    for (int i = 0; i < 2; ++i) {
        OldSheet s = a3_sheet();
        s.name = "S" + std::to_string(i + 1);
        s.points = {{0, 0}, {185, 0}, {185, 57}};
        s.segments = {{1, 2, 1, 3}, {2, 3, 1, 2}};
        OldTitleText a, b;
        a.text = "Title " + s.name;
        a.font = "FaceA" + std::to_string(i);
        a.x = 5;
        a.y = 6;
        b.text = "Second";
        b.font = "FaceB" + std::to_string(i);
        s.titles = {a, b};
        s.font_count = 1;
        f.sheets.push_back(s);
    }
    return f;
}

TEST_F(LegacySheets, TitleBlocksTakeTheirLinesTextsAndFacesInSheetOrder) {
    TestDocument doc;
    ASSERT_EQ(read_project(titled_file().bytes(), doc.d), 0);
    ASSERT_EQ(doc->plot_sheet_count, 2);
    for (int row = 1; row <= 2; ++row) {
        const PlotSheet& s = doc->plot_sheets[row];
        ASSERT_EQ(s.viewport_count, 1);
        const PlotViewport& v = s.viewports[1];
        EXPECT_EQ(v.kind, -5);
        EXPECT_EQ(v.flags, 0x6045);
        EXPECT_EQ(v.origin_y, 400);
        // Right-aligned against the right offset at 40 sheet units per block unit: 16800 - 185 *
        // 40 - 400 = 9000, and on the bottom offset of 400.
        EXPECT_EQ(v.origin_x, 16800 - 185 * 40 - 400);
        ASSERT_EQ(v.content.segmentCount, 2);
        // Segment 1 keeps pen 3; points count from 1, so point 2 is (185, 0).
        EXPECT_EQ(v.content.segmentPen[1], 3);
        EXPECT_EQ(v.content.points[2][0], 185);
        ASSERT_EQ(v.content.itemCount, 2);
        EXPECT_EQ(std::string(v.content.items[1].text), std::string("Title S") + char('0' + row));
        // Faces are handed out in sheet order: sheet 1's captions get FaceA0 and FaceB0.
        EXPECT_EQ(std::string(v.content.items[1].font), "FaceA" + std::to_string(row - 1));
        EXPECT_EQ(std::string(v.content.items[2].font), "FaceB" + std::to_string(row - 1));
        EXPECT_EQ(v.content.items[1].x, 5);
        // Not set, so the OldTitleText default of 3.5.
        EXPECT_EQ(v.content.items[1].height, 3.5);
    }
}

TEST_F(LegacySheets, WithoutSection144TheTitleTextsComeFromTheOldRecords) {
    OldFile f = titled_file();
    f.with_fonts_144 = false;
    // Sheet 1 has one font record, sheet 2 one; sheet 2's second text names
    // a font beyond its own.
    Bytes fonts(4, 0), texts(4, 0);
    const Bytes f1 = font_record(400, 0, 0, "Old1", 0, 0),
                f2 = font_record(400, 0, 0, "Old2", 0, 0);
    Bytes f1h = f1, f2h = f2;
    // The heights sit at 64; the sign of -7 is dropped and the caption gets 7.0.
    put_double(f1h, 64, -7.0);
    put_double(f2h, 64, 9.0);
    fonts.insert(fonts.end(), f1h.begin(), f1h.end());
    fonts.insert(fonts.end(), f2h.begin(), f2h.end());
    put32(fonts, 0, 2);
    // A caption record: font index at 0, x at 8 and a 16-bit pen at 336.
    auto record = [](int font, double x, std::int16_t pen) {
        Bytes b(360, 0);
        put32(b, 0, font);
        put_double(b, 8, x);
        put16(b, 336, pen);
        return b;
    };
    // Two captions per sheet, in sheet order: sheet 1 takes x 11 and 12, sheet 2 takes 13 and 14.
    for (const Bytes& r : {record(0, 11, 4), record(0, 12, 5), record(0, 13, 6), record(1, 14, 7)})
        texts.insert(texts.end(), r.begin(), r.end());
    put32(texts, 0, 4);
    f.old_title_fonts = fonts;
    f.old_title_texts = texts;
    TestDocument doc;
    ASSERT_EQ(read_project(f.bytes(), doc.d), 0);
    const Drawing2D& one = doc->plot_sheets[1].viewports[1].content;
    const Drawing2D& two = doc->plot_sheets[2].viewports[1].content;
    ASSERT_EQ(one.itemCount, 2);
    ASSERT_EQ(two.itemCount, 2);
    EXPECT_EQ(one.items[1].x, 11);
    EXPECT_EQ(one.items[1].pen, 4);
    EXPECT_EQ(one.items[1].height, 7.0);
    EXPECT_STREQ(one.items[2].font, "Old1");
    // Font indexes count from each sheet's own records, so sheet 2's index 0 names Old2.
    EXPECT_EQ(two.items[1].x, 13);
    EXPECT_STREQ(two.items[1].font, "Old2");
    EXPECT_EQ(two.items[1].height, 9.0);
    EXPECT_EQ(two.items[2].x, 14);  // its font index 1 names no font of sheet 2
    EXPECT_STREQ(two.items[2].font, "");
    // With no font named, the face stays empty and the height falls back to 3.5.
    EXPECT_EQ(two.items[2].height, 3.5);
}

TEST_F(LegacySheets, DamagedFilesOpenWithTheirDamagedItemsAtDefaults) {
    struct Case {
        const char* name;
        std::function<void(OldFile&)> damage;
        int sheets;
        std::function<void(const Document&)> check;
    };
    // Each case damages a sheet holding one text view plus a title block, which becomes viewport
    // 2.
    const Case cases[] = {
        {"viewport count beyond its section",
         [](OldFile& f) {
             f.int_override_at = 0;  // column 0 of sheet 1
             // A view count of 2^28: only the one view present is converted.
             f.int_override = 1 << 28;
         },
         1, [](const Document& d) { EXPECT_EQ(d.plot_sheets[1].viewport_count, 1); }},
        {"point count beyond its section",
         [](OldFile& f) {
             f.int_override_at = 29;
             // With the point count far past the points, the title block is dropped and the text
             // view kept.
             f.int_override = 1 << 28;
         },
         1,
         [](const Document& d) {
             ASSERT_EQ(d.plot_sheets[1].viewport_count, 1);  // the text view, no title block
             EXPECT_EQ(d.plot_sheets[1].viewports[1].kind, -10);
         }},
        {"segment naming point P + 1",
         [](OldFile& f) {
             // A fourth point of three: this segment is dropped and 2 remain.
             f.sheets[0].segments.push_back({1, 4, 1, 1});
         },
         1,
         [](const Document& d) {
             EXPECT_EQ(d.plot_sheets[1].viewports[2].content.segmentCount, 2);
         }},
        {"truncated text lines", [](OldFile& f) { f.truncate_109 = true; }, 1,
         [](const Document& d) {
             // The cut lines cost the text view its text; the title block still converts.
             EXPECT_EQ(d.plot_sheets[1].viewports[1].content_text, nullptr);
             EXPECT_EQ(d.plot_sheets[1].viewports[2].content.segmentCount, 2);
         }},
        {"negative line count and text count",
         [](OldFile& f) {
             f.int_override_at = 31;
             // A negative caption count leaves the block with no items.
             f.int_override = -4;
         },
         1,
         [](const Document& d) { EXPECT_EQ(d.plot_sheets[1].viewports[2].content.itemCount, 0); }},
        {"no sheet texts", [](OldFile& f) { f.drop_tchar = true; }, 0, [](const Document&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OldFile f;
        OldSheet s = a3_sheet();
        s.points = {{0, 0}, {10, 0}, {10, 10}};
        s.segments = {{1, 2, 1, 1}, {2, 3, 1, 1}};
        OldTitleText t;
        t.text = "T";
        s.titles = {t};
        OldView text;
        text.kind = -10;
        text.line_count = 2;
        text.font = font_record(400, 0, 0, "Arial", 3, 0);
        text.lines = {text_line("a", 0, 0, 1), text_line("b", 0, 0, 1)};
        s.views = {text};
        f.sheets.push_back(s);
        c.damage(f);
        TestDocument doc;
        // The result is ignored, since damaged files may fail to read in part.
        read_project(f.bytes(), doc.d);
        EXPECT_EQ(doc->plot_sheet_count, c.sheets);
        // Checks only when the sheet count matches, so no check indexes a missing sheet.
        if (doc->plot_sheet_count == c.sheets && c.sheets > 0) c.check(*doc);
    }
}

TEST(LegacyCamera, StoredMatrixGivesBackTheEyeAndAPointInFront) {
    const Point3 eye{1200, -3400, 1500}, target{300, 200, 400};
    ViewTransform vt = ogl2_view_transform_default();
    ogl2_camera_set_look_at(&vt, &eye, &target);
    double stored[16];  // row by row, as the old files hold it
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) stored[4 * r + c] = vt.model_view.m[4 * c + r];
    double e[3], t[3];
    const double distance = 250.0;
    projfile_camera_to_view_matrix(e, t, distance, stored);
    EXPECT_NEAR(e[0], eye.x, 1e-6);
    EXPECT_NEAR(e[1], eye.y, 1e-6);
    EXPECT_NEAR(e[2], eye.z, 1e-6);
    const double dir[3] = {target.x - eye.x, target.y - eye.y, target.z - eye.z};
    const double len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
    // The target lies 2 * distance along the unit view direction: with 250, 500 units in front of
    // the eye.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(t[k], e[k] + 2 * distance * dir[k] / len, 1e-6);
}

}  // namespace KV_FILE_ID

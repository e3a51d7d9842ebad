// New sheets from the sheet settings, the DIN title block and the fields of
// title-block texts, copies of sheets from other projects with their
// viewport ids, and the content operations of title blocks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "app/app_settings.h"
#include "fake_view.h"
#include "foundation/clock.h"
#include "foundation/date_utils.h"
#include "model/document.h"
#include "model/drawing_units.h"
#include "model/pens.h"
#include "platform/message_box.h"
#include "plot/plot_sheets.h"
#include "plot/plot_view_commands.h"
#include "plot/sheet_creation.h"
#include "plot/sheet_import.h"
#include "plot/sheet_settings.h"
#include "projectfile/load_project.h"
#include "projectfile/project_writer.h"
#include "test_env.h"
#include "tests/support/test_document.h"

namespace KV_FILE_ID {
using namespace kvtest;

// A profile holding numbers and texts of the sheet settings.
class SheetProfile : public Ui2Profile {
public:
    // A profile makes itself current on construction and withdraws on destruction, so its settings
    // apply exactly while it is in scope; copying is deleted because two objects would then
    // withdraw the same registration.
    SheetProfile() { ui2_set_current_profile(this); }
    ~SheetProfile() override { ui2_set_current_profile(nullptr); }
    SheetProfile(const SheetProfile&) = delete;
    SheetProfile& operator=(const SheetProfile&) = delete;
    // The section is ignored and only the key looked up; a key that is not in the map gives back
    // the caller's default.
    int get_int(std::string_view, std::string_view key, int def) override {
        const auto it = ints.find(std::string(key));
        return it == ints.end() ? def : it->second;
    }
    // Doubles are read from the same int map, so a double setting can only be given a whole value
    // here.
    double get_double(std::string_view, std::string_view key, double def, int) override {
        const auto it = ints.find(std::string(key));
        return it == ints.end() ? def : it->second;
    }
    std::string get_string(std::string_view, std::string_view key, std::string_view def) override {
        const auto it = texts.find(std::string(key));
        return it == texts.end() ? std::string(def) : it->second;
    }
    std::map<std::string, int> ints;
    std::map<std::string, std::string> texts;
};

// Dates are formatted as the code under test formats them, so with the fixed clock this matches
// the date written on new sheets.
std::string today() {
    char date[128] = {};
    format_date_short(date, sizeof date);
    return date;
}

class SheetCreation : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock is fixed for every test so dates are the same on each run; TearDown goes back
        // to the system clock.
        clock_set_fixed(1767268800);
        dir_ = kv_test_fresh_dir("sheet_creation");
        platform_message_box_clear_shown();
    }
    void TearDown() override { clock_use_system(); }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    // A project file with `sheets` sheets, each holding viewports with the
    // given ids.
    std::string template_project(const std::string& name, int sheets,
                                 std::initializer_list<int> ids = {}) {
        // The template is built in its own started document: sheets T1, T2 and so on of 16800 by
        // 11880, each given an axonometric viewport for each id, then written into the test's
        // directory.
        StartedDocument t;
        for (int i = 1; i <= sheets; ++i) {
            EXPECT_EQ(plot_create_sheet(t.d, ("T" + std::to_string(i)).c_str(), 0), 1);
            plot_sheet_set_size(t.d, i, 16800, 11880);
            for (int id : ids) {
                const int col = plot_append_viewport(t.d, i);
                plot_viewport_set_kind(t.d, i, col, kPlotKindAxonometric);
                plot_viewport_set_id(t.d, i, col, id);
            }
        }
        const std::string p = path(name);
        EXPECT_EQ(projfile_write_project_body(t.d, p.c_str()), 0);
        return p;
    }
    std::string dir_;
};

// ---- new sheets ------------------------------------------------------------------------

TEST_F(SheetCreation, NewSheetTakesTheSettingsDefaultsInMetricAndInchDocuments) {
    struct Case {
        const char* name;
        int inch;
        double width, height, margin;
    };
    // The inch margin is compared exactly, so its value keeps the digits the conversion produces.
    const Case cases[] = {
        {"metric", 0, 11880, 8400, 200},
        {"inch", 1, 11176, 8636, 253.99999999999997},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartedDocument doc;
        unit_inch_mode(doc.d, c.inch);
        // Three sheets come first, so the new one is sheet 4: it is named "p_4" when no name is
        // given, and gets id 4.
        for (int i = 0; i < 3; ++i) ASSERT_EQ(plot_create_sheet(doc.d, "x", 0), 1);
        // Pen 7 is changed before the sheet is made; the sheet's 20-pen table must hold these
        // changed values.
        doc->pens.print[7][1] = 0.25;
        doc->pens.widths[7] = 0.7;
        ASSERT_EQ(plot_create_sheet(doc.d, nullptr, 0), 1);
        EXPECT_EQ(plot_current_sheet(doc.d, -1), 4);
        const PlotSheet& s = doc->plot_sheets[4];
        EXPECT_STREQ(s.name, "p_4");
        EXPECT_EQ(s.id, 4);
        EXPECT_EQ(s.date_text, today());
        EXPECT_EQ(s.width, c.width);
        EXPECT_EQ(s.height, c.height);
        for (double v : {s.offset_left, s.offset_bottom, s.offset_right, s.offset_top})
            EXPECT_EQ(v, c.margin);
        for (double v : {s.frame_left, s.frame_bottom, s.frame_right, s.frame_top})
            EXPECT_EQ(v, c.margin);
        EXPECT_EQ(s.frame_mode, 1);
        EXPECT_EQ(s.fold_ticks, 1);
        EXPECT_EQ(s.outer_frame_pen, 3);
        EXPECT_EQ(s.inner_frame_pen, 2);
        EXPECT_STREQ(s.text_line_font, "Arial");
        EXPECT_EQ(s.text_line_height, 3.0);
        EXPECT_EQ(s.text_line_pen, 1);
        ASSERT_NE(s.pen_colours, nullptr);
        EXPECT_EQ(s.pen_count, 20);
        double r, g, b;
        doc_pen_colour(*doc, 7, 2, &r, &g, &b);
        EXPECT_EQ(s.pen_colours[7][1], g);
        EXPECT_EQ(s.pen_widths[7], doc_pen_width(*doc, 7));
        EXPECT_NE(s.viewports, nullptr);
        EXPECT_EQ(s.viewport_count, 0);
    }
}

TEST_F(SheetCreation, SettingsFromTheProfileApplyToSheetsButNeverToRowZero) {
    // Only the keys set here differ from the defaults: plot_rand 0 gives frame_mode 0, and the
    // name prefix "Blatt-" makes the next name "Blatt-2" while one sheet exists.
    SheetProfile profile;
    profile.ints = {
        {"plot_rand", 0}, {"plot_randstift_aussen", 7}, {"plot_ausschnitte_als_bitmap", 1}};
    profile.texts = {{"plot_blatt_name", "Blatt-"}, {"plot_textzeile_font", "Serif"}};
    StartedDocument doc;
    ASSERT_EQ(plot_create_sheet(doc.d, "keep", 0), 1);
    PlotSheet& zero = doc->plot_sheets[0];
    const double before = zero.width;
    {
        SheetSettings settings(doc.d);
        // Row 0 is passed on purpose; its width and empty name must come through unchanged.
        plot_apply_sheet_settings(doc.d, 0, *settings, 1);
        plot_apply_sheet_settings(doc.d, 1, *settings, 1);
    }
    EXPECT_EQ(zero.width, before);
    EXPECT_STREQ(zero.name, "");
    const PlotSheet& s = doc->plot_sheets[1];
    EXPECT_STREQ(s.name, "Blatt-");
    EXPECT_EQ(s.frame_mode, 0);
    EXPECT_EQ(s.outer_frame_pen, 7);
    EXPECT_EQ(s.viewports_as_bitmap, 1);
    EXPECT_STREQ(s.text_line_font, "Serif");
    char name[256];
    plot_new_sheet_name(doc.d, 0, name);
    EXPECT_STREQ(name, "Blatt-2");
}

TEST_F(SheetCreation, FirstSheetComesFromTheTemplateProjectWhenItOpens) {
    const std::string two = template_project("two.kvo", 2);
    struct Case {
        const char* name;
        std::string file;
        int result, sheets;
    };
    const Case cases[] = {
        {"template", two, 0, 2},
        {"missing file", path("missing.kvo"), 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SheetProfile profile;
        // With the automatic template on, the first sheet of an empty album is loaded from the
        // template: both sheets, result 0, current sheet 2. A missing file falls back to a plain
        // sheet named "new" with result 1.
        profile.ints = {{"plot_template_automatisch", 1}};
        profile.texts = {{"plot_template_pfad", c.file}};
        StartedDocument doc;
        EXPECT_EQ(plot_create_sheet(doc.d, "new", 1), c.result);
        ASSERT_EQ(plot_sheet_count(doc.d, -1), c.sheets);
        EXPECT_EQ(plot_current_sheet(doc.d, -1), c.sheets);
        if (c.result == 0) {
            EXPECT_EQ(doc->plot_sheets[1].width, 16800);
            EXPECT_STREQ(doc->plot_sheets[2].name, "p_2");
        } else {
            EXPECT_STREQ(doc->plot_sheets[1].name, "new");
        }
        // An album that has sheets, or a call that is not the first, never
        // takes the template.
        EXPECT_EQ(plot_create_sheet(doc.d, "more", 1), 1);
    }
}

TEST_F(SheetCreation, NoFurtherSheetsMessage) {
    plot_no_more_sheets_message();
    ASSERT_EQ(platform_message_box_shown().size(), 1u);
    EXPECT_EQ(platform_message_box_shown()[0].text, "There are no further plot sheets!");
}

// ---- the DIN title block ---------------------------------------------------------------

class DinTitleBlock : public SheetCreation {
protected:
    void SetUp() override {
        SheetCreation::SetUp();
        ASSERT_EQ(plot_create_sheet(doc.d, "A4", 0), 1);
        // The fake frame answers as a plot view whose record names sheet 1's id, so the
        // title-block functions work on sheet 1.
        frame.plot.answers_plot = true;
        frame.plot.plot_record.sheet_id = plot_sheet_id(*doc, 1);
    }
    StartedDocument doc;
    FakeFrame frame;
};

TEST_F(DinTitleBlock, SitsInTheFramesLowerRightCornerWithItsLinesCaptionsAndFields) {
    // The frame is switched off first; building the block switches it back to 1.
    plot_sheet_set_frame_mode(doc.d, 1, 0);
    plot_default_din_title_block(doc.d);
    ASSERT_EQ(plot_viewport_count(*doc, 1), 1);
    const PlotViewport& v = doc->plot_sheets[1].viewports[1];
    EXPECT_EQ(doc->plot_sheets[1].frame_mode, 1);
    EXPECT_EQ(v.kind, kPlotKindTitleBlock);
    EXPECT_EQ(v.fixed_window, 0);
    EXPECT_EQ(v.scale, 1.0);
    EXPECT_EQ(v.origin_x, 4080);
    EXPECT_EQ(v.origin_y, 400);
    EXPECT_EQ(v.window[0], 0);
    EXPECT_EQ(v.window[1], 0);
    EXPECT_EQ(v.window[2], 185);
    EXPECT_EQ(v.window[3], 57);
    const Drawing2D& c = v.content;
    EXPECT_EQ(c.kind, 2);
    ASSERT_EQ(c.segmentCount, 24);
    // The first two lines use the thick pen 3, the next four pen 1, and the other 18 pen 2.
    const int pens[] = {3, 3, 1, 1, 1, 1};
    for (int s = 1; s <= 24; ++s) {
        EXPECT_EQ(c.segmentPen[s], s <= 6 ? pens[s - 1] : 2) << s;
        EXPECT_EQ(c.segmentLineType[s], 1);
    }
    // Line 5 keeps its digits as they were always written.
    EXPECT_EQ(c.points[c.segmentStart[5]][1], 16.888);
    // 12 captions in height 2, then 55 fields, each holding "?" until filled: 67 items.
    ASSERT_EQ(c.itemCount, 12 + 55);
    for (int i = 1; i <= 12; ++i) {
        EXPECT_EQ(c.items[i].height, 2.0);
        EXPECT_EQ(c.items[i].code, 12);
        EXPECT_EQ(c.items[i].pen, 2);
    }
    EXPECT_STREQ(c.items[1].text, "Resp");
    EXPECT_STREQ(c.items[12].text, "Sh.");
    for (int i = 13; i <= 67; ++i) EXPECT_STREQ(c.items[i].text, "?");
    const Drawing2DItem& first = c.items[13];
    EXPECT_DOUBLE_EQ(first.x, 2.3);
    EXPECT_DOUBLE_EQ(first.y, 40.3);
    EXPECT_EQ(first.height, 6.0);
    EXPECT_EQ(first.widthRatio, 0.7);
    EXPECT_EQ(first.pen, 3);
}

TEST_F(DinTitleBlock, ThickPenStoredAsZeroReadsAsThree) {
    SheetProfile profile;
    // A thick pen stored as 0 is read as 3, and the thin pen 5 goes to the last line and to field
    // 10.
    profile.ints = {{"plot_standard_schriftfeldstift_dick", 0},
                    {"plot_standard_schriftfeldstift_duenn", 5}};
    plot_default_din_title_block(doc.d);
    const Drawing2D& c = doc->plot_sheets[1].viewports[1].content;
    ASSERT_EQ(c.segmentCount, 24);
    EXPECT_EQ(c.segmentPen[1], 3);
    EXPECT_EQ(c.segmentPen[24], 5);
    TitleBlockField fields[kTitleBlockFields];
    plot_title_block_defaults(doc.d, fields);
    EXPECT_EQ(fields[49].pen, 3);
    EXPECT_EQ(fields[10].pen, 5);
}

TEST_F(DinTitleBlock, BuiltOnlyWhenTheSettingsAskForIt) {
    // Without plot_schriftfeld_automatisch, building adds no viewport.
    plot_build_title_block(doc.d);
    EXPECT_EQ(plot_viewport_count(*doc, 1), 0);
    SheetProfile profile;
    profile.ints = {{"plot_schriftfeld_automatisch", 1}};
    plot_build_title_block(doc.d);
    EXPECT_EQ(plot_viewport_count(*doc, 1), 1);
}

TEST_F(SheetCreation, TitleTextsTakeTheDateOrAProjectHeaderLine) {
    StartedDocument doc;
    ProjectHeaderLine& three = doc->project_header.lines[2];
    std::strcpy(three.label, "F3");
    std::strcpy(three.text, "Kitchen");
    three.flags[2] = 1;
    ProjectHeaderLine& off = doc->project_header.lines[0];  // flag not set
    std::strcpy(off.label, "F");
    std::strcpy(off.text, "never");
    const std::string date = today();
    struct Case {
        const char* text;
        std::string want;
    };
    // "?" becomes the line's text, or the text is appended when there is no "?". "$date" in any
    // case replaces the whole text with the date. A text without a flagged label stays as it is.
    const Case cases[] = {
        {"F3: ?", "F3: Kitchen"}, {"F3", "F3Kitchen"}, {"a ? b F3", "a Kitchen b F3"},
        {"$date and more", date}, {"Due $DaTe", date}, {"no field ?", "no field ?"},
    };
    for (const Case& c : cases) {
        char* text = strdup(c.text);
        // The text is passed by address so the call can replace it; the test frees whatever
        // pointer comes back.
        plot_title_field_text(doc.d, &text);
        EXPECT_EQ(std::string(text), c.want) << c.text;
        std::free(text);
    }
}

// ---- copies and ids ----------------------------------------------------------------------

// A sheet with viewports of ids 4 and 9 and a sheet dimension between them.
void add_measured_pair(Document* doc) {
    // The ASSERTs return only from this helper, so a failure here ends the helper, not the test
    // that calls it.
    ASSERT_EQ(plot_create_sheet(doc, "dims", 0), 1);
    const int row = plot_sheet_count(doc, -1);
    for (int id : {4, 9}) {
        const int col = plot_append_viewport(doc, row);
        plot_viewport_set_kind(doc, row, col, kPlotKindFront);
        plot_viewport_set_id(doc, row, col, id);
    }
    // The dimension, id 10, refers to the viewports with ids 4 and 9; the recount then takes 10 as
    // the document's highest id.
    const int col = plot_append_viewport(doc, row);
    PlotViewport* d = plot_viewport_ptr(doc, row, col);
    d->kind = kPlotKindSheetDimension;
    d->id = 10;
    ASSERT_EQ(plot_viewport_alloc_dimension(d), 0);
    d->dim_ref_a = 4;
    d->dim_ref_b = 9;
    plot_recount_viewport_ids(doc);
}

TEST_F(SheetCreation, LoadedSheetsKeepTheViewportIdsTheirDimensionsName) {
    StartedDocument source;
    add_measured_pair(source.d);
    const std::string p = path("dims.kvo");
    ASSERT_EQ(projfile_write_project_body(source.d, p.c_str()), 0);
    StartedDocument doc;
    ASSERT_EQ(projfile_load_project(doc.d, p.c_str(), 0), 0);
    ASSERT_EQ(plot_viewport_count(*doc, 1), 3);
    const PlotSheet& s = doc->plot_sheets[1];
    EXPECT_EQ(s.viewports[1].id, 4);
    EXPECT_EQ(s.viewports[2].id, 9);
    EXPECT_EQ(s.viewports[3].dim_ref_a, 4);
    EXPECT_EQ(s.viewports[3].dim_ref_b, 9);
    EXPECT_STREQ(s.name, "dims");
    // A viewport made afterwards clashes with none.
    const int col = plot_append_viewport(doc.d, 1);
    // The highest id loaded is 10, so the next viewport gets 11.
    EXPECT_EQ(plot_viewport_id(*doc, 1, col), 11);
}

TEST_F(SheetCreation, CopiedViewportsThatClashGetNewIdsAndTheirDimensionsFollow) {
    StartedDocument source;
    add_measured_pair(source.d);
    StartedDocument doc;
    ASSERT_EQ(plot_create_sheet(doc.d, "mine", 0), 1);
    const int col = plot_append_viewport(doc.d, 1);
    plot_viewport_set_id(doc.d, 1, col, 6);  // highest id 6: 4 clashes, 9 does not
    // Id 4 lies at or below the album's highest id, 6, so it clashes and gets a new id above 10; 9
    // and 10 are kept, and the dimension's first reference follows the moved id.
    plot_append_sheets(doc.d, 1, *source);
    ASSERT_EQ(plot_sheet_count(doc.d, -1), 2);
    const PlotSheet& s = doc->plot_sheets[2];
    const int moved = s.viewports[1].id;
    EXPECT_GT(moved, 10);
    EXPECT_EQ(s.viewports[2].id, 9);
    EXPECT_EQ(s.viewports[3].id, 10);
    EXPECT_EQ(s.viewports[3].dim_ref_a, moved);
    EXPECT_EQ(s.viewports[3].dim_ref_b, 9);
    EXPECT_EQ(doc->plot_viewport_id_max, moved);
    // The copy owns its records.
    EXPECT_NE(s.viewports[3].dimension, source->plot_sheets[1].viewports[3].dimension);
}

TEST_F(SheetCreation, ImportedTemplateSheetsAreRenumberedAboveTheAlbum) {
    const std::string file = template_project("ids.kvo", 2, {3, 40});
    StartedDocument doc;
    for (int i = 0; i < 5; ++i) ASSERT_EQ(plot_create_sheet(doc.d, "own", 0), 1);
    const int col = plot_append_viewport(doc.d, 1);
    // Five sheets and a viewport id of 20: imported sheets must become 6 and 7, and template id 3
    // clashes while 40 does not.
    plot_viewport_set_id(doc.d, 1, col, 20);
    plot_recount_viewport_ids(doc.d);
    ASSERT_EQ(plot_highest_sheet_id(*doc), 5);
    ASSERT_EQ(plot_import_sheets_from_path(doc.d, file.c_str()), 0);
    ASSERT_EQ(plot_sheet_count(doc.d, -1), 7);
    for (int row : {6, 7}) {
        const PlotSheet& s = doc->plot_sheets[row];
        EXPECT_EQ(s.id, row);
        EXPECT_EQ(std::string(s.name), "p_" + std::to_string(row));
        EXPECT_EQ(s.width, 16800);
        ASSERT_EQ(s.viewport_count, 2);
        EXPECT_GT(s.viewports[1].id, 40);  // 3 clashed
        EXPECT_EQ(s.viewports[1].fixed_window, 0);
    }
    EXPECT_EQ(doc->plot_sheets[6].viewports[2].id, 40);
    // The two copies of id 3 get different new ids.
    EXPECT_NE(doc->plot_sheets[6].viewports[1].id, doc->plot_sheets[7].viewports[1].id);
    // A file that is no project appends nothing; one that is missing is refused.
    const std::string text = path("plain.txt");
    FILE* f = std::fopen(text.c_str(), "w");
    std::fputs("not a project", f);
    std::fclose(f);
    // A file without project content gives -1; so does a missing path; the album keeps its 7
    // sheets.
    EXPECT_EQ(plot_import_sheets_from_file(std::fopen(text.c_str(), "rb"), doc.d, 1), -1);
    EXPECT_EQ(plot_import_sheets_from_path(doc.d, path("none.kvo").c_str()), -1);
    EXPECT_EQ(plot_sheet_count(doc.d, -1), 7);
}

// ---- content operations -----------------------------------------------------------------

TEST(PlotContent, LinesAndTextBoxesMakeTheExtents) {
    Drawing2D c{};
    double x0, x1, y0, y1;
    // With no lines or texts the box comes back inverted, with x0 greater than x1.
    plot_content_extents(&c, &x0, &x1, &y0, &y1);
    EXPECT_GT(x0, x1);  // nothing: an inverted box
    plot_content_add_line(&c, 1, 2, 30, -4, 5);
    plot_content_add_line(&c, -3, 0, 0, 0, 6);
    ASSERT_EQ(c.segmentCount, 2);
    EXPECT_EQ(c.pointCount, 4);
    // The second line's points are numbered 3 and 4, after the first line's 1 and 2.
    EXPECT_EQ(c.segmentStart[2], 3);
    EXPECT_EQ(c.segmentEnd[2], 4);
    EXPECT_EQ(c.segmentPen[2], 6);
    plot_content_extents(&c, &x0, &x1, &y0, &y1);
    EXPECT_EQ(x0, -3);
    EXPECT_EQ(x1, 30);
    EXPECT_EQ(y0, -4);
    EXPECT_EQ(y1, 2);
    // A text of height 0 adds nothing; one with a height adds its box.
    hatch_pattern_add_item(&c, 1, 100, 100, "flat", 1, 10, 0, 0, 0, "Arial", 0, 0);
    plot_content_extents(&c, &x0, &x1, &y0, &y1);
    EXPECT_EQ(x1, 30);
    hatch_pattern_add_item(&c, 1, 100, 100, "tall", 1, 10, 5, 0, 0, "Arial", 0, 0);
    plot_content_extents(&c, &x0, &x1, &y0, &y1);
    EXPECT_GE(x1, 100);
    EXPECT_GE(y1, 100);
    double corners[4][2];
    // Item 3 does not exist, since only two texts were added, so -1 comes back.
    EXPECT_EQ(plot_content_text_box(&c, 3, corners), -1);
    plot_content_free(&c);
    // Freeing resets the counts to 0 and the pointers to null.
    EXPECT_EQ(c.segmentCount, 0);
    EXPECT_EQ(c.points, nullptr);
}

}  // namespace KV_FILE_ID

// The plot album: sheets and viewports as records of the Document. Defaults
// of every accessor out of range, kinds and their classes, sheet rectangles,
// pens and the current sheet, viewport deletion and copy, ids over sheets,
// coordinates and the view transform, and the memory each record owns
// (freed once, also after a deep copy and after a failed growth).
#include "plot/plot_sheets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "dimensions/dimension_display.h"
#include "drawing2d/hatch_tables.h"
#include "drawing2d/sections.h"
#include "model/attribute_columns.h"
#include "model/part_table.h"
#include "ogl2/camera_setup.h"
#include "ogl2/view_transform.h"
#include "tests/support/test_document.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Returns a malloc'd copy of text, terminator included, for fields that the plot records own and
// release, such as content_text and code_text.
char* heap_text(const char* text) {
    const std::size_t n = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(std::malloc(n));
    std::memcpy(copy, text, n);
    return copy;
}

// A Document with `sheets` sheets of `viewports` viewports each.
struct Album : TestDocument {
    // Each plot_create_sheet call is expected to return 1 and each plot_append_viewport the new
    // column k, so sheet i ends with viewports 1..viewports. These are EXPECTs, so a failure is
    // reported without stopping construction.
    explicit Album(int sheets = 1, int viewports = 0) {
        for (int i = 1; i <= sheets; ++i) {
            EXPECT_EQ(plot_create_sheet(d, "Sheet", 0), 1);
            for (int k = 1; k <= viewports; ++k) EXPECT_EQ(plot_append_viewport(d, i), k);
        }
    }
    // Raw access to a record by sheet row and viewport column, both counted from 1; slot 0 also
    // exists. There is no range check, unlike the plot_viewport_* accessors, so only existing
    // indices may be passed.
    PlotViewport& vp(int row, int col) { return d->plot_sheets[row].viewports[col]; }
};

// ---- defaults out of range ---------------------------------------------------------------

TEST(PlotViewportAccess, DefaultsOutOfRange) {
    Album a(2, 3);  // sheet 2 has viewports 1..3
    // Each case misses a viewport: rows -1, 0 and 3 are not sheets of this two-sheet album, and
    // columns 0, 4 and -1 lie outside sheet 2's viewports 1..3.
    struct Case {
        int row, col;
    } cases[] = {{-1, 1}, {0, 1}, {0, 0}, {3, 1}, {2, 0}, {2, 4}, {2, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " col " << c.col);
        const Document& doc = *a.d;
        double w[4];
        plot_viewport_window(doc, c.row, c.col, &w[0], &w[1], &w[2], &w[3]);
        EXPECT_EQ(std::vector<double>(w, w + 4), (std::vector<double>{0, 0, 1, 1}));
        double t[3], e[3];
        plot_viewport_target(doc, c.row, c.col, t);
        plot_viewport_eye(doc, c.row, c.col, e);
        // The default eye sits at the origin and the target one unit along +x.
        EXPECT_EQ(std::vector<double>(t, t + 3), (std::vector<double>{1, 0, 0}));
        EXPECT_EQ(std::vector<double>(e, e + 3), (std::vector<double>{0, 0, 0}));
        EXPECT_EQ(plot_viewport_scale(doc, c.row, c.col), 1.0);
        EXPECT_EQ(plot_viewport_perspective_param(doc, c.row, c.col), 1.0);
        EXPECT_EQ(plot_viewport_aspect(doc, c.row, c.col), 1.0);
        EXPECT_EQ(plot_viewport_text_layout_width(doc, c.row, c.col), 1.0);
        EXPECT_EQ(plot_viewport_kind(doc, c.row, c.col), 0);
        EXPECT_EQ(plot_viewport_id(doc, c.row, c.col), 0);
        // An unknown viewport's layer reads -1 from layer_visible, unlike the 0 or 1 a real layer
        // gives, and its character reads 0.
        EXPECT_EQ(plot_viewport_layer_visible(doc, c.row, c.col, 5), -1);
        EXPECT_EQ(plot_viewport_layer_char(doc, c.row, c.col, 5), 0);
        EXPECT_EQ(plot_viewport_hatching(doc, c.row, c.col), 0);
        EXPECT_EQ(plot_viewport_hatching_islands(doc, c.row, c.col), 0);
        EXPECT_EQ(plot_viewport_outline_valid(doc, c.row, c.col), 0);
        EXPECT_EQ(plot_viewport_scale_unit(doc, c.row, c.col), 1.0);
        // The layer string is indexed from 1, so element 0 is skipped; the default has 256 layers,
        // all '0'.
        EXPECT_EQ(std::string(plot_viewport_layer_string(doc, c.row, c.col) + 1),
                  std::string(256, '0'));
        const Drawing2D* content = plot_viewport_content(doc, c.row, c.col);
        // Every miss returns the same static empty Drawing2D, so a caller never receives null from
        // this getter.
        EXPECT_EQ(content, plot_viewport_content(doc, -5, -5)) << "the one static record";
        EXPECT_EQ(content->itemCount + content->pointCount + content->segmentCount, 0);
        EXPECT_EQ(plot_viewport_ptr(a.d, c.row, c.col), nullptr);
        EXPECT_EQ(plot_viewport_code_text(doc, c.row, c.col), nullptr);
        EXPECT_STREQ(plot_viewport_partslist_font(doc, c.row, c.col), "");
        double h, r;
        plot_viewport_text_height_ratio(doc, c.row, c.col, &h, &r);
        EXPECT_EQ(h, 1.0);
        EXPECT_EQ(r, 0.0);
        // String getters leave the caller's buffer as it was.
        char text[8] = "keep", font[8] = "keep";
        plot_viewport_text(doc, c.row, c.col, text, sizeof text);
        plot_viewport_text_font(doc, c.row, c.col, font, sizeof font);
        EXPECT_STREQ(text, "keep");
        EXPECT_STREQ(font, "keep");
        char* buffer = nullptr;
        // A miss returns -1 and leaves buffer null; on success the caller owns the copy and frees
        // it, as the next test does.
        EXPECT_EQ(plot_viewport_content_text(doc, c.row, c.col, &buffer), -1);
        EXPECT_EQ(buffer, nullptr);
        // Setters do nothing.
        plot_viewport_set_kind(a.d, c.row, c.col, 7);
        EXPECT_EQ(plot_viewport_change_flags(a.d, c.row, c.col, 4, 0), 0);
    }
    // Reading the three real viewports of sheet 2 shows that set_kind with column 0, 4 or -1 wrote
    // to none of them.
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(a.vp(2, k).kind, 0) << "no setter reached a viewport";
}

TEST(PlotViewportAccess, TextsAreCutAtWholeCharactersAndTerminated) {
    Album a(1, 1);
    std::strcpy(a.vp(1, 1).text, "a\xC3\xA9z");  // a, e-acute (two bytes), z
    char buffer[3] = {'x', 'x', 'x'};
    // Three bytes hold a, but é needs two more and leaves no byte for the terminator, so the copy
    // stops before é rather than splitting it.
    plot_viewport_text(*a.d, 1, 1, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "a") << "the two-byte character does not fit";
    char* text = nullptr;
    a.vp(1, 1).content_text = heap_text("sheet text");
    ASSERT_EQ(plot_viewport_content_text(*a.d, 1, 1, &text), 0);
    EXPECT_STREQ(text, "sheet text");
    std::free(text);

    const std::string forty(40, 'F');
    plot_viewport_set_partslist_font(a.d, 1, 1, forty.c_str());
    // A 40-byte name is kept as its first 31 bytes.
    EXPECT_EQ(std::string(plot_viewport_partslist_font(*a.d, 1, 1)), forty.substr(0, 31));
}

// ---- kinds and flags ---------------------------------------------------------------------

TEST(PlotViewportKinds, OldSheetDimensionKindsReadAsTheCurrentOne) {
    Album a(1, 1);
    // Each of these sheet dimension kinds is stored unchanged in the record, but the getter maps
    // all of them to -23.
    for (int stored : {-14, -19, -23}) {
        plot_viewport_set_kind(a.d, 1, 1, stored);
        EXPECT_EQ(a.vp(1, 1).kind, stored) << "stored as given";
        EXPECT_EQ(plot_viewport_kind(*a.d, 1, 1), -23) << stored;
    }
}

// Kind 6 reports a fixed window whatever is stored, and its setter writes 1 even when asked for 0.
// Kind 1 stores 0 as asked, and stores a non-zero request such as 5 as 1.
TEST(PlotViewportKinds, PerspectiveAlwaysHasAFixedWindow) {
    Album a(1, 1);
    a.vp(1, 1).kind = 6;
    a.vp(1, 1).fixed_window = 0;
    EXPECT_EQ(plot_viewport_fixed_window(*a.d, 1, 1), 1);
    plot_viewport_set_fixed_window(a.d, 1, 1, 0);
    EXPECT_EQ(a.vp(1, 1).fixed_window, 1);
    a.vp(1, 1).kind = 1;
    plot_viewport_set_fixed_window(a.d, 1, 1, 0);
    EXPECT_EQ(plot_viewport_fixed_window(*a.d, 1, 1), 0);
    plot_viewport_set_fixed_window(a.d, 1, 1, 5);
    EXPECT_EQ(a.vp(1, 1).fixed_window, 1);
}

TEST(PlotViewportKinds, ASectionViewIsNotMadeSolidAlone) {
    // plot_viewport_change_flags(doc, row, col, set, clear) returns the flags from before the
    // call. With flags 4 on kind -4, asking for bit 64 alone changes nothing, but asking for 68
    // sets both bits; setting 128 and clearing 64 then turns 68 into 132.
    Album a(1, 1);
    a.vp(1, 1).kind = -4;
    a.vp(1, 1).flags = 4;
    EXPECT_EQ(plot_viewport_change_flags(a.d, 1, 1, 64, 0), 4);
    EXPECT_EQ(a.vp(1, 1).flags, 4);
    EXPECT_EQ(plot_viewport_change_flags(a.d, 1, 1, 68, 0), 4);
    EXPECT_EQ(a.vp(1, 1).flags, 68);
    EXPECT_EQ(plot_viewport_change_flags(a.d, 1, 1, 128, 64), 68);
    EXPECT_EQ(a.vp(1, 1).flags, 128 | 4);
    // Another kind takes solid alone.
    a.vp(1, 1).kind = 1;
    // Kind 1 takes bit 64 alone, and both is_solid and hidden_edges then read 1.
    plot_viewport_change_flags(a.d, 1, 1, 64, 0);
    EXPECT_EQ(plot_viewport_is_solid(*a.d, 1, 1), 1);
    EXPECT_EQ(plot_viewport_hidden_edges(*a.d, 1, 1), 1);
}

TEST(PlotViewportKinds, ClassesOverEveryKind) {
    const std::set<int> model = {1, 2, 3, 5, 6, 11, 12, 13};
    const std::set<int> two_d = {-24, -22, -21, -20, -18, -17, -16, -15, -13, -12, -11, -6, -5};
    const std::set<int> not_view = {-28, -27, -26, -25, -23, -19, -14, -10, -2, -1};
    Album a(1, 1);
    for (int kind = -29; kind <= 14; ++kind) {
        a.vp(1, 1).kind = kind;
        // A kind in neither two_d nor not_view counts as a view, 0 included; -25 is not a view,
        // but it is the one kind that is_view_or_table adds.
        const int view = two_d.count(kind) || not_view.count(kind) ? 0 : 1;
        EXPECT_EQ(plot_viewport_is_model_view(*a.d, 1, 1), model.count(kind) ? 1 : 0) << kind;
        EXPECT_EQ(plot_viewport_is_2d(*a.d, 1, 1), two_d.count(kind) ? 1 : 0) << kind;
        EXPECT_EQ(plot_viewport_is_view(*a.d, 1, 1), view) << kind;
        EXPECT_EQ(plot_viewport_is_view_or_table(*a.d, 1, 1), view || kind == -25 ? 1 : 0) << kind;
    }
}

TEST(PlotViewportKinds, ASectionViewReportsTheAxisOfItsSection) {
    Album a(1, 1);
    const int s = section_add(a.d, 0);
    ASSERT_EQ(s, 1);
    // section_add's return value is used as the index into a->sections.
    a->sections[s].number = 12;
    a->sections[s].projectionPlane = 2;
    a.vp(1, 1).kind = -4;
    std::strcpy(a.vp(1, 1).text, "12.9");
    // The text 12.9 leads to the section numbered 12, whose projectionPlane, 2, is returned. The
    // text 7 matches no section and gives 0, and model kind 12 returns itself.
    EXPECT_EQ(plot_viewport_view_kind(*a.d, 1, 1), 2);
    std::strcpy(a.vp(1, 1).text, "7");
    EXPECT_EQ(plot_viewport_view_kind(*a.d, 1, 1), 0);
    a.vp(1, 1).kind = 12;
    EXPECT_EQ(plot_viewport_view_kind(*a.d, 1, 1), 12);
}

TEST(PlotViewportKinds, AnObjectViewNamesItsPartInItsFirstText) {
    Album a(1, 1);
    PlotViewport& v = a.vp(1, 1);
    v.kind = -24;
    ASSERT_EQ(hatch_pattern_add_item(&v.content, 1, 0, 0, "1234abc", 12, 0, 3, 0, 0, "Arial", 0, 0),
              1);
    ASSERT_EQ(hatch_pattern_add_item(&v.content, 1, 0, 0, "99999999999", 12, 0, 3, 0, 0, "", 0, 0),
              2);
    // The object number comes from the leading digits of the first content item's text, so 1234abc
    // gives 1234. Eleven nines exceed 32 bits and give 0, as does item 3, which does not exist.
    EXPECT_EQ(plot_viewport_object_number(*a.d, 1, 1), 1234u);
    EXPECT_EQ(plot_viewport_content_number(*a.d, 1, 1, 2), 0u) << "beyond 32 bits";
    EXPECT_EQ(plot_viewport_content_number(*a.d, 1, 1, 3), 0u);
    // No part 1234 exists in the part table, so the position number is empty.
    EXPECT_STREQ(plot_viewport_object_position_number(*a.d, 1, 1), "") << "no such part";
    v.kind = -5;
    EXPECT_EQ(plot_viewport_object_number(*a.d, 1, 1), 0u);
}

// ---- sheets ---------------------------------------------------------------------------------

TEST(PlotSheets, RectanglesOfTheSheet) {
    Album a(1);
    // The printable rectangle is the sheet less the offsets, 200..16600 x 200..11680. The frame
    // lies a further 400 inside, 600..16200 x 600..11280, which is 15600 x 10680. The vectors hold
    // x0, x1, y0, y1.
    plot_sheet_set_size(a.d, 1, 16800, 11880);
    plot_sheet_set_offsets(a.d, 1, 200, 200, 200, 200);
    plot_sheet_set_frame_margins(a.d, 1, 400, 400, 400, 400);
    auto rect = [&](auto get) {
        double r[4];
        get(*a.d, 1, &r[0], &r[1], &r[2], &r[3]);
        return std::vector<double>(r, r + 4);
    };
    const std::vector<double> printable{200, 16600, 200, 11680}, frame{600, 16200, 600, 11280};
    EXPECT_EQ(rect(plot_sheet_printable_rect), printable);
    EXPECT_EQ(rect(plot_sheet_frame_rect), frame);
    double w, h;
    plot_sheet_frame_size(*a.d, 1, &w, &h);
    EXPECT_EQ(w, 15600);
    EXPECT_EQ(h, 10680);
    // Only frame mode 1 draws inside the frame; modes 0 and 2 use the printable rectangle.
    for (int mode : {0, 1, 2}) {
        plot_sheet_set_frame_mode(a.d, 1, mode);
        EXPECT_EQ(rect(plot_sheet_drawing_rect), mode == 1 ? frame : printable) << mode;
    }
}

TEST(PlotSheets, PensOutOfRangeAreThoseOfPenOne) {
    Album a(1);
    plot_sheet_set_pen_colour(a.d, 1, 1, 0.1, 0.2, 0.3);
    plot_sheet_set_pen_width(a.d, 1, 1, 0.7);
    plot_sheet_set_pen_colour(a.d, 1, 5, 0.9, 0.9, 0.9);
    // Pens 0 and 21 are out of range and read pen 1's colour and width; pen 1 itself is the
    // control case.
    for (int pen : {0, 21, 1}) {
        double r, g, b;
        plot_sheet_pen_colour(*a.d, 1, pen, &r, &g, &b);
        EXPECT_EQ(std::vector<double>({r, g, b}), (std::vector<double>{0.1, 0.2, 0.3})) << pen;
        EXPECT_EQ(plot_sheet_pen_width(*a.d, 1, pen), 0.7) << pen;
    }
    // A sheet without pens, and rows out of range: mid grey.
    ASSERT_EQ(plot_grow_sheet_table(a.d), 2);
    for (int row : {2, 3, -1}) {
        double r, g, b;
        plot_sheet_pen_colour(*a.d, row, 1, &r, &g, &b);
        EXPECT_EQ(std::vector<double>({r, g, b}), (std::vector<double>{0.5, 0.5, 0.5})) << row;
    }
    // The shown sheet's colours become the Document's plot pens.
    plot_sheet_pens_to_document(a.d, 1);
    // Pen 5's red of 0.9 on sheet 1 shows that the sheet's colours were copied into a->pens.print.
    EXPECT_EQ(a->pens.print[5][0], 0.9);
}

TEST(PlotSheets, GettersOutOfRangeReadAClearedSheet) {
    Album a(1);
    plot_sheet_set_text_line_pen(a.d, 1, 4);
    plot_sheet_set_name(a.d, 1, "Plan");
    // Rows -1 and 2 read a cleared sheet: id 0, text line pen 1, an empty name and a 0 x 0 size,
    // and the getter overwrites the 5s in w and h.
    for (int row : {-1, 2}) {
        EXPECT_EQ(plot_sheet_id(*a.d, row), 0) << row;
        EXPECT_EQ(plot_sheet_text_line_pen(*a.d, row), 1) << row;
        EXPECT_STREQ(plot_sheet_name_ptr(*a.d, row), "") << row;
        double w = 5, h = 5;
        plot_sheet_size(*a.d, row, &w, &h);
        EXPECT_EQ(w + h, 0.0) << row;
    }
    EXPECT_EQ(plot_sheet_text_line_pen(*a.d, 1), 4);
    plot_sheet_set_text_line_pen(a.d, 1, 0);
    EXPECT_EQ(plot_sheet_text_line_pen(*a.d, 1), 1) << "below 1 reads 1";
    EXPECT_STREQ(plot_sheet_name_ptr(*a.d, 1), "Plan");
    // Row 0 is no sheet for the setters, but has a frame selection.
    plot_sheet_set_name(a.d, 0, "zero");
    EXPECT_STREQ(plot_sheet_name_ptr(*a.d, 0), "");
    plot_viewport_set_selection(a.d, 0, -1, 3);
    EXPECT_EQ(plot_viewport_selection(*a.d, 0, -1), 3);
    plot_sheet_set_viewports_as_bitmap(a.d, 1, 2);
    // After a request for 2, the bitmap setting reads 0.
    EXPECT_EQ(plot_sheet_viewports_as_bitmap(*a.d, 1), 0);
}

TEST(PlotSheets, NamesAndDatesKeepWholeCharacters) {
    Album a(1);
    std::string long_name;
    // 200 two-byte characters make 400 bytes. The name keeps 127 of them, 254 bytes, since a 255th
    // byte would be half a character; the ASCII date is cut at 127 bytes.
    for (int i = 0; i < 200; ++i) long_name += "\xC3\xA9";  // 400 bytes
    plot_sheet_set_name(a.d, 1, long_name.c_str());
    EXPECT_EQ(std::strlen(plot_sheet_name_ptr(*a.d, 1)), 254u) << "255 would split a character";
    plot_sheet_set_date_text(a.d, 1, std::string(300, '1').c_str());
    EXPECT_EQ(std::strlen(a->plot_sheets[1].date_text), 127u);
}

TEST(PlotSheets, PrinterBlocksAreTakenByTheirOwnSize) {
    Album a(1);
    unsigned char block[80] = {};
    block[36] = 50;  // dmSize
    block[38] = 10;  // dmDriverExtra
    block[0] = 'D';
    // dmSize 50 plus dmDriverExtra 10 make a 60-byte block. A length under 40 cannot hold those
    // fields and 59 is shorter than the block, so both calls return -1 and leave the sheet
    // unchanged; from 80 bytes only 60 are copied.
    EXPECT_EQ(plot_sheet_set_printer(a.d, 1, "Lab", block, 30), -1) << "shorter than 40 bytes";
    EXPECT_EQ(plot_sheet_set_printer(a.d, 1, "Lab", block, 59), -1) << "shorter than it says";
    EXPECT_EQ(plot_sheet_devmode_size(*a.d, 1), 0);
    EXPECT_STREQ(plot_sheet_printer_name(*a.d, 1), "") << "a refused block changes nothing";
    EXPECT_EQ(plot_sheet_set_printer(a.d, 1, "Lab", block, 80), 0);
    EXPECT_EQ(plot_sheet_devmode_size(*a.d, 1), 60);
    EXPECT_EQ(plot_sheet_devmode(*a.d, 1)[0], 'D');
    EXPECT_STREQ(plot_sheet_printer_name(*a.d, 1), "Lab");
    block[0] = 'E';
    // A second block replaces the stored copy, while a null block with length 0 keeps the 60
    // stored bytes.
    EXPECT_EQ(plot_sheet_set_printer(a.d, 1, "Lab 2", block, 60), 0);  // the old copy freed
    EXPECT_EQ(plot_sheet_devmode(*a.d, 1)[0], 'E');
    EXPECT_EQ(plot_sheet_set_printer(a.d, 1, "Lab 3", nullptr, 0), 0);
    EXPECT_EQ(plot_sheet_devmode_size(*a.d, 1), 60) << "no block: the copy stays";
}

TEST(PlotSheets, CountZeroResetsTheHighestSheetId) {
    TestDocument doc;
    plot_set_max_sheet_id(doc.d, 7);
    // With no sheets, a count of 0 returns 0 and resets the highest sheet id from 7 to 0. With 3
    // sheets, a count of 3 keeps the id at 9, and -1 only returns the count.
    EXPECT_EQ(plot_sheet_count(doc.d, 0), 0);
    EXPECT_EQ(plot_highest_sheet_id(*doc), 0);
    Album a(3);
    EXPECT_EQ(plot_highest_sheet_id(*a.d), 3);
    plot_set_max_sheet_id(a.d, 9);
    EXPECT_EQ(plot_sheet_count(a.d, 3), 3);
    EXPECT_EQ(plot_highest_sheet_id(*a.d), 9);
    EXPECT_EQ(plot_sheet_count(a.d, -1), 3);
}

TEST(PlotSheets, CurrentSheet) {
    TestDocument none;
    none->plot_current_sheet_id = 4;
    // With no sheets, any stored id gives 0, whether the call reads with 0 or sets with 1.
    EXPECT_EQ(plot_current_sheet(none.d, 0), 0);
    EXPECT_EQ(plot_current_sheet(none.d, 1), 0);

    Album a(3);  // each new sheet became current
    EXPECT_EQ(plot_current_sheet(a.d, 0), 3);
    a->plot_current_sheet_id = 999;  // its sheet was deleted
    // An id that matches no sheet falls back to row 1 on read. Setting 2 returns the row current
    // before the change, 1, and later reads give 2.
    EXPECT_EQ(plot_current_sheet(a.d, 0), 1);
    EXPECT_EQ(plot_current_sheet(a.d, 2), 1) << "the index before the change";
    EXPECT_EQ(plot_current_sheet(a.d, 0), 2);
    // Rows -1 and 4 lie outside the three sheets and leave sheet 2 current.
    for (int outside : {-1, 4})
        EXPECT_EQ(plot_current_sheet(a.d, outside), 2) << outside << " changes nothing";
    EXPECT_EQ(plot_sheet_index_by_id(*a.d, plot_sheet_id(*a.d, 3)), 3);
    EXPECT_EQ(plot_sheet_index_by_id(*a.d, 999), 0);
    // The 5 is stored and returned; -1 returns the stored 5 unchanged.
    EXPECT_EQ(plot_clicked_viewport(a.d, 5), 5);
    EXPECT_EQ(plot_clicked_viewport(a.d, -1), 5);
}

// ---- viewports ------------------------------------------------------------------------------

TEST(PlotViewports, DeletingTheOnlyViewportLeavesAClearedSlot) {
    Album a(1, 1);
    a.vp(1, 1).content_text = heap_text("gone");
    // Deleting the only viewport frees its content_text and layer string and zeroes the slot,
    // while slot 0 is left as it was.
    plot_delete_viewport(a.d, 1, 1);
    EXPECT_EQ(plot_viewport_count(*a.d, 1), 0);
    const PlotViewport& slot = a->plot_sheets[1].viewports[1];
    EXPECT_EQ(slot.id, 0);
    EXPECT_EQ(slot.layers, nullptr);
    EXPECT_EQ(slot.content_text, nullptr);
    EXPECT_NE(a->plot_sheets[1].viewports[0].layers, nullptr) << "slot 0 stays";
}

TEST(PlotViewports, DeletingMovesTheFollowingDownWithTheirIds) {
    Album a(1, 4);
    const int ids[5] = {0, a.vp(1, 1).id, a.vp(1, 2).id, a.vp(1, 3).id, a.vp(1, 4).id};
    a.vp(1, 4).code_text = heap_text("moved");
    // Deleting column 2 moves columns 3 and 4 down to 2 and 3 with their ids and owned pointers.
    // code_text is moved, not freed, and the old slot 4 is cleared so no two slots hold the same
    // pointer.
    plot_delete_viewport(a.d, 1, 2);
    ASSERT_EQ(plot_viewport_count(*a.d, 1), 3);
    EXPECT_EQ(plot_viewport_id(*a.d, 1, 1), ids[1]);
    EXPECT_EQ(plot_viewport_id(*a.d, 1, 2), ids[3]);
    EXPECT_EQ(plot_viewport_id(*a.d, 1, 3), ids[4]);
    EXPECT_STREQ(plot_viewport_code_text(*a.d, 1, 3), "moved");
    EXPECT_EQ(a->plot_sheets[1].viewports[4].code_text, nullptr) << "the old last slot cleared";
    // The deleted viewport's id is no longer found and gives 0. Column 4 is beyond the count of 3,
    // so the second delete does nothing.
    EXPECT_EQ(plot_viewport_index_by_id(*a.d, 1, ids[4]), 3);
    EXPECT_EQ(plot_viewport_index_by_id(*a.d, 1, ids[2]), 0);
    plot_delete_viewport(a.d, 1, 4);  // out of range: nothing
    EXPECT_EQ(plot_viewport_count(*a.d, 1), 3);
}

TEST(PlotViewports, CopyKeepsTheTargetsIdentityAndOutline) {
    Album a(1, 2);
    PlotViewport& source = a.vp(1, 1);
    PlotViewport& target = a.vp(1, 2);
    source.kind = -5;
    source.aux_id = 71;
    source.scale = 20;
    std::strcpy(source.text, "section");
    source.layers[9] = '0';
    source.outline[2][1] = 555;
    ASSERT_EQ(
        hatch_pattern_add_item(&source.content, 2, 1, 2, "Title", 12, 30, 5, 0, 0, "Arial", 1, 0),
        1);
    ASSERT_EQ(plot_viewport_alloc_dimension(&source), 0);
    source.dimension->decimals = 3;
    source.dimension_cache->valid = 1;
    source.dim_ref_a = 4;
    array_int_append(17, &source.object_list);
    target.aux_id = 72;
    target.outline_valid = 1;
    target.outline[2][1] = 777;
    target.content_text = heap_text("kept");
    const int target_id = target.id;

    // The target keeps its id, aux_id and outline, and its content_text when the source has none.
    // Kind, scale, text and layers are copied, the dimension and content items get new allocations
    // with their own texts, and the dimension cache is left invalid.
    plot_viewport_copy(&target, &source);
    EXPECT_EQ(target.id, target_id);
    EXPECT_EQ(target.aux_id, 72);
    EXPECT_EQ(target.outline_valid, 1);
    EXPECT_EQ(target.outline[2][1], 777);
    EXPECT_STREQ(target.content_text, "kept") << "a source without text keeps the target's";
    EXPECT_EQ(target.kind, -5);
    EXPECT_EQ(target.scale, 20);
    EXPECT_STREQ(target.text, "section");
    EXPECT_EQ(target.layers[9], '0');
    ASSERT_NE(target.dimension, nullptr);
    EXPECT_NE(target.dimension, source.dimension);
    EXPECT_EQ(target.dimension->decimals, 3);
    EXPECT_EQ(target.dimension_cache->valid, 0) << "rebuilt on demand";
    EXPECT_EQ(target.dim_ref_a, 4);
    ASSERT_EQ(target.content.itemCount, 1);
    EXPECT_NE(target.content.items, source.content.items);
    EXPECT_STREQ(target.content.items[1].text, "Title");
    EXPECT_NE(target.content.items[1].text, source.content.items[1].text);
    ASSERT_EQ(target.object_list.count, 1);
    EXPECT_EQ(target.object_list.items[1], 17);

    // Once the source has a content_text, it replaces the target's.
    source.content_text = heap_text("new text");
    plot_viewport_copy(&target, &source);
    EXPECT_STREQ(target.content_text, "new text");
}

TEST(PlotViewports, IdsAreUniqueOverAllSheets) {
    Album a(3, 2);
    std::set<int> ids;
    for (int row = 1; row <= 3; ++row)
        for (int col = 1; col <= 2; ++col) ids.insert(plot_viewport_id(*a.d, row, col));
    EXPECT_EQ(ids.size(), 6u);
    // ids is ordered, so its last element is the highest id. With the stored maximum set to 0, the
    // recount restores it from the viewports, and the next id is one above it.
    const int highest = *ids.rbegin();
    plot_set_max_viewport_id(a.d, 0);
    EXPECT_EQ(plot_recount_viewport_ids(a.d), highest);
    EXPECT_EQ(plot_next_viewport_id(a.d), highest + 1);
    plot_set_max_sheet_id(a.d, 0);
    EXPECT_EQ(plot_recount_sheet_ids(a.d), 3);
    TestDocument empty;
    // Without sheets the recount gives 0, replacing the stored 4.
    plot_set_max_viewport_id(empty.d, 4);
    EXPECT_EQ(plot_recount_viewport_ids(empty.d), 0);
}

TEST(PlotViewports, NewViewportsTakeTheSheetTextSettings) {
    TestDocument doc;
    // This font name is longer than 31 bytes, and the new viewport keeps only its first 31.
    std::strcpy(doc->settings.PlotBlatt_Schrift, "A font name longer than thirty-one bytes");
    doc->settings.PlotBlattFontHoehe = 3.5;
    doc->settings.PlotBlattStift = 6;
    doc->settings.PlotBlattItalic = 1;
    doc->drawing_scale = 25;
    ASSERT_EQ(plot_create_sheet(doc.d, "", 0), 1);
    ASSERT_EQ(plot_append_viewport(doc.d, 1), 1);
    const PlotViewport& v = doc->plot_sheets[1].viewports[1];
    // The new viewport takes the document's drawing_scale and the sheet text font, height, pen and
    // italic settings, with every layer '1'. Slot 0 keeps scale 1 and fixed_window 0.
    EXPECT_EQ(v.scale, 25);
    EXPECT_EQ(v.fixed_window, 1);
    EXPECT_EQ(v.scale_y, 1.0);
    EXPECT_EQ(v.text_align, 3);
    EXPECT_EQ(std::strlen(v.text_font), 31u);
    EXPECT_EQ(v.text_height, 3.5);
    EXPECT_EQ(v.text_pen, 6);
    EXPECT_EQ(v.text_italic, 1);
    EXPECT_EQ(std::string(v.layers + 1), std::string(256, '1'));
    const PlotViewport& slot0 = doc->plot_sheets[1].viewports[0];
    EXPECT_EQ(slot0.scale, 1.0);
    EXPECT_EQ(slot0.fixed_window, 0);
    // Row 0 and a row past the last sheet both return -1.
    EXPECT_EQ(plot_append_viewport(doc.d, 0), -1) << "slot 0 is no sheet";
    EXPECT_EQ(plot_append_viewport(doc.d, 2), -1);
}

// ---- coordinates ------------------------------------------------------------------------------

TEST(PlotCoordinates, FactorAndTheMapsBothWays) {
    Album a(1, 1);
    PlotViewport& v = a.vp(1, 1);
    v.scale = 50;  // a Document in millimetres
    v.origin_x = 1000;
    v.origin_y = -300;
    // The factor is 40 / 50 = 0.8: forty sheet units per millimetre over the scale 50. To the
    // sheet, 1000 + 0.8 * 250 = 1200 and -300 + 200 = -100; mirrored, 1000 - 200 = 800. 2.5 mm is
    // 100 units, giving 1100, and plot_scale_from_factor turns 0.8 back into 50.
    EXPECT_DOUBLE_EQ(plot_viewport_factor(*a.d, 1, 1), 0.8);
    EXPECT_DOUBLE_EQ(plot_viewport_to_sheet_x(*a.d, 1, 1, 250), 1200);
    EXPECT_DOUBLE_EQ(plot_viewport_to_sheet_y(*a.d, 1, 1, 250), -100);
    EXPECT_DOUBLE_EQ(plot_viewport_to_sheet_x_mirrored(*a.d, 1, 1, 250), 800);
    EXPECT_DOUBLE_EQ(plot_viewport_from_sheet_x(*a.d, 1, 1, 1200), 250);
    EXPECT_DOUBLE_EQ(plot_viewport_from_sheet_y(*a.d, 1, 1, -100), 250);
    EXPECT_DOUBLE_EQ(plot_viewport_offset_x_mm(*a.d, 1, 1, 2.5), 1100);
    EXPECT_DOUBLE_EQ(plot_scale_from_factor(0.8, 0.001), 50);
    // At scale 1e12 the factor is about 4e-11, within the tolerance of 0, so from_sheet returns
    // its argument instead of dividing.
    v.scale = 1e12;  // a factor within the tolerance of 0
    EXPECT_EQ(plot_viewport_from_sheet_x(*a.d, 1, 1, 1200), 1200);
    EXPECT_EQ(plot_viewport_from_sheet_y(*a.d, 1, 1, 7), 7);
}

TEST(PlotCoordinates, ReversedKindsBecomeNegativeViewTypes) {
    // Kinds 11, 12 and 13 become -1, -2 and -3; every other kind listed is kept.
    const int cases[][2] = {{11, -1}, {12, -2}, {13, -3}, {1, 1}, {6, 6}, {10, 10}, {-4, -4}};
    for (const auto& c : cases) {
        int kind = c[0];
        plot_kind_to_view_type(&kind);
        EXPECT_EQ(kind, c[1]) << c[0];
    }
}

TEST(PlotCoordinates, ViewTransformWindowTakesTheLargerBoundPerSide) {
    Album a(1, 1);
    plot_sheet_set_size(a.d, 1, 16800, 11880);
    plot_sheet_set_offsets(a.d, 1, 200, 200, 200, 200);
    plot_sheet_set_frame_margins(a.d, 1, 400, 400, 400, 400);
    plot_sheet_set_frame_mode(a.d, 1, 1);  // drawing rectangle 600..16200 x 600..11280
    PlotViewport& v = a.vp(1, 1);
    v.scale = 50;
    v.origin_x = 1000;
    v.origin_y = 2000;
    plot_viewport_set_window(a.d, 1, 1, -100, -2000, 25000, 5000);
    // In model units the drawing rectangle is -500..19000 x -1750..11600.
    struct Case {
        int fixed;
        double x0, y0, x1, y1;
    } cases[] = {{1, -100, -1750, 25000, 11600}, {0, -500, -1750, 19000, 11600}};
    // (sheet - origin) / 0.8 gives the model bounds, e.g. (600 - 1000) / 0.8 = -500. With a fixed
    // window, each side takes the larger of the set window and the drawing rectangle: -100 over
    // -500, -1750 over -2000, 25000 over 19000, 11600 over 5000. Without one, the drawing
    // rectangle is used as it is.
    for (const Case& c : cases) {
        v.fixed_window = static_cast<std::uint8_t>(c.fixed);
        ViewCamera camera;
        ViewTransform vt = ogl2_view_transform_default();
        // Kind 12 yields camera type -2, the mapping that plot_kind_to_view_type makes.
        plot_viewport_view_transform(a.d, &camera, &vt, 12, 1, 1);
        EXPECT_EQ(camera.type, -2);
        EXPECT_TRUE(camera.flags & kCameraExactWindow);
        EXPECT_DOUBLE_EQ(vt.x0, c.x0) << c.fixed;
        EXPECT_DOUBLE_EQ(vt.y0, c.y0) << c.fixed;
        EXPECT_DOUBLE_EQ(vt.x1, c.x1) << c.fixed;
        EXPECT_DOUBLE_EQ(vt.y1, c.y1) << c.fixed;
        EXPECT_EQ(vt.kind, kViewOrthographic);
    }
}

TEST(PlotCoordinates, PerspectiveViewportsTakeTheirOwnCamera) {
    Album a(1, 1);
    PlotViewport& v = a.vp(1, 1);
    v.kind = 6;
    v.scale = 1;
    plot_viewport_set_window(a.d, 1, 1, -1, -1, 1, 1);
    const double eye[3] = {5, -8, 3}, target[3] = {0, 0, 1};
    plot_viewport_set_eye(a.d, 1, 1, eye);
    plot_viewport_set_target(a.d, 1, 1, target);
    plot_viewport_set_perspective_param(a.d, 1, 1, 0.25);
    double block[9];
    // The block holds eye, then target, then three values, the middle of which is the perspective
    // parameter 0.25.
    plot_viewport_perspective_camera(*a.d, 1, 1, block);
    EXPECT_EQ(std::vector<double>(block, block + 9),
              (std::vector<double>{5, -8, 3, 0, 0, 1, 1.0, 0.25, 1.0}));
    ViewCamera camera;
    ViewTransform vt = ogl2_view_transform_default();
    // Kind 6 gets a perspective camera with its own eye and the parameter as near_limit, and its
    // window is flagged as given and exact.
    plot_viewport_view_transform(a.d, &camera, &vt, 6, 1, 1);
    EXPECT_EQ(camera.type, 6);
    EXPECT_EQ(camera.flags & (kCameraWindowGiven | kCameraExactWindow),
              kCameraWindowGiven | kCameraExactWindow);
    EXPECT_EQ(camera.eye.x, 5);
    EXPECT_EQ(camera.near_limit, 0.25);
    EXPECT_EQ(vt.kind, kViewPerspective);
}

// ---- memory -------------------------------------------------------------------------------

// Gives viewport (row, col) one of everything a viewport can own.
void fill_viewport(Document* doc, int row, int col, int kind) {
    // Fills two points, one segment, one file name, one item, a content text, a dimension, a code
    // text and one object, so each owned field is non-null; the caller chooses the kind.
    PlotViewport* v = plot_viewport_ptr(doc, row, col);
    v->kind = kind;
    ASSERT_EQ(hatch_pattern_alloc(2, 1, 1, 0, &v->content), 0);
    v->content.pointCount = 2;
    v->content.points[2][0] = 10;
    v->content.segmentCount = 1;
    v->content.segmentStart[1] = 1;
    v->content.segmentEnd[1] = 2;
    v->content.fileCount = 1;
    std::strcpy(v->content.fileNames[1], "logo.png");
    ASSERT_EQ(hatch_pattern_add_item(&v->content, 1, 0, 0, "Item", 12, 10, 3, 0, 0, "Arial", 0, 0),
              1);
    v->content_text = heap_text("A sheet text");
    ASSERT_EQ(plot_viewport_alloc_dimension(v), 0);
    v->code_text = heap_text("https://example.org/label");
    array_int_append(3, &v->object_list);
}

Album* owning_album() {
    auto* a = new Album(3, 2);
    // dmSize 48 plus dmDriverExtra 16 make 64 bytes, so every sheet copies the whole block.
    unsigned char block[64] = {};
    block[36] = 48;
    block[38] = 16;
    for (int row = 1; row <= 3; ++row) {
        EXPECT_EQ(plot_sheet_set_printer(a->d, row, "Printer", block, sizeof block), 0);
        fill_viewport(a->d, row, 1, -5);
        fill_viewport(a->d, row, 2, -27);
    }
    return a;
}

TEST(PlotMemory, AnAlbumThatOwnsEverythingIsFreedByTheDocument) {
    Album* a = owning_album();
    // doc_clear has to free every plot allocation and leave a null table with zero count and id
    // maximum; that is what lets the Album destructor clear the document again.
    doc_clear(a->d);
    EXPECT_EQ(a->d->plot_sheets, nullptr);
    EXPECT_EQ(a->d->plot_sheet_count, 0);
    EXPECT_EQ(a->d->plot_viewport_id_max, 0);
    delete a;  // clears once more: nothing left to free twice
}

TEST(PlotMemory, AppendedSheetsAreDeepCopiesKeepingViewportIdsThatDoNotClash) {
    Album* source = owning_album();
    source->vp(2, 2).kind = -8;  // a label view: content, though not 2D content
    Album target(1, 1);
    // Target ids up to highest are already used, so a source viewport with such an id must get a
    // new one above every source id, while higher source ids are kept.
    const int highest = plot_recount_viewport_ids(target.d);
    int source_highest = 0;
    for (int row = 1; row <= 3; ++row)
        for (int col = 1; col <= 2; ++col)
            source_highest = std::max(source_highest, source->vp(row, col).id);
    // Appends all 3 source sheets after the target's one, so source row r becomes target row r +
    // 1.
    plot_append_sheets(target.d, 3, *source->d);
    ASSERT_EQ(target->plot_sheet_count, 4);
    for (int row = 1; row <= 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(plot_sheet_id(*target.d, row + 1), row + 1);  // new sheets, new ids
        ASSERT_EQ(plot_viewport_count(*target.d, row + 1), 2);
        EXPECT_EQ(plot_sheet_devmode_size(*target.d, row + 1), 64);
        // Each appended sheet has its own 64-byte printer block and does not share the source's.
        EXPECT_NE(plot_sheet_devmode(*target.d, row + 1), plot_sheet_devmode(*source->d, row));
        for (int col = 1; col <= 2; ++col) {
            const PlotViewport& s = source->vp(row, col);
            const PlotViewport& t = target.vp(row + 1, col);
            // An id the target album already used is replaced by a new one.
            if (s.id > highest)
                EXPECT_EQ(t.id, s.id);
            else
                EXPECT_GT(t.id, source_highest);
            EXPECT_EQ(t.kind, s.kind);
            EXPECT_STREQ(t.content_text, s.content_text);
            EXPECT_NE(t.content_text, s.content_text);
            ASSERT_EQ(t.content.itemCount, 1);
            EXPECT_NE(t.content.items, s.content.items);
            EXPECT_STREQ(t.content.fileNames[1], "logo.png");
            EXPECT_STREQ(t.code_text, s.code_text);
            EXPECT_NE(t.dimension, s.dimension);
        }
    }
    // Both albums are freed on their own: nothing is shared, nothing leaks.
    delete source;
}

TEST(PlotMemory, AFailedGrowthLeavesTheTablesAsTheyWere) {
    struct Case {
        const char* what;
        int fail_at;  // which allocation fails
    } cases[] = {{"the sheet array", 1}, {"slot 0's viewport", 2}, {"slot 0's layers", 3}};
    for (const Case& c : cases) {
        TestDocument doc;
        // The n-th allocation from here fails. On an empty document, each of the three allocations
        // of a growth is made to fail in turn, and none leaves a table behind.
        plot_fail_allocation_after(c.fail_at);
        EXPECT_EQ(plot_grow_sheet_table(doc.d), -1) << c.what;
        EXPECT_EQ(doc->plot_sheets, nullptr) << c.what;
        EXPECT_EQ(doc->plot_sheet_count, 0) << c.what;
    }
    Album a(2, 1);
    PlotSheet* sheets = a->plot_sheets;
    const int next_id = a->plot_viewport_id_max;
    // A failed growth of the two-sheet album keeps the old array pointer and the count.
    plot_fail_allocation_after(1);
    EXPECT_EQ(plot_grow_sheet_table(a.d), -1);
    EXPECT_EQ(a->plot_sheets, sheets);
    EXPECT_EQ(a->plot_sheet_count, 2);
    // A failed append leaves the count at 1 and does not use up a viewport id.
    for (int fail_at : {1, 2}) {  // the viewport array, the new layer string
        plot_fail_allocation_after(fail_at);
        EXPECT_EQ(plot_append_viewport(a.d, 2), -1) << fail_at;
        EXPECT_EQ(plot_viewport_count(*a.d, 2), 1) << fail_at;
        EXPECT_EQ(a->plot_viewport_id_max, next_id) << fail_at;
    }
    plot_fail_allocation_after(1);
    // A failed dimension allocation leaves both dimension and its cache null, never one without
    // the other.
    EXPECT_EQ(plot_viewport_alloc_dimension(&a.vp(1, 1)), -1);
    EXPECT_EQ(a.vp(1, 1).dimension, nullptr);
    EXPECT_EQ(a.vp(1, 1).dimension_cache, nullptr);
    plot_fail_allocation_after(1);
    // A failed pen allocation returns -1 and leaves the sheet's existing pens in place.
    EXPECT_EQ(plot_sheet_alloc_pens(a.d, 1), -1);
    EXPECT_NE(a->plot_sheets[1].pen_colours, nullptr) << "the old pens stay";
    // With 0, the append that failed above succeeds and gives column 2.
    plot_fail_allocation_after(0);
    EXPECT_EQ(plot_append_viewport(a.d, 2), 2);
}

TEST(PlotViewportAccess, HatchingBitsLayerCharactersOutlineAndScaleUnit) {
    Album a(1, 1);
    // Each hatching getter reads its own bit of the flags, and only it.
    const struct {
        int (*get)(const Document&, int, int);
        int bit;
    } bits[] = {{plot_viewport_hatching, kPlotFlagHatching},
                {plot_viewport_hatching_islands, kPlotFlagHatchingIslands}};
    for (const auto& b : bits) {
        SCOPED_TRACE(b.bit);
        // For each bit, setting only that bit reads 1, and setting every other bit reads 0.
        a.vp(1, 1).flags = b.bit;
        EXPECT_EQ(b.get(*a.d, 1, 1), 1);
        a.vp(1, 1).flags = ~b.bit;
        EXPECT_EQ(b.get(*a.d, 1, 1), 0);
    }
    // A layer's character is stored and read back; layers outside 1..256 are
    // neither written nor read.
    plot_viewport_set_layer_char(a.d, 1, 1, 7, '0');
    EXPECT_EQ(plot_viewport_layer_char(*a.d, 1, 1, 7), '0');
    EXPECT_EQ(plot_viewport_layer_visible(*a.d, 1, 1, 7), 0);
    plot_viewport_set_layer_char(a.d, 1, 1, 7, '1');
    EXPECT_EQ(plot_viewport_layer_char(*a.d, 1, 1, 7), '1');
    EXPECT_EQ(plot_viewport_layer_visible(*a.d, 1, 1, 7), 1);
    // The copy spans element 0, every layer and the byte after the last, so it would show a write
    // at 0 or kPlotLayerCount + 1.
    const std::string before(a.vp(1, 1).layers, kPlotLayerCount + 2);
    for (int layer : {0, kPlotLayerCount + 1}) {
        plot_viewport_set_layer_char(a.d, 1, 1, layer, 'x');
        EXPECT_EQ(plot_viewport_layer_char(*a.d, 1, 1, layer), 0) << layer;
    }
    EXPECT_EQ(std::string(a.vp(1, 1).layers, kPlotLayerCount + 2), before);
    plot_viewport_set_outline_valid(a.d, 1, 1, 1);
    EXPECT_EQ(plot_viewport_outline_valid(*a.d, 1, 1), 1);
    plot_viewport_set_outline_valid(a.d, 1, 1, 0);
    EXPECT_EQ(plot_viewport_outline_valid(*a.d, 1, 1), 0);
    a.vp(1, 1).scale = 20;
    EXPECT_EQ(plot_viewport_scale_unit(*a.d, 1, 1), 1.0) << "whatever the scale";
}

TEST(PlotSheetAccess, TheNameIsCopiedIntoTheCallersBufferCutToItsLength) {
    Album a(1);
    char name[16] = "unchanged";
    // The name is copied cut to size - 1 bytes and terminated, so size 4 gives She. A row out of
    // range gives an empty string, and size 0 writes nothing.
    plot_sheet_name(*a.d, 1, name, sizeof name);
    EXPECT_STREQ(name, "Sheet");
    plot_sheet_name(*a.d, 1, name, 4);
    EXPECT_STREQ(name, "She");
    plot_sheet_name(*a.d, 2, name, sizeof name);
    EXPECT_STREQ(name, "") << "a sheet out of range has no name";
    std::strcpy(name, "kept");
    plot_sheet_name(*a.d, 1, name, 0);
    EXPECT_STREQ(name, "kept") << "no room: nothing written";
}

}  // namespace KV_FILE_ID

// The sheet renderer through the recording device: viewports by kind, the
// frame by frame mode and device, the folding marks of the DIN formats, the
// text line and the date and path label, and what the call leaves as it
// found it.
#include "plot/plot_sheets.h"
#include "plot/sheet_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "dimensions/dimension_display.h"
#include "dimensions/dimension_table.h"
#include "foundation/clock.h"
#include "foundation/date_utils.h"
#include "model/drawing_units.h"
#include "plot/plot_device.h"
#include "tests/plot/plot_fixture.h"
#include "tests/support/recording_device.h"

namespace KV_FILE_ID {
using namespace kvtest;

using Lines = std::vector<std::string>;

// The raw strokes as "x0 y0 x1 y1".
Lines strokes(const Lines& calls) {
    Lines out;
    std::string from;
    for (const std::string& c : calls) {
        // The text after the 9-character prefix is the stroke's start. Only a raw_move updates it,
        // so a raw_line that follows another raw_line without a move of its own is paired with the
        // same start, not with the previous line's end.
        if (c.rfind("raw_move ", 0) == 0) from = c.substr(9);
        if (c.rfind("raw_line ", 0) == 0) out.push_back(from + " " + c.substr(9));
    }
    return out;
}

Lines render(RecordingDevice& rec, int row = 1, int frame_flag = 0) {
    // Discards whatever the device recorded before the call, so the returned list holds only this
    // render's calls.
    rec.take();
    EXPECT_EQ(plot_render_sheet(rec.dev(), row, frame_flag), 0);
    return rec.take();
}

// Counts the calls whose text begins with prefix. The trailing space in "text " keeps it from
// matching other call names, while a bare "text" matches anything starting with those letters.
std::size_t count_of(const Lines& calls, const char* prefix) {
    return static_cast<std::size_t>(std::count_if(
        calls.begin(), calls.end(), [&](const auto& c) { return c.rfind(prefix, 0) == 0; }));
}

// ---- the sheet without viewports ---------------------------------------------------------------

TEST(PlotRenderSheet, ASheetWithoutViewportsGetsFrameMarksTextLineAndLabel) {
    PlotFixture doc;
    plot_sheet_set_frame_mode(doc.d, 1, 1);
    plot_sheet_set_fold_ticks(doc.d, 1, 1);
    plot_sheet_set_show_date(doc.d, 1, 1);
    plot_sheet_set_text_line_text(doc.d, 1, "Kitchen, first draft");
    RecordingDevice rec(doc.d);
    const Lines calls = render(rec);
    ASSERT_FALSE(calls.empty());
    // The whole sheet is bracketed by one begin and one end call for row 1, with nothing recorded
    // outside them.
    EXPECT_EQ(calls.front(), "begin_sheet 1");
    EXPECT_EQ(calls.back(), "end_sheet 1");
    // Inner frame, outer border (4 strokes each) and the A3 landscape marks
    // (3 bottom, 3 top).
    EXPECT_EQ(strokes(calls).size(), 14u);
    EXPECT_EQ(count_of(calls, "text "), 2u) << "text line and label";
}

TEST(PlotRenderSheet, FrameModesAndTheLabelGrid) {
    struct Case {
        int frame_mode;
        std::size_t strokes;  // frame and border, then the marks
    } cases[] = {
        {0, 0 + 6},   // no border at all, but the folding marks
        {1, 8 + 6},   // inner frame and border
        {2, 13 + 0},  // 2 + 7 dividers and the border, never marks
        {5, 0 + 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame_mode);
        PlotFixture doc;
        // With 3 label columns and 8 label rows, mode 2 draws 3 - 1 vertical and 8 - 1 horizontal
        // dividers. The stroke counts of the other modes show that they draw no dividers.
        doc->settings.labels.label_x = 3;
        doc->settings.labels.label_y = 8;
        plot_sheet_set_frame_mode(doc.d, 1, c.frame_mode);
        plot_sheet_set_fold_ticks(doc.d, 1, 1);
        plot_sheet_set_show_file_path(doc.d, 1, 1);
        plot_sheet_set_text_line_text(doc.d, 1, "Remark");
        RecordingDevice rec(doc.d);
        const Lines calls = render(rec);
        EXPECT_EQ(strokes(calls).size(), c.strokes);
        // In every mode both the text line and the path label are written, whatever the frame mode
        // does to the strokes.
        EXPECT_EQ(count_of(calls, "text "), 2u);
    }
}

TEST(PlotRenderSheet, TheLabelGridDividesTheBorderEvenlyAndKeepsItsCellSize) {
    PlotFixture doc;
    doc->settings.labels.label_x = 3;
    doc->settings.labels.label_y = 8;
    plot_sheet_set_frame_mode(doc.d, 1, 2);
    RecordingDevice rec(doc.d);
    const Lines s = strokes(render(rec));
    // Screen preview: the border is the printable rectangle 200..16600 x 200..11680.
    EXPECT_EQ(doc->settings.labels.label_cell_width, 5466);   // 16400 / 3
    EXPECT_EQ(doc->settings.labels.label_cell_height, 1435);  // 11480 / 8
    ASSERT_EQ(s.size(), 13u);
    // The vertical dividers come first, at 200 + k * 5466: 5666 for k = 1 and 11132 for k = 2. The
    // horizontal ones follow from the bottom up at 200 + k * 1435, so s[8], the seventh, lies at
    // 200 + 7 * 1435 = 10245.
    EXPECT_EQ(s[0], "5666.000 200.000 5666.000 11680.000");
    EXPECT_EQ(s[1], "11132.000 200.000 11132.000 11680.000");
    EXPECT_EQ(s[2], "200.000 1635.000 16600.000 1635.000");
    EXPECT_EQ(s[8], "200.000 10245.000 16600.000 10245.000");
}

TEST(PlotRenderSheet, TheBorderLiesInsideThePaperOnlyOnPaper) {
    for (int capability : {0, 1}) {
        SCOPED_TRACE(capability);
        PlotFixture doc;
        plot_sheet_set_frame_mode(doc.d, 1, 1);
        plot_sheet_set_fold_ticks(doc.d, 1, 0);
        plot_sheet_set_outer_frame_pen(doc.d, 1, 7);
        plot_sheet_set_pen_width(doc.d, 1, 7, 0.5);
        RecordingDevice rec(doc.d);
        // The recording device answers capability queries with this value; the expected strokes
        // show that 1 is treated as paper and 0 as the screen preview.
        rec.capability_value = capability;
        const Lines s = strokes(render(rec));
        ASSERT_EQ(s.size(), 8u);
        // Half of 0.5 mm and 0.1 mm: 14 plot units.
        EXPECT_EQ(s[4], capability ? "214.000 214.000 16586.000 214.000"
                                   : "200.000 200.000 16600.000 200.000");
        // The first four strokes are the inner frame, which no capability moves; s[4] is the first
        // border stroke, 200 + 14 = 214 on paper.
        EXPECT_EQ(s[0], "600.000 600.000 16200.000 600.000") << "the inner frame stays";
    }
    // A device without capability counts as paper.
    PlotFixture doc;
    plot_sheet_set_frame_mode(doc.d, 1, 1);
    plot_sheet_set_outer_frame_pen(doc.d, 1, 7);
    plot_sheet_set_pen_width(doc.d, 1, 7, 0.5);
    RecordingDevice rec(doc.d);
    // With no capability slot at all, the border takes the paper inset.
    rec.ops.capability = nullptr;
    EXPECT_EQ(strokes(render(rec))[4], "214.000 214.000 16586.000 214.000");
}

// ---- folding marks -------------------------------------------------------------------------

TEST(PlotRenderSheet, FoldingMarksOfAnA2PortraitSheet) {
    PlotFixture doc;
    plot_sheet_set_size(doc.d, 1, 16800, 23760);  // 420 x 594 mm
    plot_sheet_set_fold_ticks(doc.d, 1, 1);
    plot_sheet_set_frame_mode(doc.d, 1, 0);
    // Each horizontal mark bridges the gap between P and F on the left (200..600) and on the right
    // (16200..16600). The vertical pair bridges it at the bottom (200..600) and at the top
    // (23160..23560).
    RecordingDevice rec(doc.d);
    // P = 200..16600 x 200..23560, F = 600..16200 x 600..23160.
    EXPECT_EQ(
        strokes(render(rec)),
        (Lines{"200.000 1000.000 600.000 1000.000", "16200.000 1000.000 16600.000 1000.000",
               "200.000 8600.000 600.000 8600.000", "16200.000 8600.000 16600.000 8600.000",
               "200.000 16280.000 600.000 16280.000", "16200.000 16280.000 16600.000 16280.000",
               "12080.000 200.000 12080.000 600.000", "12080.000 23160.000 12080.000 23560.000"}));
}

TEST(PlotRenderSheet, FoldingMarksByFormat) {
    struct Case {
        const char* name;
        double width, height;
        bool inch;
        std::size_t strokes;
    } cases[] = {
        {"A4 portrait", 8400, 11880, false, 0},
        {"A4 landscape", 11880, 8400, false, 0},
        {"A3 landscape", 16800, 11880, false, 6},
        {"A3 portrait", 11880, 16800, false, 4},
        {"A2 portrait in inch mode", 16800, 23760, true, 0},
        {"A1 landscape", 33640, 23760, false, 10},
        {"A0 portrait", 33640, 47520, false, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlotFixture doc;
        plot_sheet_set_size(doc.d, 1, c.width, c.height);
        plot_sheet_set_fold_ticks(doc.d, 1, 1);
        plot_sheet_set_frame_mode(doc.d, 1, 0);
        // Inch mode turns the marks off: the A2 portrait sheet that gives 8 marks in the previous
        // test gives none here.
        unit_inch_mode(doc.d, c.inch ? 1 : 0);
        RecordingDevice rec(doc.d);
        EXPECT_EQ(strokes(render(rec)).size(), c.strokes);
    }
}

// ---- text line and label -------------------------------------------------------------------

TEST(PlotRenderSheet, TextLineAndDateAndPathLabel) {
    // A fixed clock makes the formatted date predictable, and the same formatter builds the
    // expected text.
    clock_set_fixed(1450951200);
    char date[128];
    format_date_short(date, sizeof date);
    PlotFixture doc;
    doc_set_file_name(doc.d, "/home/anna/projects/kitchen.kvo", "kitchen.kvo");
    plot_sheet_set_show_date(doc.d, 1, 1);
    plot_sheet_set_show_file_path(doc.d, 1, 1);
    plot_sheet_set_file_path_pen(doc.d, 1, 4);
    plot_sheet_set_text_line_font(doc.d, 1, "Arial");
    plot_sheet_set_text_line_text(doc.d, 1, "Draft");
    plot_sheet_set_text_line_pen(doc.d, 1, 6);
    plot_sheet_set_text_line_height(doc.d, 1, 3.5);
    plot_sheet_set_text_line_width_ratio(doc.d, 1, 0.9);
    RecordingDevice rec(doc.d);
    // Only the text calls are kept; their order is text line first, then label.
    const Lines texts = [&] {
        Lines all = render(rec), out;
        for (const std::string& c : all)
            if (c.rfind("text ", 0) == 0) out.push_back(c);
        return out;
    }();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0],
              "text 800.000 800.000 align=12 pen=6 height=3.500 ratio=0.900 "
              "font=Arial bold=0 italic=0 |Draft");
    // The date and the path are joined by seven spaces in one label text.
    EXPECT_EQ(texts[1], std::string("text 284.000 244.000 align=1 pen=4 height=2.200 ratio=0.000 "
                                    "font=Arial bold=0 italic=0 |") +
                            date + "       /home/anna/projects/kitchen.kvo");
    // Only the path; nothing at all.
    plot_sheet_set_show_date(doc.d, 1, 0);
    // The label call returns 1 when it writes something and 0 when both the date and the path are
    // switched off.
    EXPECT_EQ(plot_draw_sheet_label(rec.dev(), doc.d, 1), 1);
    // The path alone is the whole label, so the last recorded call ends with it after the " |"
    // separator.
    EXPECT_NE(rec.take().back().find(" |/home/anna/projects/kitchen.kvo"), std::string::npos);
    plot_sheet_set_show_file_path(doc.d, 1, 0);
    EXPECT_EQ(plot_draw_sheet_label(rec.dev(), doc.d, 1), 0);
    EXPECT_TRUE(rec.take().empty());
    // The frame flag leaves text line, label and marks out, never the frame.
    plot_sheet_set_show_date(doc.d, 1, 1);
    plot_sheet_set_fold_ticks(doc.d, 1, 1);
    plot_sheet_set_frame_mode(doc.d, 1, 1);
    // A frame flag of 1 keeps only the frame. Its 8 strokes, inner frame and border, remain, while
    // the "text" prefix below catches every text call, of which none are expected.
    const Lines framed = render(rec, 1, 1);
    EXPECT_EQ(count_of(framed, "text"), 0u);
    EXPECT_EQ(strokes(framed).size(), 8u);
    // Returns to the system clock so the fixed time does not carry over into later tests.
    clock_use_system();
}

// ---- viewports by kind ---------------------------------------------------------------------

// A dimension whose display was built (the model's own).
void built_dimension(Document* doc) {
    // Adds a dimension only when the document has none, so repeated calls reuse dimension 1.
    if (doc->dims.count < 1) {
        ASSERT_EQ(dim_add(doc), 1);
    }
    // Marks dimension 1's display as built, so a reset done by the renderer shows up as valid ==
    // 0.
    dim_display_cache(doc, 0, 1)->valid = 1;
}

// The model viewport's slot, which records before its own line whether the
// dimensions' displays were let go before it was called (they are drawn for
// the viewport's camera, not the screen's).
int record_model_viewport(PlotDevice* dev, int row, int col) {
    auto* rec = reinterpret_cast<RecordingDevice*>(dev);
    // A valid flag of 0 here means the renderer reset the displays before entering the model
    // viewport; the marker is pushed ahead of the viewport's own line.
    if (dim_display_cache(dev->doc, 0, 1)->valid == 0)
        rec->calls->push_back("dim_reset_display_all");
    char line[64];
    std::snprintf(line, sizeof line, "model_viewport %d %d", row, col);
    rec->calls->push_back(line);
    return 0;
}

TEST(PlotRenderSheet, EachKindGetsItsOperation) {
    struct Case {
        int kind;
        Lines calls;  // the viewport operations, image_pixels and the dimensions' resets
    } cases[] = {
        {1, {"dim_reset_display_all", "model_viewport 1 1"}},
        {5, {"dim_reset_display_all", "model_viewport 1 1"}},
        {6, {"dim_reset_display_all", "model_viewport 1 1"}},
        {11, {"dim_reset_display_all", "model_viewport 1 1"}},
        {13, {"dim_reset_display_all", "model_viewport 1 1"}},
        {-23, {"sheet_dimension 1 1"}},
        {-14, {"sheet_dimension 1 1"}},
        {-19, {"sheet_dimension 1 1"}},
        {-24, {"content_2d 1 1"}},
        {-5, {"content_2d 1 1"}},
        {-13, {"content_2d 1 1"}},
        {-8, {"label_view 1 1", "content_2d 1 1"}},
        {-7, {"label_view 1 1", "content_2d 1 1"}},
        {-4, {"section_view 1 1"}},
        {-1, {"picture 1 1"}},
        {-25, {"partslist_table 1 1"}},
        {-26, {"image_pixels 1000.000 2000.000 1200.000 1200.000 168x168"}},
        {-28, {"image_pixels 1000.000 2000.000 1200.000 1200.000 168x168"}},
        {-10, {"sheet_text 1 1"}},
    };
    // Builds a one-viewport sheet of the given kind at (1000, 2000) with size 1200. Text and code
    // text are optionally filled in, and only the viewport operations that render records are
    // returned.
    auto run = [](int kind, bool with_text) {
        PlotFixture doc;
        const int col = doc.add(kind);
        doc.vp(1, col).origin_x = 1000;
        doc.vp(1, col).origin_y = 2000;
        doc.vp(1, col).size = 1200;
        if (with_text) {
            doc.set_content_text(1, col, "Text");
            doc.vp(1, col).code_text = strdup("HELLO");
        }
        RecordingDevice rec(doc.d);
        rec.delegate = false;
        // The model slot is replaced so the dimension reset can be observed from inside it.
        rec.ops.model_viewport = record_model_viewport;
        built_dimension(doc.d);
        const Lines calls = render(rec);
        Lines out;
        // Drawing primitives, pens, line types and the sheet bracket are dropped. What remains are
        // the viewport operations, image_pixels and the dimension reset marker.
        for (const std::string& c : calls) {
            const std::string name = c.substr(0, c.find(' '));
            if (name == "begin_sheet" || name == "end_sheet" || name == "capability" ||
                name == "pen" || name == "line_type" || name == "move" || name == "line" ||
                name == "raw_move" || name == "raw_line" || name == "text")
                continue;
            out.push_back(c);
        }
        return out;
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.kind, true), c.calls) << c.kind;
    // These kinds get no operation at all, even with text set.
    for (int kind : {0, 4, 7, 8, 9, 10, 14, 15, -2, -3, -9, -29, -40})
        EXPECT_EQ(run(kind, true), Lines{}) << kind;
    // Kind -10 is drawn as sheet_text only when the viewport has text.
    EXPECT_EQ(run(-10, false), Lines{}) << "a sheet text without text";
    EXPECT_EQ(run(-27, false), Lines{}) << "a code viewport without code text";
}

TEST(PlotRenderSheet, MissingSlotsAreSkippedAndTheSheetIsRestored) {
    // Two sheets are created; the three viewports go on sheet 1, so the picture is column 3.
    PlotFixture doc(2);
    doc.add(1, 1);
    doc.add(-25, 1);
    doc.add(-1, 1);
    // Sheet 2 is made current before rendering sheet 1, to check that the render puts the current
    // sheet back.
    plot_current_sheet(doc.d, 2);
    RecordingDevice rec(doc.d);
    rec.delegate = false;
    // A null slot is skipped, not called: neither the model viewport nor the parts list appears in
    // the calls.
    rec.ops.model_viewport = nullptr;
    rec.ops.partslist_table = nullptr;
    // Records what the device and the document report during the begin call.
    rec.ops.begin_sheet = [](PlotDevice* dev, int row) {
        // During the call the sheet is current and the device knows its row.
        char line[64];
        std::snprintf(line, sizeof line, "begin_sheet %d row %d current %d", row, dev->row,
                      plot_current_sheet(dev->doc, 0));
        reinterpret_cast<RecordingDevice*>(dev)->calls->push_back(line);
    };
    built_dimension(doc.d);
    const Lines calls = render(rec, 1);
    EXPECT_EQ(calls.front(), "begin_sheet 1 row 1 current 1");
    EXPECT_EQ(count_of(calls, "picture 1 3"), 1u);
    EXPECT_EQ(count_of(calls, "model_viewport"), 0u);
    EXPECT_EQ(count_of(calls, "partslist_table"), 0u);
    // Because no model viewport ran, the dimension displays kept their built state.
    EXPECT_EQ(dim_display_cache(doc.d, 0, 1)->valid, 1) << "no model viewport, no reset";
    // After the render the device's row is back to 0 and the current sheet is back to 2.
    EXPECT_EQ(rec.dev()->row, 0);
    EXPECT_EQ(plot_current_sheet(doc.d, 0), 2);
    // A device with only its raw primitives still gets through a sheet.
    PlotDevice bare;
    plot_device_init(&bare, doc.d);
    // Value-initialising the ops leaves every slot but the two raw primitives null, so the render
    // must get by with those alone.
    PlotDeviceOps ops{};
    ops.raw_move = [](PlotDevice*, double, double) {};
    ops.raw_line = [](PlotDevice*, double, double) { return 0; };
    bare.ops = &ops;
    EXPECT_EQ(plot_render_sheet(&bare, 1, 0), 0);
    plot_device_free(&bare);
}

}  // namespace KV_FILE_ID

// The base plot device and the viewport operations all devices share,
// through the recording device: text fields, solid and dashed lines with
// clipping, line types, pictures and their placeholder, 2D content, sheet
// texts, and the empty table.
#include "plot/plot_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "drawing2d/hatch_tables.h"
#include "foundation/clock.h"
#include "foundation/date_utils.h"
#include "model/attribute_columns.h"
#include "model/part_table.h"
#include "tests/plot/plot_fixture.h"
#include "tests/support/recording_device.h"

namespace KV_FILE_ID {
using namespace kvtest;

using Lines = std::vector<std::string>;

// ---- text fields ------------------------------------------------------------------------

struct FieldDocument : PlotFixture {
    FieldDocument() : PlotFixture(2) {
        plot_sheet_set_name(d, 2, "S");
        std::strcpy(d->project_header.lines[2].label, "F3");
        std::strcpy(d->project_header.lines[11].text, "L12");
        std::strcpy(d->project_header.lines[0].text, "L1");
    }
    std::string expand(const char* text, int row = 2) {
        // The buffer starts filled with 'x' rather than zeros, so the returned string is only
        // right if plot_expand_text_fields writes its own terminator within kPlotTextFieldBuffer
        // bytes.
        std::vector<char> buffer(kPlotTextFieldBuffer, 'x');
        plot_expand_text_fields(*d, buffer.data(), text, row);
        return buffer.data();
    }
};

TEST(PlotTextFields, FieldsOfTheSheetAndTheProjectHeader) {
    // The clock is fixed so that the $DATE expansion and the expected string below are formatted
    // from the same moment.
    clock_set_fixed(1450951200);  // a fixed day
    FieldDocument doc;
    char date[128];
    // The expected date comes from the same short formatter the expansion is expected to use, so
    // the test does not depend on the date format.
    format_date_short(date, sizeof date);
    struct Case {
        const char* text;
        std::string expected;
    } cases[] = {
        {"$nr/$LINE12/$$LINE3/$LINE1", "2/L12/F3/L1"},
        {"$name", "S"},
        {"$DATE", date},
        {"$No and $NUMBER", "2 and 2"},
        {"Blatt $nR von Straße", "Blatt 2 von Straße"},
        {"$LINE2$LINE1$", "L1$"},  // an empty header line leaves nothing
        {"no fields", "no fields"},
        {"", ""},
    };
    // Field names match without regard to ASCII case, so $nr, $No and $NUMBER all give the row
    // number 2, and text with non-ASCII letters around a field passes through unchanged.
    for (const Case& c : cases) EXPECT_EQ(doc.expand(c.text), c.expected) << c.text;
    // Restores the real clock for later tests; EXPECT failures above do not end the test early, so
    // this line is always reached.
    clock_use_system();
}

TEST(PlotTextFields, AnInsertedTextIsNotExpandedAgain) {
    FieldDocument doc;
    std::strcpy(doc->project_header.lines[0].text, "$LINE1");
    std::strcpy(doc->project_header.lines[1].label, "$NR");
    EXPECT_EQ(doc.expand("$LINE1"), "$LINE1");
    // The $$LINE2 form must win over the $LINE2 it contains: had $LINE2 (empty) been replaced
    // first, only a lone "$" would be left instead of the label "$NR".
    EXPECT_EQ(doc.expand("$$line2 $line1"), "$NR $LINE1") << "fields are replaced in order";
}

TEST(PlotTextFields, TheResultIsCutAtAWholeCharacter) {
    FieldDocument doc;
    // Each "é" is two bytes in UTF-8, so the name is 90 bytes, far more than the room left after
    // the filler.
    plot_sheet_set_name(doc.d, 2, "ééééééééééééééééééééééééééééééééééééééééééééé");
    // Room for part of the name only, with an odd number of bytes left.
    std::string text(kPlotTextFieldBuffer - 12, 'a');
    text += "$NAME$NAME";
    const std::string out = doc.expand(text.c_str());
    EXPECT_LE(out.size(), static_cast<std::size_t>(kPlotTextFieldBuffer - 1));
    // Worked example: N-1 usable bytes minus N-12 'a's leaves 11 bytes, which hold five two-byte
    // "é" (10 bytes); a sixth would need 12, so the result ends at N-2 rather than N-1.
    EXPECT_GE(out.size(), static_cast<std::size_t>(kPlotTextFieldBuffer - 2));
    // The last two bytes form a whole "é", so the cut never leaves a lone lead byte.
    EXPECT_EQ(out.substr(out.size() - 2), "é") << "no half character at the end";
    // A text longer than the buffer is cut before the fields are replaced.
    const std::string longer(kPlotTextFieldBuffer + 10, 'b');
    // With no fields in it, the text is only cut to N-1 bytes, leaving room for the terminator.
    EXPECT_EQ(doc.expand(longer.c_str()).size(),
              static_cast<std::size_t>(kPlotTextFieldBuffer - 1));
}

TEST(PlotTextFields, FindFoldsAsciiOnlyAndNeverSplitsACharacter) {
    struct Case {
        const char* text;
        const char* key;
        int at;
    } cases[] = {
        {"abc$nr", "$NR", 3},     {"x", "$NR", -1}, {"ä$line1", "$LINE1", 2}, {"É", "é", -1},
        {"\xC3\xA9", "\xC3", -1}, {"", "$NR", -1},  {"$NR", "", -1},
    };
    // Offsets are in bytes: the two-byte "ä" puts $line1 at 2; "É" and "é" differ because only
    // ASCII is folded; a key that is only the lead byte of "é" is not found; an empty text or an
    // empty key gives -1.
    for (const Case& c : cases)
        EXPECT_EQ(plot_find_text_nocase(c.text, c.key), c.at) << c.text << " / " << c.key;
    char buffer[16] = "$a$A$a";
    // Three replacements, not an endless loop: the search resumes after each inserted "$A$a", so
    // the "$a" it contains is never matched again; the 12-byte result fits in 16.
    EXPECT_EQ(plot_replace_text_nocase(buffer, "$a", "$A$a", sizeof buffer), 3);
    EXPECT_STREQ(buffer, "$A$a$A$a$A$a") << "each replacement goes on after its own text";
    char small[8] = "$x$x";
    // "longlong" needs 9 bytes with its terminator but only 8 are there, so the second replacement
    // is cut to "lon"; it is still counted, giving 2.
    EXPECT_EQ(plot_replace_text_nocase(small, "$x", "long", sizeof small), 2);
    EXPECT_STREQ(small, "longlon");
}

// ---- lines ------------------------------------------------------------------------------

TEST(PlotBaseLines, AShortDashIsDrawnSolid) {
    PlotFixture doc;
    RecordingDevice rec(doc.d);
    PlotDevice* dev = rec.dev();
    // At the fixture's scale 0.5, the pattern sum 12.5 becomes 6.25 mm, which is 250 plot units at
    // 40 units a millimetre.
    dev->ops->line_type(dev, 2);  // 8.5 / 4: 250 plot units a repetition
    rec.take();
    // 40 repetitions over 100 plot units: 80 dashes of 1.25 units each.
    dev->ops->move_phase(dev, 0, 0, 0);
    // The third argument is the pattern phase at the end point; here it runs to 10000 while the
    // geometry is only 100 units long, so the dashes become too short to draw.
    dev->ops->line_phase(dev, 100, 0, 10000);
    EXPECT_EQ(rec.matching("raw_"), (Lines{"raw_move 0.000 0.000", "raw_line 100.000 0.000"}));
    // Long enough dashes are dashed: 8.5 drawn, 4 blank, 8.5 drawn.
    rec.take();
    dev->ops->move_phase(dev, 0, 0, 0);
    // Phase equals length here: 8.5 becomes 170 units and 4 becomes 80, so the second dash starts
    // at 250 and is cut at the segment's end, 400, instead of running to 420.
    dev->ops->line_phase(dev, 400, 0, 400);
    EXPECT_EQ(rec.matching("raw_"), (Lines{"raw_move 0.000 0.000", "raw_line 170.000 0.000",
                                           "raw_move 250.000 0.000", "raw_line 400.000 0.000"}));
}

TEST(PlotBaseLines, AZeroDashAtAnEvenIndexIsADot) {
    for (bool with_dot : {true, false}) {
        SCOPED_TRACE(with_dot ? "with dot" : "without dot");
        PlotFixture doc;
        RecordingDevice rec(doc.d);
        // Without a dot operation, the zero-length dash draws nothing at all rather than falling
        // back to a line.
        if (!with_dot) rec.ops.dot = nullptr;
        PlotDevice* dev = rec.dev();
        dev->ops->line_type(dev, 3);  // 17, 4, 0, 4: 500 plot units a repetition
        rec.take();
        dev->ops->move_phase(dev, 0, 0, 0);
        dev->ops->line_phase(dev, 1000, 0, 1000);
        // 17 becomes 340 units; after the 80-unit blank the zero dash falls at 420; another
        // 80-unit blank closes the 500-unit repetition.
        Lines expected{"raw_move 0.000 0.000", "raw_line 340.000 0.000"};
        if (with_dot) expected.push_back("dot 420.000 0.000");
        expected.insert(expected.end(), {"raw_move 500.000 0.000", "raw_line 840.000 0.000"});
        if (with_dot) expected.push_back("dot 920.000 0.000");
        Lines all;
        for (const std::string& c : rec.take())
            if (c.rfind("raw_", 0) == 0 || c.rfind("dot", 0) == 0) all.push_back(c);
        EXPECT_EQ(all, expected);
    }
}

TEST(PlotBaseLines, APolylineLeavingTheClipWindowComesBackFromItsTrueVertex) {
    PlotFixture doc;
    RecordingDevice rec(doc.d);
    PlotDevice* dev = rec.dev();
    dev->ops->clip_begin(dev, 0, 0, 100, 100);
    dev->ops->move(dev, 50, 50);
    dev->ops->line(dev, 150, 50);  // leaves at x = 100
    dev->ops->line(dev, 150, 90);  // wholly outside
    // The entry point is computed from the true outside vertex (150, 90), not from the clipped
    // point (100, 50): halfway from x 150 to 50, y runs from 90 to 80.
    dev->ops->line(dev, 50, 70);   // comes back at (100, 80)
    EXPECT_EQ(rec.matching("raw_"), (Lines{"raw_move 50.000 50.000", "raw_line 100.000 50.000",
                                           "raw_move 100.000 80.000", "raw_line 50.000 70.000"}));
    // The same path dashed: every dash lies inside the window.
    rec.take();
    dev->ops->line_type(dev, 2);
    // The phases passed are running path lengths: 1000 after the first segment, 1040 after the
    // 40-unit vertical one, and about 2040 after the return of roughly 1000.2 units.
    dev->ops->move_phase(dev, 50, 50, 0);
    dev->ops->line_phase(dev, 1050, 50, 1000);
    dev->ops->line_phase(dev, 1050, 90, 1040);
    dev->ops->line_phase(dev, 50, 70, 2040);
    const Lines raw = rec.matching("raw_");
    ASSERT_FALSE(raw.empty());
    for (const std::string& c : raw) {
        double x = 0, y = 0;
        ASSERT_EQ(std::sscanf(c.c_str() + c.find(' '), "%lf %lf", &x, &y), 2) << c;
        // x reaches 50 only where the path starts or ends; dashes beyond x 100 must have been
        // clipped away.
        EXPECT_TRUE(x >= 50 - 1e-9 && x <= 100 + 1e-9 && y >= 50 && y <= 90) << c;
    }
    // The final end point lies inside the window, so the last dash ends exactly there.
    EXPECT_EQ(raw.back(), "raw_line 50.000 70.000");
    // Clipping off again: the whole segment.
    rec.take();
    dev->ops->clip_end(dev);
    dev->ops->line_type(dev, 1);
    dev->ops->move(dev, 0, 0);
    // With clipping ended and line type 1, the segment is passed through whole, well past the old
    // window's edge.
    dev->ops->line(dev, 500, 0);
    EXPECT_EQ(rec.matching("raw_line"), (Lines{"raw_line 500.000 0.000"}));
}

TEST(PlotBaseLines, SelectingTheSameLineTypeKeepsItsPattern) {
    PlotFixture doc;
    RecordingDevice rec(doc.d);
    PlotDevice* dev = rec.dev();
    plot_base_line_type(dev, 3);
    const double* pattern = dev->dashes;
    ASSERT_NE(pattern, nullptr);
    EXPECT_EQ(dev->dash_count, 4);
    // Type 3's dashes 17, 4, 0 and 4 sum to 25; at scale 0.5 and 40 units a millimetre this makes
    // 500.
    EXPECT_DOUBLE_EQ(dev->dash_sum, 25.0);
    EXPECT_DOUBLE_EQ(dev->pattern_length, 500.0);  // 12.5 mm
    plot_base_line_type(dev, 3);
    // Choosing the type already in use keeps the same pattern pointer instead of loading it again.
    EXPECT_EQ(dev->dashes, pattern);
    plot_base_line_type(dev, 1);
    // Type 1 is solid: the pattern is dropped and its count and length are cleared.
    EXPECT_EQ(dev->dashes, nullptr);
    EXPECT_EQ(dev->dash_count, 0);
    EXPECT_EQ(dev->pattern_length, 0.0);
}

TEST(PlotDeviceTables, BaseAndEmptyTables) {
    PlotFixture doc;
    PlotEmptyDevice empty;
    plot_device_init(&empty.base, doc.d);
    // plot_device_init installs the base table, which has no raw_move or capability, so a device
    // has to supply its own drawing primitives.
    EXPECT_EQ(empty.base.ops, plot_device_base_ops());
    EXPECT_EQ(empty.base.ops->raw_move, nullptr) << "the base table cannot draw alone";
    EXPECT_EQ(empty.base.ops->capability, nullptr);
    empty.base.ops = plot_device_empty_ops();
    for (int word : {0, 1, 7}) {
        empty.word = word;
        // The empty table's capability returns the word stored in the device, whatever its value.
        EXPECT_EQ(empty.base.ops->capability(&empty.base), word);
    }
    EXPECT_EQ(empty.base.ops->image_file(&empty.base, 0, 0, 1, 1, "/no/such.png"), 0);
    EXPECT_EQ(empty.base.ops->line(&empty.base, 5, 5), 0);
    plot_device_free(&empty.base);
    // Freeing the device clears its table pointer.
    EXPECT_EQ(empty.base.ops, nullptr);
}

// ---- pictures ---------------------------------------------------------------------------

TEST(PlotSharedSlots, APictureThatCannotBeReadBecomesACrossedBox) {
    PlotFixture doc;
    const int col = doc.add(kPlotKindPicture);
    PlotViewport& v = doc.vp(1, col);
    std::strcpy(v.text, "/no/such/folder/kitchen.png");
    v.origin_x = 15000;
    v.origin_y = 10000;
    // With aspect 2 the 4000-unit size gives a box of 4000 x 2000.
    v.size = 4000;
    v.aspect = 2.0;
    plot_viewport_set_window(doc.d, 1, col, -1e6, -1e6, 1e6, 1e6);
    ASSERT_GT(plot_viewport_factor(*doc, 1, col), 0.0);
    RecordingDevice rec(doc.d);
    // The picture slot returns 0 even though the file cannot be read, drawing the placeholder
    // instead.
    EXPECT_EQ(rec.ops.picture(rec.dev(), 1, col), 0);
    const Lines calls = rec.take();
    const auto at = [&](const std::string& line) {
        for (std::size_t i = 0; i < calls.size(); ++i)
            if (calls[i] == line) return static_cast<int>(i);
        ADD_FAILURE() << "missing: " << line;
        return -1;
    };
    // Clipped to the inner frame (the window covers it), the picture box of
    // 4000 x 2000 at the origin.
    const int clip = at("clip_begin 600.000 600.000 16200.000 11280.000");
    const int image =
        at("image_file 15000.000 10000.000 4000.000 2000.000 /no/such/folder/kitchen.png");
    EXPECT_LT(clip, image);
    // The frame, cut to the window and drawn with clipping off.
    const int off = at("clip_end");
    const int frame = at("move 15000.000 10000.000");
    const int name =
        at("text_spec 15600.000 10640.000 align=5 pen=1 height=3.000 ratio=0.000 "
           "width=28.000 angle=0.000 font=Arial bold=0 italic=0 "
           "|/no/such/folder/kitchen.png");
    EXPECT_LT(image, off);
    EXPECT_LT(off, frame);
    EXPECT_LT(frame, name);
    // The box runs from 15000 to 19000 and 10000 to 12000, so the frame's edges are cut at x 16200
    // and y 11280; with clipping off, each line call is followed by its own raw move and line.
    const Lines frame_lines(calls.begin() + frame, calls.begin() + frame + 10);
    EXPECT_EQ(frame_lines, (Lines{"move 15000.000 10000.000", "line 16200.000 10000.000",
                                  "raw_move 15000.000 10000.000", "raw_line 16200.000 10000.000",
                                  "line 16200.000 11280.000", "raw_move 16200.000 10000.000",
                                  "raw_line 16200.000 11280.000", "line 15000.000 11280.000",
                                  "raw_move 16200.000 11280.000", "raw_line 15000.000 11280.000"}));
    // Then the same window again, and the slot's own end of clipping.
    const Lines tail(calls.end() - 2, calls.end());
    EXPECT_EQ(tail, (Lines{"clip_begin 600.000 600.000 16200.000 11280.000", "clip_end"}));
    // The cross's diagonals were cut by the device: nothing outside the window.
    for (int i = image; i < off; ++i) {
        double x = 0, y = 0;
        if (calls[i].rfind("raw_", 0) != 0) continue;
        std::sscanf(calls[i].c_str() + calls[i].find(' '), "%lf %lf", &x, &y);
        EXPECT_TRUE(x >= 600 - 1e-6 && x <= 16200 + 1e-6 && y >= 600 - 1e-6 && y <= 11280 + 1e-6)
            << calls[i];
    }
    // Exactly one pen change in the clipped part: the cross is drawn with a single pen selection.
    EXPECT_EQ(std::count(calls.begin() + image, calls.begin() + off, "pen 1"), 1);
}

// ---- 2D content and sheet texts ----------------------------------------------------------

TEST(PlotSharedSlots, ContentTextsSkipQuestionMarksAndEmptyExpansions) {
    PlotFixture doc;
    plot_sheet_set_name(doc.d, 1, "");
    const int col = doc.add(-5);
    PlotViewport& v = doc.vp(1, col);
    v.origin_x = 1000;
    v.origin_y = 2000;
    Drawing2D* c = &v.content;
    const char* texts[] = {"?", "??", "$NAME", "A$NR", nullptr};
    for (int i = 0; texts[i]; ++i)
        ASSERT_EQ(hatch_pattern_add_item(c, 3, 10.0 * i, 5, texts[i], 12, 40, 2.5, 0.8, 90, "Arial",
                                         1, 0),
                  i + 1);
    for (bool spec : {true, false}) {
        SCOPED_TRACE(spec ? "text_spec" : "text");
        RecordingDevice rec(doc.d);
        // Without text_spec the slot falls back to the text operation, which carries no width.
        if (!spec) rec.ops.text_spec = nullptr;
        rec.ops.content_2d(rec.dev(), 1, col);
        if (spec) {
            EXPECT_EQ(rec.matching("text"),
                      (Lines{"text_spec 1400.000 2200.000 align=12 pen=3 height=2.500 ratio=0.800 "
                             "width=40.000 angle=90.000 font=Arial bold=1 italic=0 |??",
                             "text_spec 2200.000 2200.000 align=12 pen=3 height=2.500 ratio=0.800 "
                             "width=40.000 angle=90.000 font=Arial bold=1 italic=0 |A1"}));
        } else {
            EXPECT_EQ(rec.matching("text"),
                      (Lines{"text 1400.000 2200.000 align=12 pen=3 height=2.500 ratio=0.800 "
                             "font=Arial bold=1 italic=0 |??",
                             "text 2200.000 2200.000 align=12 pen=3 height=2.500 ratio=0.800 "
                             "font=Arial bold=1 italic=0 |A1"}));
        }
    }
}

TEST(PlotSharedSlots, ContentSegmentsRunTheirPathLengthAndSkipAbsentOnes) {
    PlotFixture doc;
    const int col = doc.add(-11);
    PlotViewport& v = doc.vp(1, col);
    v.origin_x = 1000;
    v.origin_y = 2000;
    Drawing2D* c = &v.content;
    ASSERT_EQ(hatch_pattern_alloc(3, 3, 0, 0, c), 0);
    // Points and segments are indexed from 1; entry 0 of each local table is never copied.
    c->pointCount = 3;
    const double pts[4][2] = {{0, 0}, {0, 0}, {10, 0}, {15, 0}};
    for (int i = 1; i <= 3; ++i) {
        c->points[i][0] = pts[i][0];
        c->points[i][1] = pts[i][1];
    }
    c->segmentCount = 3;
    const int seg[4][4] = {{0, 0, 0, 0}, {1, 2, 2, 4}, {2, 3, 2, 4}, {2, 3, 0, 5}};
    for (int i = 1; i <= 3; ++i) {
        c->segmentStart[i] = seg[i][0];
        c->segmentEnd[i] = seg[i][1];
        c->segmentLineType[i] = seg[i][2];
        c->segmentPen[i] = seg[i][3];
    }
    RecordingDevice rec(doc.d);
    // With delegation off and the slot called directly, the recording holds the slot's own calls,
    // not the raw strokes below them.
    rec.delegate = false;
    rec.ops.content_2d = plot_slot_2d_content;
    rec.ops.content_2d(rec.dev(), 1, col);
    // A chain: the second segment goes on from the first's length (10 mm).
    EXPECT_EQ(rec.take(), (Lines{"line_type 2", "pen 4", "move_phase 1000.000 2000.000 0.000",
                                 "line_phase 1400.000 2000.000 400.000", "line_type 2", "pen 4",
                                 "move_phase 1400.000 2000.000 400.000",
                                 "line_phase 1600.000 2000.000 600.000"}));
    // Worked arrays the slot allocates while drawing are released and their pointer reset once it
    // returns.
    EXPECT_EQ(c->startLengths, nullptr) << "the scratch arrays are detached";
}

TEST(PlotSharedSlots, AnObjectViewShowsThePositionNumberOfItsPart) {
    PlotFixture doc;
    const int part = doc_add_part(doc.d, 1);
    ASSERT_GT(part, 0);
    ASSERT_EQ(doc_part_set_id(doc.d, part, 1234), 0);
    ASSERT_EQ(doc_part_set_position_number(doc.d, part, "P7"), 0);
    const int col = doc.add(kPlotKindObjectView);
    Drawing2D* c = &doc.vp(1, col).content;
    // This first text holds the part's id, 1234, which the slot is expected to print as the part's
    // position number.
    ASSERT_EQ(hatch_pattern_add_item(c, 2, 1, 1, "1234", 12, 99, 3, 0, 0, "Arial", 0, 0), 1);
    ASSERT_EQ(hatch_pattern_add_item(c, 2, 5, 5, "more", 12, 99, 3, 0, 0, "Arial", 0, 0), 2);
    RecordingDevice rec(doc.d);
    rec.ops.content_2d(rec.dev(), 1, col);
    const Lines texts = rec.matching("text");
    ASSERT_EQ(texts.size(), 1u) << "only the first entry";
    EXPECT_NE(texts[0].find("|P7"), std::string::npos) << texts[0];
    // The item's stored width of 99 is not used, so the text is sized to the printed number
    // instead.
    EXPECT_EQ(texts[0].find("width=99.000"), std::string::npos) << "sized to the number";
}

TEST(PlotSharedSlots, ASheetTextStandsAtTheUpperLeftCornerOfItsWindow) {
    PlotFixture doc;
    const int col = doc.add(kPlotKindSheetText);
    RecordingDevice rec(doc.d);
    // A sheet-text viewport with no content text returns -1 and draws no text.
    EXPECT_EQ(plot_slot_sheet_text(rec.dev(), 1, col), -1) << "no text, nothing drawn";
    EXPECT_TRUE(rec.matching("text").empty());
    doc.set_content_text(1, col, "Page $NR");
    plot_viewport_set_window(doc.d, 1, col, 10, 20, 30, 40);
    PlotViewport& v = doc.vp(1, col);
    v.text_align = 7;
    v.text_pen = 5;
    v.text_height = 4.0;
    std::strcpy(v.text_font, "Courier New");
    const double x = plot_viewport_to_sheet_x(*doc, 1, col, 10);
    // The expected position is the window's smallest x, 10, and largest y, 40, converted to sheet
    // units: its upper left corner.
    const double y = plot_viewport_to_sheet_y(*doc, 1, col, 40);
    EXPECT_EQ(plot_slot_sheet_text(rec.dev(), 1, col), 0);
    const Lines texts = rec.matching("text_spec");
    ASSERT_EQ(texts.size(), 1u);
    char head[64];
    std::snprintf(head, sizeof head, "text_spec %.3f %.3f align=7 pen=5 height=4.000", x, y);
    EXPECT_EQ(texts[0].rfind(head, 0), 0u) << texts[0];
    EXPECT_NE(texts[0].find("font=Courier New"), std::string::npos);
    // Sheet texts are passed on with their $NR field unexpanded, unlike content texts.
    EXPECT_NE(texts[0].find("|Page $NR"), std::string::npos) << "sheet texts keep their fields";
}

}  // namespace KV_FILE_ID

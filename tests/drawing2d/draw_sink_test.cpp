// The drawing sinks without a screen: the base's running lengths, and the
// plot sink's transform, its outline of a triangle on a device that cannot
// fill, and what it drops on a device without the slots.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "drawing2d/draw_sink.h"
#include "recording_device.h"
#include "recording_sink.h"

namespace KV_FILE_ID {
using namespace kvtest;

using Lines = std::vector<std::string>;

// The third number of each record is the running length: 5 after the 3-4-5 leg, 9 after the
// further 4 up, then 0 at the move to (10, 10), so the last line reads 2.
TEST(DrawSinkBase, LinesCarryTheRunningLengthAndEveryMoveStartsAgain) {
    RecordingSink rec;
    DrawSink* s = rec.sink();
    s->ops->move_to(s, 0, 0);
    s->ops->line_to(s, 3, 4);
    s->ops->line_to(s, 3, 8);
    s->ops->move_to(s, 10, 10);
    s->ops->line_to(s, 10, 12);
    EXPECT_EQ(rec.take(),
              (Lines{"move 0.000 0.000 0.000", "line 3.000 4.000 5.000", "line 3.000 8.000 9.000",
                     "move 10.000 10.000 0.000", "line 10.000 12.000 2.000"}));
    // The pen ends at the last line's end, and drawn_length holds only what was drawn since the
    // last move.
    EXPECT_EQ(s->pen_x, 10.0);
    EXPECT_EQ(s->pen_y, 12.0);
    EXPECT_EQ(s->drawn_length, 2.0);
}

// The three numbers after the ops pointer start nonzero, so the zero checks below show that
// sink_init resets the pen position and running length.
TEST(DrawSinkBase, InitAndClear) {
    DrawSink s{nullptr, 5, 6, 7};
    sink_init(&s);
    ASSERT_NE(s.ops, nullptr);
    EXPECT_EQ(s.ops->move_to, &sink_move_to);
    EXPECT_EQ(s.ops->line_to, &sink_line_to);
    EXPECT_EQ(s.ops->pen, nullptr);  // the implementation's slots are empty
    EXPECT_EQ(s.ops->move_phase, nullptr);
    EXPECT_EQ(s.pen_x, 0.0);
    EXPECT_EQ(s.pen_y, 0.0);
    EXPECT_EQ(s.drawn_length, 0.0);
    // sink_base_clear leaves the sink without its ops table.
    sink_base_clear(&s);
    EXPECT_EQ(s.ops, nullptr);
}

// ---- the plot sink ---------------------------------------------------------------------

class PlotSink : public ::testing::Test {
protected:
    // The recording device is set up before sink_plot_init is handed its dev() handle, and every
    // test below shares this sink.
    PlotSink() : device_(nullptr) {
        device_.delegate = false;
        sink_plot_init(&sink_, device_.dev());
    }
    // Each test's sink is freed when the fixture goes.
    ~PlotSink() override { sink_plot_free(&sink_); }
    DrawSink* s() { return &sink_.base; }

    RecordingDevice device_;
    PlotDrawSink sink_;
};

TEST_F(PlotSink, StartsUnscaledAndIsClearedByFree) {
    EXPECT_EQ(sink_.device, device_.dev());
    EXPECT_EQ(sink_.scale, 1.0);
    EXPECT_EQ(sink_.offset_x, 0.0);
    EXPECT_EQ(sink_.offset_y, 0.0);
    EXPECT_EQ(s()->ops->move_to, &sink_move_to);
    EXPECT_EQ(s()->ops->line_to, &sink_line_to);
    // A second sink gets a non-default scale and offset, so the zero checks after sink_plot_free
    // show that free resets them and does not just keep init's defaults.
    PlotDrawSink other;
    sink_plot_init(&other, device_.dev());
    other.scale = 3;
    other.offset_x = 4;
    sink_plot_free(&other);
    EXPECT_EQ(other.device, nullptr);
    EXPECT_EQ(other.base.ops, nullptr);
    EXPECT_EQ(other.scale, 0.0);
    EXPECT_EQ(other.offset_x, 0.0);
}

// Points map as point times scale plus offset, so (1, 1) becomes (12, 22). Lengths scale as well:
// the diagonal's 1.414 becomes 2.828, and the unit step up adds 2, giving 4.828. The line width
// leaves no record.
TEST_F(PlotSink, ScalesAndOffsetsPointsAndLengths) {
    sink_.scale = 2;
    sink_.offset_x = 10;
    sink_.offset_y = 20;
    s()->ops->pen(s(), 7);
    s()->ops->line_type(s(), 3);
    s()->ops->line_width(s(), 4.0);  // widths are the plot pens' own
    s()->ops->move_to(s(), 0, 0);
    s()->ops->line_to(s(), 1, 1);
    s()->ops->line_to(s(), 1, 2);
    EXPECT_EQ(device_.take(),
              (Lines{"pen 7", "line_type 3", "move_phase 10.000 20.000 0.000",
                     "line_phase 12.000 22.000 2.828", "line_phase 12.000 24.000 4.828"}));
    EXPECT_EQ(sink_.pen, 7);
    EXPECT_EQ(sink_.line_type, 3);
}

// With a filled-triangle slot the corners pass through the same transform in a single call, so (0,
// 1) becomes (10, 2) at scale 2 and offset 10. The fill's pen goes along with it.
TEST_F(PlotSink, FillsTrianglesOnADeviceThatCan) {
    sink_.scale = 2;
    sink_.offset_x = 10;
    TriangleFill fill{};
    fill.pen = 4;
    fill.outline_edges = 7;
    s()->ops->triangle(s(), 0, 0, 1, 0, 0, 1, &fill);
    EXPECT_EQ(device_.take(),
              (Lines{"filled_triangle 10.000 0.000 12.000 0.000 10.000 2.000 pen=4"}));
}

// Without a filled-triangle slot: the outlined edges, solid in the fill's
// pen, then the sink's own pen and line type again.
TEST_F(PlotSink, OutlinesTrianglesOnADeviceThatCannotFill) {
    // Clearing the slot forces the outline path.
    device_.ops.filled_triangle = nullptr;
    sink_.offset_x = 100;
    s()->ops->pen(s(), 2);
    s()->ops->line_type(s(), 5);
    // The sink's own pen and line type records are discarded, so each case's expectation starts
    // empty.
    device_.take();
    const Lines before{"pen 9", "line_type 1"};
    const Lines after{"pen 2", "line_type 5"};
    const std::string p0 = "100.000 0.000", p1 = "110.000 0.000", p2 = "100.000 10.000";
    struct Case {
        int edges;
        Lines lines;
    };
    // outline_edges is a mask: 1 is p0 to p1, 2 is p1 to p2, 4 is p2 to p0. Edges that follow on
    // join into one polyline. Mask 5 needs a second move, because p0-p1 and p2-p0 do not chain in
    // that order. Mask 0 still switches pens and restores them.
    const Case cases[] = {
        {7, {"move " + p0, "line " + p1, "line " + p2, "line " + p0}},
        {1, {"move " + p0, "line " + p1}},
        {2, {"move " + p1, "line " + p2}},
        {4, {"move " + p2, "line " + p0}},
        {3, {"move " + p0, "line " + p1, "line " + p2}},
        {5, {"move " + p0, "line " + p1, "move " + p2, "line " + p0}},
        {6, {"move " + p1, "line " + p2, "line " + p0}},
        {0, {}},
    };
    for (const Case& c : cases) {
        TriangleFill fill{};
        fill.pen = 9;
        fill.outline_edges = c.edges;
        s()->ops->triangle(s(), 0, 0, 10, 0, 0, 10, &fill);
        Lines expected = before;
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        expected.insert(expected.end(), after.begin(), after.end());
        EXPECT_EQ(device_.take(), expected) << "edges " << c.edges;
    }
}

// Positions scale and shift but sizes do not: (1, 2) at scale 40 and x offset 1000 lands on (1040,
// 80), while heights 2.5 and 3.5 and width 12 pass unchanged.
TEST_F(PlotSink, TextsMoveButKeepTheirSizes) {
    sink_.scale = 40;
    sink_.offset_x = 1000;
    DrawTextSpec text{};
    text.text = "A";
    text.pen = 3;
    text.height = 2.5;
    TextItemSpec item{};
    item.text = "B";
    item.pen = 3;
    item.height = 3.5;
    item.layout_width = 12;
    EXPECT_EQ(s()->ops->text(s(), 1, 2, &text), 0);
    EXPECT_EQ(s()->ops->text_item(s(), 1, 2, &item), 0);
    EXPECT_EQ(device_.matching("text"),
              (Lines{"text 1040.000 80.000 align=0 pen=3 height=2.500 ratio=0.000 font= bold=0 "
                     "italic=0 |A",
                     "text_spec 1040.000 80.000 align=0 pen=3 height=3.500 ratio=0.000 "
                     "width=12.000 angle=0.000 font= bold=0 italic=0 |B"}));
}

// A device fills only the slots it supports: the sink tests each one and
// drops what has no slot, texts answering 0.
TEST_F(PlotSink, DropsWhatTheDeviceHasNoSlotFor) {
    // A default PlotDeviceOps has no slots at all.
    device_.ops = PlotDeviceOps{};
    DrawTextSpec text{};
    text.text = "A";
    text.pen = 1;
    TextItemSpec item{};
    item.text = "B";
    item.pen = 1;
    TriangleFill fill{};
    fill.outline_edges = 7;
    s()->ops->pen(s(), 1);
    s()->ops->line_type(s(), 2);
    s()->ops->move_to(s(), 0, 0);
    s()->ops->line_to(s(), 1, 1);
    s()->ops->triangle(s(), 0, 0, 1, 0, 0, 1, &fill);
    // A null fill is passed as well; on this device it yields no record either.
    s()->ops->triangle(s(), 0, 0, 1, 0, 0, 1, nullptr);
    EXPECT_EQ(s()->ops->text(s(), 0, 0, &text), 0);
    EXPECT_EQ(s()->ops->text_item(s(), 0, 0, &item), 0);
    EXPECT_TRUE(device_.take().empty());
    // The pen and line type are kept on the sink even though the device was told nothing.
    EXPECT_EQ(sink_.pen, 1);  // still remembered
    EXPECT_EQ(sink_.line_type, 2);
}

}  // namespace KV_FILE_ID

// The overlay state that running commands leave for the views: rubber line
// and its text, markers, pending points, the drag frame, the text
// placement mode, and which parts the lists show.
#include "views/overlay_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "drawing2d/texts.h"
#include "model/part_info_columns.h"
#include "model/part_kinds.h"
#include "model/part_table.h"
#include "platform/message_box.h"
#include "tests/support/test_document.h"
#include "views/view_services.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Clears each kind of overlay state the cases touch and turns the forced growth failure off. The
// calls take no document, so whatever one case leaves would otherwise reach the next. It runs in
// SetUp, in TearDown and again before every case of the table.
void reset_state() {
    view_markers_free();
    view_markers_fail_growth(false);
    view_pending_points_free();
    view_temp_lines_free();
    view_rubber_set_start(0, 0, 0);
    view_overlay_set_text("");
    // All options are zeroed before the frame is switched off, because a later rectangle reuses
    // the last options; see the rectangle case below.
    view_drag_frame_set(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    view_drag_frame_off(nullptr);
    view_text_overlay_mode_set(0);
}

// A plain triple, so the readers that write through three pointers can be checked with one call.
struct Xyz {
    double x, y, z;
};
Xyz rubber_start() {
    Xyz p{};
    view_rubber_start(&p.x, &p.y, &p.z);
    return p;
}
Xyz rubber_end() {
    Xyz p{};
    view_rubber_end(&p.x, &p.y, &p.z);
    return p;
}
// The coordinates start at 9 rather than 0, so the out-of-range case proves the reader writes
// zeros itself instead of leaving its outputs untouched.
Xyz marker_start(int i) {
    Xyz p{9, 9, 9};
    view_marker_start(i, &p.x, &p.y, &p.z);
    return p;
}
Xyz marker_end(int i) {
    Xyz p{9, 9, 9};
    view_marker_end(i, &p.x, &p.y, &p.z);
    return p;
}
void expect_xyz(const Xyz& p, double x, double y, double z) {
    EXPECT_EQ(p.x, x);
    EXPECT_EQ(p.y, y);
    EXPECT_EQ(p.z, z);
}

// Message boxes are scripted, so a failing add records its message instead of waiting for a click;
// the growth-failure case reads those records.
class OverlayState : public ::testing::Test {
protected:
    void SetUp() override {
        reset_state();
        platform_message_box_set_scripted(true);
        platform_message_box_clear_shown();
    }
    void TearDown() override { reset_state(); }
    StartedDocument doc;
};

// Every case gets a fresh reset and display_pen[13] = 37 on the same document, so a pen of 0
// resolves to 37 unless the case changes that word.
TEST_F(OverlayState, WhatCommandsLeaveAndReadBack) {
    struct Case {
        const char* name;
        std::function<void(Document&)> run;
    };
    const Case cases[] = {
        {"a rubber start without an end is a zero-length line at the start",
         [](Document&) {
             // Setting the start again after an end collapses the end onto the new start.
             view_rubber_set_start(1, 2, 3);
             view_rubber_set_end(4, 5, 6);
             view_rubber_set_start(7, 8, 9);
             expect_xyz(rubber_start(), 7, 8, 9);
             expect_xyz(rubber_end(), 7, 8, 9);
         }},
        {"pen 0 stores overlay pen 37, the word as it stands now",
         [](Document& d) {
             // The arguments are end symbol, pen, width, linetype and arrow angle, as the readers
             // of marker 3 show. Pen 0 is replaced by word 13 of display_pen at the moment of the
             // add.
             EXPECT_EQ(view_markers_add(d, 1, 0, 2, 1, 18.0), 1);
             EXPECT_EQ(view_marker_pen(1), 37);
             d.display_pen[13] = 5;  // the word whose default is 37
             EXPECT_EQ(view_markers_add(d, 0, 0, 1, 1, 0.0), 2);
             EXPECT_EQ(view_marker_pen(2), 5);
             // Pen -1 is stored unchanged, and a plain add has kind 0.
             EXPECT_EQ(view_markers_add(d, 1, -1, 2, 3, 18.0), 3);
             EXPECT_EQ(view_marker_pen(3), -1);  // chosen by facing when drawn
             EXPECT_EQ(view_marker_end_symbol(3), 1);
             EXPECT_EQ(view_marker_width(3), 2);
             EXPECT_EQ(view_marker_linetype(3), 3);
             EXPECT_EQ(view_marker_arrow_angle(3), 18.0);
             EXPECT_EQ(view_marker_kind(3), 0);
         }},
        {"a measured rubber line copies the overlay text, an arrow does not",
         [](Document& d) {
             // Kind 2 copies the overlay text and kind 1 leaves it empty. Both kinds take width 3,
             // linetype 1, angle 25, end symbol 1 and the word-13 pen, and both end at the rubber
             // end.
             view_rubber_set_start(0, 0, 0);
             view_rubber_set_end(100, 0, 0);
             view_overlay_set_text("100");
             EXPECT_EQ(view_markers_add_rubber_line(d, 2), 1);
             EXPECT_EQ(view_markers_add_rubber_line(d, 1), 2);
             EXPECT_STREQ(view_marker_text(1), "100");
             EXPECT_STREQ(view_marker_text(2), "");
             for (int i : {1, 2}) {
                 SCOPED_TRACE(i);
                 EXPECT_EQ(view_marker_kind(i), i == 1 ? 2 : 1);
                 EXPECT_EQ(view_marker_pen(i), 37);
                 EXPECT_EQ(view_marker_width(i), 3);
                 EXPECT_EQ(view_marker_linetype(i), 1);
                 EXPECT_EQ(view_marker_arrow_angle(i), 25.0);
                 EXPECT_EQ(view_marker_end_symbol(i), 1);
                 expect_xyz(marker_end(i), 100, 0, 0);
             }
             // The marker keeps its own copy.
             view_overlay_set_text("other");
             EXPECT_STREQ(view_marker_text(1), "100");
         }},
        {"the reset answers the old count and numbering starts again",
         [](Document& d) {
             // The reset returns how many markers it dropped, so a second reset returns 0.
             // Numbering restarts at 1, and an explicit pen such as 7 is kept as given.
             view_markers_add(d, 1, 0, 2, 1, 18.0);
             view_markers_add(d, 1, 0, 2, 1, 18.0);
             EXPECT_EQ(view_markers_reset(), 2);
             EXPECT_EQ(view_marker_count(), 0);
             EXPECT_EQ(view_markers_reset(), 0);
             EXPECT_EQ(view_markers_add(d, 0, 7, 1, 1, 0.0), 1);
             EXPECT_EQ(view_marker_pen(1), 7);
             expect_xyz(marker_start(1), 0, 0, 0);
         }},
        {"a list that cannot grow says so and keeps what it held",
         [](Document& d) {
             // While growth fails, both add paths return -1. The one marker already held keeps its
             // pen 4, and each failure shows one message, so two are recorded.
             view_markers_add(d, 1, 4, 2, 1, 18.0);
             view_markers_fail_growth(true);
             EXPECT_EQ(view_markers_add(d, 1, 0, 2, 1, 18.0), -1);
             EXPECT_EQ(view_markers_add_rubber_line(d, 2), -1);
             view_markers_fail_growth(false);
             EXPECT_EQ(view_marker_count(), 1);
             EXPECT_EQ(view_marker_pen(1), 4);
             const auto& shown = platform_message_box_shown();
             ASSERT_EQ(shown.size(), 2u);
             EXPECT_NE(shown[0].text.find("internal error"), std::string::npos) << shown[0].text;
         }},
        {"readers out of range answer zeros",
         [](Document& d) {
             // Two markers exist, so index 3 is one past the end. Index 0 is out of range as well,
             // because markers are numbered from 1.
             view_markers_add(d, 1, 5, 2, 3, 18.0);
             view_marker_set_end(1, 1, 1);
             view_overlay_set_text("x");
             view_markers_add_rubber_line(d, 2);
             for (int i : {-1, 0, 3, 1000000}) {
                 SCOPED_TRACE(i);
                 expect_xyz(marker_start(i), 0, 0, 0);
                 expect_xyz(marker_end(i), 0, 0, 0);
                 EXPECT_EQ(view_marker_pen(i), 0);
                 EXPECT_EQ(view_marker_linetype(i), 0);
                 EXPECT_EQ(view_marker_width(i), 0);
                 EXPECT_EQ(view_marker_kind(i), 0);
                 EXPECT_EQ(view_marker_end_symbol(i), 0);
                 EXPECT_EQ(view_marker_arrow_angle(i), 0.0);
                 EXPECT_STREQ(view_marker_text(i), "");
             }
             // The arguments are x, y, kind, size and pen, as the shifting case confirms. With one
             // point, only index 1 is valid.
             view_pending_points_add(1, 2, 1, 1.5, 37);
             for (int i : {0, 2, -5}) {
                 const PendingPoint p = view_pending_point(i);
                 EXPECT_EQ(p.x, 0.0);
                 EXPECT_EQ(p.kind, 0);
                 EXPECT_EQ(p.pen, 0);
                 EXPECT_EQ(p.size, 0.0);
             }
             // Removing index 0 or 2 with a single point does nothing, so the count stays at 1.
             view_pending_points_remove(0);
             view_pending_points_remove(2);
             EXPECT_EQ(view_pending_point_count(), 1);
             EXPECT_EQ(view_temp_line(1).pen, 0);
             EXPECT_EQ(view_temp_segment(0).pen, 0);
         }},
        {"removing a pending point shifts the later ones; the last only lowers the count",
         [](Document&) {
             // Point i holds x i, y -i, kind 1 + i % 3, size 0.5·i and pen i.
             for (int i = 1; i <= 12; ++i) view_pending_points_add(i, -i, 1 + i % 3, 0.5 * i, i);
             view_pending_points_remove(12);
             EXPECT_EQ(view_pending_point_count(), 11);
             EXPECT_EQ(view_pending_point(11).x, 11.0);
             // Removing point 2 moves point 3 into its slot: x 3, y -3, kind 1 + 3 % 3 = 1, size
             // 1.5, pen 3.
             view_pending_points_remove(2);
             EXPECT_EQ(view_pending_point_count(), 10);
             const PendingPoint p = view_pending_point(2);
             EXPECT_EQ(p.x, 3.0);
             EXPECT_EQ(p.y, -3.0);
             EXPECT_EQ(p.kind, 1);
             EXPECT_EQ(p.pen, 3);
             EXPECT_EQ(p.size, 1.5);
             view_pending_points_clear();
             EXPECT_EQ(view_pending_point_count(), 0);
         }},
        {"the overlay text keeps 131 bytes, never part of a character",
         [](Document& d) {
             // 200 bytes are cut to 131.
             view_overlay_set_text(std::string(200, 'a').c_str());
             EXPECT_EQ(std::strlen(view_overlay_text()), 131u);
             // 130 ASCII bytes and a two-byte character: it would end at 132.
             const std::string cut = std::string(130, 'b') + "\xC3\xA9" + "c";
             // 130 bytes plus the two-byte character would reach 132. The whole character is
             // dropped, and so is the 'c' after it.
             view_overlay_set_text(cut.c_str());
             EXPECT_EQ(std::string(view_overlay_text()), std::string(130, 'b'));
             // 129 bytes and the same character end exactly at 131.
             const std::string fits = std::string(129, 'b') + "\xC3\xA9" + "c";
             // 129 + 2 = 131 fits exactly, so only the trailing 'c' is lost.
             view_overlay_set_text(fits.c_str());
             EXPECT_EQ(std::string(view_overlay_text()), fits.substr(0, 131));
             view_overlay_set_text(nullptr);
             EXPECT_STREQ(view_overlay_text(), "");
             // A measured marker copies the whole kept text.
             view_overlay_set_text(std::string(300, 'z').c_str());
             // The marker copies the text as already cut, so it holds 131 bytes.
             view_markers_add_rubber_line(d, 2);
             EXPECT_EQ(std::strlen(view_marker_text(1)), 131u);
         }},
        {"a rectangle after the frame was off shows it with the last options",
         [](Document&) {
             // The arguments are x, y, width, height, keep_pen, no_handles, solid_outline,
             // mid_edge_mode, rotation_handle, anchor_corner and pen. set_rect switches the frame
             // on again with these options and stores a negative width as given.
             view_drag_frame_set(1, 2, 3, 4, 1, 1, 1, 1, 0, 9, 38);
             view_drag_frame_off(nullptr);
             EXPECT_EQ(view_drag_frame_is_on(), 0);
             view_drag_frame_set_rect(10, 20, -30, 40);
             EXPECT_EQ(view_drag_frame_is_on(), 1);
             const DragFrame& f = view_drag_frame();
             EXPECT_EQ(f.x, 10);
             EXPECT_EQ(f.y, 20);
             EXPECT_EQ(f.width, -30);
             EXPECT_EQ(f.height, 40);
             EXPECT_EQ(f.keep_pen, 1);
             EXPECT_EQ(f.no_handles, 1);
             EXPECT_EQ(f.solid_outline, 1);
             EXPECT_EQ(f.mid_edge_mode, 1);
             EXPECT_EQ(f.rotation_handle, 0);
             EXPECT_EQ(f.anchor_corner, 9);
             EXPECT_EQ(f.pen, 38);
             // A new set clears what it is not given.
             view_drag_frame_set(0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 37);
             EXPECT_EQ(view_drag_frame().no_handles, 0);
             EXPECT_EQ(view_drag_frame().anchor_corner, 0);
             EXPECT_EQ(view_drag_frame().rotation_handle, 1);
         }},
        {"the frame's derived sizes follow its rectangle and the pixel size",
         [](Document&) {
             // Centre = (100 + 400/2, 200 + 300/2) = (300, 350) and quarter_y = 300/4 = 75. Here
             // tick_x and tick_y are 8 % of the sides (32, 24). r is 3 pixels at 2 units a pixel.
             // arrow_dx and arrow_dy are 45 × 4/5 and 45 × 3/5. diagonal_angle = atan(400/300) in
             // degrees.
             view_drag_frame_set(100, 200, 400, 300, 1, 1, 1, 1, 0, 0, 37);
             const DragFrameSizes s = view_drag_frame_derive(0.5);  // 2 units a pixel
             EXPECT_DOUBLE_EQ(s.centre_x, 300);
             EXPECT_DOUBLE_EQ(s.centre_y, 350);
             EXPECT_DOUBLE_EQ(s.tick_x, 32);
             EXPECT_DOUBLE_EQ(s.tick_y, 24);
             EXPECT_DOUBLE_EQ(s.quarter_y, 75);
             EXPECT_DOUBLE_EQ(s.r, 6);
             EXPECT_DOUBLE_EQ(s.arrow, 45);
             EXPECT_DOUBLE_EQ(s.arrow_dx, 36);  // along the 4:3 diagonal
             EXPECT_DOUBLE_EQ(s.arrow_dy, 27);
             EXPECT_DOUBLE_EQ(s.anchor_r2, 10);
             EXPECT_NEAR(s.diagonal_angle, 53.130102, 1e-6);
         }},
        {"the text placement mode and its text",
         [](Document& d) {
             // An argument of -1 only reads the text (0 at first). A value of 4 sets the text and
             // switches to mode 2. Setting mode 3 afterwards keeps text 4.
             EXPECT_EQ(view_text_overlay_text(-1), 0);
             EXPECT_EQ(view_text_overlay_text(4), 4);
             EXPECT_EQ(view_text_overlay_mode(), 2);
             view_text_overlay_mode_set(3);
             EXPECT_EQ(view_text_overlay_text(-1), 4);
             EXPECT_EQ(view_text_overlay_mode(), 3);
             // Clearing the text selection ends any placement.
             text2d_clear_selection(&d);
             EXPECT_EQ(view_text_overlay_mode(), 0);
         }},
        {"the label line and the clear of the temporary lines",
         [](Document&) {
             // The third argument is read back as the angle and the fourth as the view type.
             // Clearing the temporary lines switches the label line off too.
             view_temp_label_line_set(1, 2, 30, -1, 25);
             TempLabelLine l = view_temp_label_line();
             EXPECT_EQ(l.on, 1);
             EXPECT_EQ(l.view_type, -1);
             EXPECT_EQ(l.angle, 30);
             view_temp_lines_clear();
             EXPECT_EQ(view_temp_label_line().on, 0);
             EXPECT_EQ(view_temp_line_count(), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_state();
        platform_message_box_clear_shown();
        doc->display_pen[13] = 37;
        c.run(*doc);
    }
}

// Only -1 to -3 give -1. Zero, -4, -6 and the positive types give 1.
TEST(ViewTypeSign, ReversedStandardViewsOnly) {
    const struct {
        int type, sign;
    } cases[] = {{-1, -1}, {-2, -1}, {-3, -1}, {1, 1}, {2, 1}, {3, 1},
                 {0, 1},   {-4, 1},  {5, 1},   {6, 1}, {-6, 1}};
    for (const auto& c : cases) EXPECT_EQ(view_type_sign(c.type), c.sign) << c.type;
}

// Each case adds a fresh part to the same document, so the index p grows from case to case. Kinds
// 41, 42 and 33 are never shown. Workshop bit 0x8 or 0x2 hides a part, while 0x1 alone or 0xC000
// do not. The hidden flag hides a part of any kind.
TEST_F(OverlayState, VisiblePartsOfTheLists) {
    struct Case {
        const char* name;
        int kind;
        int flags;
        bool hidden;
        int expected;
    };
    const Case cases[] = {
        {"an ordinary part", 1, 0, false, 1},
        {"bore holes", 41, 0, false, 0},
        {"a separated footprint", 42, 0, false, 0},
        {"kind 33", 33, 0, false, 0},
        {"workshop flags 8 alone", 1, 0x8, false, 0},
        {"workshop flags 8 with laid flat and nested", 1, 0xC008, false, 0},
        {"laid flat and nested without 8", 1, 0xC000, false, 1},
        {"workshop bit 2", 1, 0x2, false, 0},
        {"another workshop bit", 1, 0x1, false, 1},
        {"a hidden part", 1, 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int p = doc_add_part_with_entry(doc.d, 0, c.kind, 1, 0, 1, 0, 0, 0);
        ASSERT_GT(p, 0);
        doc_part_set_workshop_flags(doc.d, p, c.flags, 0);
        if (c.hidden) doc_part_set_hidden(doc.d, p, 1, 0);
        EXPECT_EQ(view_element_is_visible_part(*doc, p), c.expected);
    }
    // Index 0 and one past the last part both answer 0.
    EXPECT_EQ(view_element_is_visible_part(*doc, 0), 0);
    EXPECT_EQ(view_element_is_visible_part(*doc, doc->parts.count + 1), 0);
}

}  // namespace KV_FILE_ID

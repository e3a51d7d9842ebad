// The plot view's overlays, judged on the segments that reach the line
// batch: the pick circle and crosshair at the mouse, the frames of the
// selected sheet, viewports, sheet texts and 2D items as the view draws
// them and as the plot device lays them over a rendered sheet, and when a
// mouse move repaints the view.
#include "platform/gl_headers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "app/services_used.h"
#include "app/input_context.h"
#include "drawing2d/hatch_tables.h"
#include "gl_test_window.h"
#include "model/line_types.h"
#include "ogl2/line_batch.h"
#include "ogl2/linetype_textures.h"
#include "ogl2/pen_textures.h"
#include "ogl2/view_transform.h"
#include "plot/plot_sheets.h"
#include "tests/support/test_document.h"
#include "views/overlay_state.h"
#include "views/plot_display.h"
#include "views/plot_navigation.h"
#include "views/plot_overlays.h"
#include "views/view_messages.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Renders the plot view's overlays into an off-screen GL context and checks them by recording each
// flushed line batch as segments in sheet units, keyed by pen and line width. The fixture builds
// the pen and linetype tables, one A4 sheet and a plot display whose record the overlay pass
// reads; look_at sets that record and the camera transform together. Tests set the mouse, marks,
// selections, viewports and items, then run the view's pass, the device's item-frame pass or the
// repaint check, and compare the segments of one pen and width. g_segments is shared and cleared
// before each pass.
struct Segment {
    double x0, y0, x1, y1;
    int pen;
    float width;
};
std::vector<Segment> g_segments;

// Installed as the batch flush observer: only line batches count, consecutive vertex pairs form
// segments that take the pen of the second vertex and the batch's width, and an odd last vertex is
// dropped.
void record_flush(const LineBatch* b) {
    if (b->mode != kBatchLines) return;
    const LineBatchVertex* v = b->start;
    const auto n = b->current - b->start;
    for (long i = 0; i + 1 < n; i += 2)
        g_segments.push_back(Segment{v[i].x, v[i].y, v[i + 1].x, v[i + 1].y,
                                     static_cast<int>(v[i + 1].pen), b->line_width});
}

// The segments of one pen and width.
std::vector<Segment> drawn(int pen, float width) {
    std::vector<Segment> out;
    // Width is compared exactly; the overlays checked here use the whole widths 1, 2 and 3.
    for (const Segment& s : g_segments)
        if (s.pen == pen && s.width == width) out.push_back(s);
    return out;
}

// True when the segments run once around the rectangle x0..x1, y0..y1.
bool outlines(const std::vector<Segment>& s, double x0, double y0, double x1, double y1) {
    // Order and direction matter: exactly four segments running (x0, y0), (x1, y0), (x1, y1), (x0,
    // y1) and back, each end within 1e-3.
    if (s.size() != 4) return false;
    const double c[5][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    for (int k = 0; k < 4; ++k)
        if (std::fabs(s[k].x0 - c[k][0]) > 1e-3 || std::fabs(s[k].y0 - c[k][1]) > 1e-3 ||
            std::fabs(s[k].x1 - c[k + 1][0]) > 1e-3 || std::fabs(s[k].y1 - c[k + 1][1]) > 1e-3)
            return false;
    return true;
}

class PlotOverlays : public ::testing::Test {
protected:
    // The GL window must exist before the tables and textures; the linetype table is freed and
    // rebuilt at scale 1 so an earlier test's scale does not carry over.
    void SetUp() override {
        window_ = std::make_unique<GlTestWindow>(64, 64);
        ASSERT_TRUE(window_->ok());
        linetype_table_free();
        linetype_set_scale(1.0);
        linetype_table_init();
        ASSERT_EQ(ogl2_pen_colours_from_document(doc_.d), 0);
        ASSERT_EQ(ogl2_pen_widths_fixed(doc_.d, 0), 0);
        ogl2_linetype_textures_update();
        window_->make_current();
        ASSERT_EQ(plot_create_sheet(doc_.d, "A4", 0), 1);
        plot_sheet_set_size(doc_.d, 1, 11880, 8400);
        // The plot view answers the state message; it is never shown.
        view_ = std::make_unique<Ogl2PlotDisplay>(doc_.d);
        // Flag 8 in look_at keeps the 4000 x 3000 window as given; its 4:3 ratio matches the 400 x
        // 300 pane anyway.
        look_at(0, 4000, 0, 3000);
        // Cleared, then the observer installed last, so drawing done during setup is not recorded.
        g_segments.clear();
        ogl2_batch_set_flush_observer(record_flush);
    }
    // The observer goes first; the marker, mouse view, cursor feedback and drag frame are global
    // and reset here; the view and textures are released with the window's context current, before
    // the window itself and the dummy context.
    void TearDown() override {
        ogl2_batch_set_flush_observer(nullptr);
        ui2_apply_marker(0);
        ui2_forget_mouse_view();
        ui2_cursor_feedback_mode(0);
        view_drag_frame_off(nullptr);
        view_.reset();
        window_->make_current();
        ogl2_linetype_textures_cleanup();
        linetype_table_free();
        ogl2_pen_textures_free();
        window_.reset();
        ogl2_destroy_dummy_context();
    }
    // The view shows x0..x1, y0..y1 of the sheet on 400 x 300 pixels.
    void look_at(double x0, double x1, double y0, double y1) {
        *view_->state() = PlotViewState{plot_sheet_id(*doc_, 1), 8, x0, x1, y0, y1};
        view_plot_camera_setup(&transform_, view_->state(), rect_.aspect);
    }
    // Each pass starts from an empty dirty rect and returns the overlay's result, which the tests
    // expect to be 1 exactly when the view draws something.
    int pass() {
        window_->make_current();
        ViewDirtyRect dirty = kViewDirtyEmpty;
        return view_overlay_plot(doc_.d, nullptr, nullptr, h(), kViewIndexPlot, &rect_, &transform_,
                                 &dirty);
    }
    int needs_redraw() { return view_plot_needs_overlay_redraw(doc_.d, h(), kViewIndexPlot); }
    WindowHandle h() { return view_->msg_handle(); }
    void mouse_at(double u, double v) { ui2_note_mouse_view_position(h(), kViewIndexPlot, u, v); }
    // A viewport of kind `kind` over x0..x1, y0..y1 of the sheet.
    int viewport(int kind, double x0, double y0, double x1, double y1) {
        // Appended on sheet 1; the returned column addresses the viewport in the later calls and
        // in the tests.
        const int col = plot_append_viewport(doc_.d, 1);
        plot_viewport_set_kind(doc_.d, 1, col, kind);
        // Corners run counter-clockwise from (x0, y0), the order outlines expects.
        const double c[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        plot_viewport_set_rect(doc_.d, 1, col, c);
        return col;
    }
    // A title block viewport with one text item whose frame is x0..x1, y0..y1.
    Drawing2DItem* item(double x0, double y0, double x1, double y1) {
        const int col = viewport(kPlotKindTitleBlock, 0, 0, 100, 100);
        Drawing2D* d = plot_viewport_content_mut(doc_.d, 1, col);
        // Adds one text item to the title block's 2D content; its frame corners are then
        // overwritten so the test sets the box.
        EXPECT_EQ(hatch_pattern_add_item(d, 1, 0, 0, "Title", 1, 10, 3, 1, 0, "", 0, 0), 1);
        Drawing2DItem& it = d->items[d->itemCount];
        const double c[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        std::copy(&c[0][0], &c[0][0] + 8, &it.frame[0][0]);
        return &it;
    }

    StartedDocument doc_;
    std::unique_ptr<GlTestWindow> window_;
    std::unique_ptr<Ogl2PlotDisplay> view_;
    ViewPaneRect rect_{0, 0, 400, 300, 400.0 / 300.0};
    ViewTransform transform_ = ogl2_view_transform_default();
};

TEST_F(PlotOverlays, PickCircleKeepsItsSheetRadiusAtEveryZoom) {
    mouse_at(0.25, 0.5);
    // Marker bits 1 | 4 turn on the pick circle and crosshair at (0.25, 0.5) of the view.
    ui2_apply_marker(1 | 4);
    plot_sheet_set_frame_selection(doc_.d, 1, 1);  // a frame drawn after the circle
    for (const double zoom : {1.0, 8.0}) {
        SCOPED_TRACE(zoom);
        g_segments.clear();
        look_at(0, 4000 / zoom, 0, 3000 / zoom);
        // The mouse point in sheet units: (1000, 1500) at zoom 1, (125, 187.5) at zoom 8.
        const double cx = 0.25 * 4000 / zoom, cy = 0.5 * 3000 / zoom;
        EXPECT_EQ(pass(), 1);
        const std::vector<Segment> circle = drawn(39, 1.0f);
        ASSERT_GE(circle.size(), 12u);
        // Every circle vertex lies 160 sheet units from the mouse at both zooms, so the radius
        // does not follow the pixel size.
        for (const Segment& s : circle) EXPECT_NEAR(std::hypot(s.x0 - cx, s.y0 - cy), 160, 1e-2);
        // The crosshair runs across the whole window, in pen 37.
        const std::vector<Segment> cross = drawn(37, 1.0f);
        ASSERT_EQ(cross.size(), 2u);
        EXPECT_TRUE(cross[0].x0 == 0 && cross[0].x1 == 4000 / zoom && cross[0].y0 == cy);
        EXPECT_TRUE(cross[1].y0 == 0 && cross[1].y1 == 3000 / zoom && cross[1].x0 == cx);
        // Pen 37 again after the circle: the sheet's frame.
        ASSERT_FALSE(g_segments.empty());
        EXPECT_EQ(g_segments.back().pen, 37);
        EXPECT_EQ(g_segments.back().width, 3.0f);
    }
    // The mouse over another view draws no marks here.
    g_segments.clear();
    // Moving the recorded mouse view away removes both marks.
    ui2_note_mouse_view_position(nullptr, 0, 0.25, 0.5);
    pass();
    EXPECT_TRUE(drawn(39, 1.0f).empty());
    EXPECT_TRUE(drawn(37, 1.0f).empty());
}

TEST_F(PlotOverlays, SelectedViewportsAreFramedByTheViewAndByThePlotDevice) {
    struct Case {
        int frame_state, item_state;
        int view_pen;
        float view_width;  // 0: the view draws no frame
        int device_pen;
        float device_width;  // 0: the device draws no frame
    } cases[] = {
        {1, 2, 37, 3.0f, 27, 3.0f},
        {1, 1, 37, 3.0f, 37, 1.0f},
        {0, 2, 0, 0.0f, 27, 3.0f},
        {1, 0, 37, 3.0f, 0, 0.0f},
    };
    // Selection 1 makes the view frame it in pen 37 width 3; candidate 2 makes the device frame it
    // in pen 27 width 3 and candidate 1 in pen 37 width 1; a 0 on either side draws nothing there,
    // and a view without a frame makes the pass return 0.
    const int col = viewport(kPlotKindAxonometric, 100, 200, 1100, 900);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame_state << " " << c.item_state);
        plot_viewport_set_selection(doc_.d, 1, col, c.frame_state);
        plot_viewport_set_candidate(doc_.d, 1, col, c.item_state);
        g_segments.clear();
        EXPECT_EQ(pass(), c.view_width > 0 ? 1 : 0);
        if (c.view_width > 0)
            EXPECT_TRUE(outlines(drawn(c.view_pen, c.view_width), 100, 200, 1100, 900));
        else
            EXPECT_TRUE(g_segments.empty());
        g_segments.clear();
        window_->make_current();
        // The device pass frames sheet 1's items with the same transform, independently of the
        // view's selection frame.
        view_overlay_sheet_item_frames(doc_.d, 1, &transform_);
        if (c.device_width > 0)
            EXPECT_TRUE(outlines(drawn(c.device_pen, c.device_width), 100, 200, 1100, 900));
        else
            EXPECT_TRUE(g_segments.empty());
    }
}

TEST_F(PlotOverlays, SheetTextInEditingShowsItsBoxCornersAndRotationHandle) {
    const int col = viewport(kPlotKindSheetText, 1000, 1000, 1800, 1200);
    PlotViewport* vp = plot_viewport_ptr(doc_.d, 1, col);
    vp->text_width_ratio = 5;  // corner circles of 20 units
    vp->text_angle = 0;
    // States 2 and 3 both draw the box in pen 37 width 2 with circles of at least 12 segments
    // around two opposite corners; only 3 adds the handle from the centre (1400, 1100) 200 units
    // up, ten corner radii, with a circle at its end.
    for (const int state : {2, 3}) {
        SCOPED_TRACE(state);
        plot_viewport_set_selection(doc_.d, 1, col, state);
        g_segments.clear();
        EXPECT_EQ(pass(), 1);
        std::vector<Segment> s = drawn(37, 2.0f);
        ASSERT_GE(s.size(), 4u);
        EXPECT_TRUE(outlines({s.begin(), s.begin() + 4}, 1000, 1000, 1800, 1200));
        int at_first = 0, at_third = 0, handle = 0, at_handle = 0;
        for (const Segment& g : s) {
            if (std::fabs(std::hypot(g.x0 - 1000, g.y0 - 1000) - 20) < 1e-3) ++at_first;
            if (std::fabs(std::hypot(g.x0 - 1800, g.y0 - 1200) - 20) < 1e-3) ++at_third;
            // The handle: from the centre 10 r up (text angle 0 + 90 degrees).
            if (g.x0 == 1400 && g.y0 == 1100 && std::fabs(g.x1 - 1400) < 1e-3 &&
                std::fabs(g.y1 - 1300) < 1e-3)
                ++handle;
            if (std::fabs(std::hypot(g.x0 - 1400, g.y0 - 1300) - 20) < 1e-3) ++at_handle;
        }
        EXPECT_GE(at_first, 12);
        EXPECT_GE(at_third, 12);
        EXPECT_EQ(handle, state == 3 ? 1 : 0);
        EXPECT_EQ(at_handle > 0, state == 3);
    }
}

TEST_F(PlotOverlays, ItemsOfTwoDimensionalContentAreFramedByTheirState) {
    Drawing2DItem* it = item(10, 20, 50, 40);
    // State 2 frames the item in the view (pen 37, width 3) and makes the pass return 1; state 1
    // frames it only in the device pass, at width 1; any non-zero state asks for a repaint on
    // mouse moves.
    for (const int state : {0, 1, 2}) {
        SCOPED_TRACE(state);
        it->state = state;
        g_segments.clear();
        EXPECT_EQ(pass(), state == 2 ? 1 : 0);
        EXPECT_EQ(outlines(drawn(37, 3.0f), 10, 20, 50, 40), state == 2);
        g_segments.clear();
        window_->make_current();
        view_overlay_sheet_item_frames(doc_.d, 1, &transform_);
        EXPECT_EQ(outlines(drawn(37, 1.0f), 10, 20, 50, 40), state == 1);
        EXPECT_EQ(needs_redraw(), state > 0 ? 1 : 0);
    }
}

TEST_F(PlotOverlays, MouseMovesRepaintOnlyWithSomethingToFollowOrSelected) {
    // An unselected viewport alone gives the mouse nothing to follow.
    viewport(kPlotKindAxonometric, 100, 200, 1100, 900);
    mouse_at(0.5, 0.5);
    EXPECT_EQ(needs_redraw(), 0) << "nothing selected, nothing at the mouse";
    EXPECT_EQ(pass(), 0);
    EXPECT_TRUE(g_segments.empty());
    struct Case {
        const char* name;
        void (*on)(Document*);
        void (*off)(Document*);
    } cases[] = {
        {"mouse mark", [](Document*) { ui2_apply_marker(4); },
         [](Document*) { ui2_apply_marker(0); }},
        {"cursor feedback", [](Document*) { ui2_cursor_feedback_mode(1); },
         [](Document*) { ui2_cursor_feedback_mode(0); }},
        {"drag frame", [](Document*) { view_drag_frame_set(0, 0, 10, 10, 1, 1, 1, 1, 0, 0, 37); },
         [](Document*) { view_drag_frame_off(nullptr); }},
        {"selected sheet", [](Document* d) { plot_sheet_set_frame_selection(d, 1, 1); },
         [](Document* d) { plot_sheet_set_frame_selection(d, 1, 0); }},
        {"selected viewport", [](Document* d) { plot_viewport_set_selection(d, 1, 1, 1); },
         [](Document* d) { plot_viewport_set_selection(d, 1, 1, 0); }},
    };
    // Each source alone must switch the repaint check on, and turning it off must switch it back,
    // so the check depends on no leftover state.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.on(doc_.d);
        EXPECT_EQ(needs_redraw(), 1);
        c.off(doc_.d);
        EXPECT_EQ(needs_redraw(), 0);
    }
    // Without the view's state nothing repaints and nothing is drawn.
    plot_sheet_set_frame_selection(doc_.d, 1, 1);
    // The sheet stays selected, yet index 0 has no plot state, so both the check and the pass
    // return 0.
    EXPECT_EQ(view_plot_needs_overlay_redraw(doc_.d, h(), 0), 0);
    ViewDirtyRect dirty = kViewDirtyEmpty;
    EXPECT_EQ(view_overlay_plot(doc_.d, nullptr, nullptr, h(), 0, &rect_, &transform_, &dirty), 0);
}

}  // namespace KV_FILE_ID

// The known answers of the pointer and keyboard path in the started
// program on the sample project: measuring between two snapped corners,
// with the second point picked and typed, the input outside the view that
// ends the pan of a waiting measurement, and the zoom rectangle.
#include "user_driving.h"

#include "app/input_context.h"
#include "ogl2/camera_setup.h"
#include "views/plot_view_state.h"
#include "views/view_commands.h"
#include "plot/plot_sheets.h"

namespace KV_FILE_ID {
using namespace kvtest;
// Measure distance between two snapped corners of a board shows their
// distance; the second point typed as coordinates gives the same answer.
TEST_F(UserDriving, MeasuredDistanceOfTwoCornersPickedOrTyped) {
    QAbstractButton* measure = toolbar_button(frame_, kCmdMeasureDistance);
    ASSERT_NE(measure, nullptr);
    const std::vector<Point3> spots = corners();
    ASSERT_GE(spots.size(), 2u) << "two corners of a board in sight";
    const Point3 a = spots[0], b = spots[1];
    const std::string expected = "dr= " + length_text(distance(a, b));
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "typed" : "picked");
        QString result;
        Driver d(echo_);
        d.click(centre_of(measure));
        d.until(waiting);
        // Moves inside the view only: past its edges a bound wait pans.
        d.move(at(false, 0.3, 0.3));
        d.move(at(false, 0.7, 0.6));
        d.click([this, a] { return screen_of(a); });
        d.until(
            [] { return waiting() && QString(frame_->command_input()->text()) == "and point:"; });
        d.move(at(false, 0.6, 0.4));
        d.move(at(false, 0.4, 0.7));
        if (typed) {
            Point3 u{};
            input_world_to_ucs_safe(theDocument, &u, &b, 1);
            char line[200];
            std::snprintf(line, sizeof line, "%.6f,%.6f,%.6f", u.x, u.y, u.z);
            d.type(line);
            d.key("Return");
        } else {
            d.click([this, b] { return screen_of(b); });
        }
        d.until([] { return frame_->prompt_line()->text().contains("dr="); });
        d.then([&] { result = frame_->prompt_line()->text(); });
        d.until(waiting);
        d.key("Escape");
        d.until([] { return ui2_current_input_context() == nullptr; });
        d.idle = [](Driver& drv) { drv.finish(); };
        run(d);
        EXPECT_TRUE(d.failure.empty()) << d.failure;
        EXPECT_TRUE(result.contains(QString::fromStdString(expected)))
            << result.toStdString() << " / " << expected;
        EXPECT_EQ(ui2_current_input_context(), nullptr);
    }
}

// The zoom rectangle shows what was dragged: the model point at the
// rectangle's centre comes to the view's centre, magnified.
TEST_F(UserDriving, ZoomRectangleZoomsToTheRectangle) {
    QAbstractButton* zoom = bar_button(frame_->header_bar(), "Zoom");
    ASSERT_NE(zoom, nullptr);
    const std::vector<Point3> spots = corners();
    ASSERT_GE(spots.size(), 2u);
    const Point3 v = spots[0], w = spots[1];
    const QPoint centre = screen_of(v);
    const double before = std::hypot(screen_of(w).x() - centre.x(), screen_of(w).y() - centre.y());
    const QPoint half(view_->width() / 10, view_->height() / 10);
    Driver d(echo_);
    d.click(centre_of(zoom));
    d.until(waiting);
    d.move(at(false, 0.5, 0.5));
    // Dragged from one corner to the other.
    d.move(centre - half);
    d.press(1);
    d.move(centre - half / 2);
    d.move(centre);
    d.move(centre + half / 2);
    d.move(centre + half);
    d.release(1);
    d.until([] { return ui2_current_input_context() == nullptr; });
    d.idle = [](Driver& drv) { drv.finish(); };
    run(d);
    EXPECT_TRUE(d.failure.empty()) << d.failure;
    ASSERT_TRUE(view_settle(view_));
    const QPoint middle = view_->mapToGlobal(QPoint(view_->width() / 2, view_->height() / 2));
    const QPoint now = screen_of(v);
    EXPECT_LE(std::abs(now.x() - middle.x()), view_->width() / 30) << "x";
    EXPECT_LE(std::abs(now.y() - middle.y()), view_->height() / 30) << "y";
    const double after = std::hypot(screen_of(w).x() - now.x(), screen_of(w).y() - now.y());
    EXPECT_GT(after, 3 * before);
    EXPECT_EQ(ui2_current_input_context(), nullptr);
}

}  // namespace KV_FILE_ID

namespace KV_FILE_ID {
// A view command started while another command waits shows only its own
// prompts; when it ends, the waiting command's come back, and when that one
// ends both fields are empty.
TEST_F(UserDriving, ACommandOverAWaitingOneShowsOnlyItsOwnPrompts) {
    QAbstractButton* measure = toolbar_button(frame_, kCmdMeasureDistance);
    QAbstractButton* zoom = bar_button(frame_->header_bar(), "Zoom");
    ASSERT_NE(measure, nullptr);
    ASSERT_NE(zoom, nullptr);
    const std::vector<Point3> spots = corners();
    ASSERT_GE(spots.size(), 1u);
    const Point3 a = spots[0];
    // How many commands wait, one over the other.
    const auto depth = [] {
        int n = 0;
        for (const InputContext* c = ui2_current_input_context(); c; c = c->previous) ++n;
        return n;
    };
    const auto fields = [] {
        return std::make_pair(frame_->prompt_line()->text(), frame_->command_input()->text());
    };
    std::pair<QString, QString> measuring, zooming, back, ended;
    Driver d(echo_);
    d.click(centre_of(measure));
    d.until(waiting);
    // The first point, then Esc: measuring asks for a first point again.
    d.click([this, a] { return screen_of(a); });
    d.until([] { return waiting() && frame_->command_input()->text() == "and point:"; });
    d.key("Escape");
    d.until([] { return waiting() && frame_->command_input()->text() != "and point:"; });
    int base = 0;
    d.then([&] {
        measuring = fields();
        base = depth();
    });
    d.click([zoom] { return centre_of(zoom); });
    d.until([&] { return waiting() && depth() > base; });
    d.then([&] { zooming = fields(); });
    d.key("Escape");
    d.until([&] { return waiting() && depth() == base; });
    d.then([&] { back = fields(); });
    d.key("Escape");
    d.until([] { return ui2_current_input_context() == nullptr; });
    d.then([&] { ended = fields(); });
    d.idle = [](Driver& drv) { drv.finish(); };
    run(d);
    EXPECT_TRUE(d.failure.empty()) << d.failure;
    EXPECT_EQ(measuring.second.toStdString(), "Distance between point");
    EXPECT_EQ(zooming.first.toStdString(), "Pick zoom rectangle: (Shift key for immediate zoom)");
    EXPECT_EQ(zooming.second.toStdString(), "");
    EXPECT_EQ(back, measuring);
    EXPECT_EQ(ended.first.toStdString(), "");
    EXPECT_EQ(ended.second.toStdString(), "");
}
}  // namespace KV_FILE_ID

namespace KV_FILE_ID {
// Measuring waits for its second point in the front view; the pointer
// leaves the view onto the view bar and the view pans on while it stays
// there. A click on the bar's "XY view", a wheel turn over the bar or a key
// ends the pan: the picture stays as it is from then on. The pane keeps its
// front view (a measurement bound to it holds the view type), and the
// measurement still waits for its second point.
TEST_F(UserDriving, InputOutsideTheViewEndsTheEdgePanOfAWaitingMeasurement) {
    const auto bar_button_of = [](int command) -> QAbstractButton* {
        for (QAbstractButton* b : frame_->header_bar()->findChildren<QAbstractButton*>())
            if (b->property("kv_control").toInt() == command && b->isVisible()) return b;
        return nullptr;
    };
    QAbstractButton* measure = toolbar_button(frame_, kCmdMeasureDistance);
    QAbstractButton* front = bar_button_of(kCmdFrontView);
    QAbstractButton* top = bar_button_of(kCmdTopView);
    ASSERT_NE(measure, nullptr);
    ASSERT_NE(front, nullptr);
    ASSERT_NE(top, nullptr);
    const ViewCamera start = *view_->camera(0);
    const struct {
        const char* name;
        std::function<void(Driver&)> act;
    } rows[] = {
        {"a click on XY view", [top](Driver& d) { d.click([top] { return centre_of(top); }); }},
        {"a wheel turn over the bar",
         [top](Driver& d) { d.click([top] { return centre_of(top); }, 4); }},
        {"a key", [](Driver& d) { d.key("Control_L"); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ViewCamera waiting_at{}, at_input{}, later{};
        QImage shown, shown_later;
        QString prompt;
        Driver d(echo_);
        d.click(centre_of(front));
        d.until([this] { return view_->camera(0)->type == kCameraFront; });
        d.click(centre_of(measure));
        d.until(waiting);
        d.move(at(false, 0.5, 0.5));
        d.click([this] {
            const std::vector<Point3> spots = corners();
            return spots.empty() ? at(false, 0.5, 0.5) : screen_of(spots.front());
        });
        d.until([] { return waiting() && frame_->command_input()->text() == "and point:"; });
        // Moves in the view, then out of it across its top edge.
        d.move(at(false, 0.3, 0.3));
        d.move(at(false, 0.1, 0.05));
        d.then([&] { waiting_at = *view_->camera(0); });
        d.move([top] { return centre_of(top); });
        d.until([&] { return !ogl2_camera_records_equal(view_->camera(0), &waiting_at); });
        d.until([] { return false; }, 300);
        row.act(d);
        d.then([&] {
            at_input = *view_->camera(0);
            shown = view_grab(view_);
        });
        // The pointer stays out there.
        d.until([] { return false; }, 700);
        d.then([&] {
            later = *view_->camera(0);
            shown_later = view_grab(view_);
            prompt = frame_->command_input()->text();
        });
        d.key("Escape");
        d.key("Escape");
        d.until([] { return ui2_current_input_context() == nullptr; });
        d.idle = [](Driver& drv) { drv.finish(); };
        run(d);
        EXPECT_TRUE(d.failure.empty()) << d.failure;
        EXPECT_FALSE(ogl2_camera_records_equal(&at_input, &waiting_at))
            << "the view panned while the pointer was out of it";
        EXPECT_TRUE(ogl2_camera_records_equal(&later, &at_input)) << "the pan ended";
        EXPECT_EQ(shown_later, shown) << "the picture stays as it is";
        EXPECT_EQ(later.type, kCameraFront) << "the waiting pane keeps its view";
        EXPECT_EQ(prompt.toStdString(), "and point:") << "measuring still waits";
        EXPECT_EQ(ui2_current_input_context(), nullptr);
        view_set_one_pane_camera(view_->msg_handle(), &start);
        ASSERT_TRUE(view_settle(view_));
    }
}
}  // namespace KV_FILE_ID

namespace KV_FILE_ID {
// A drag on a viewport of the sheet makes a detail viewport of the dragged
// rectangle, which then follows the pointer; Esc during that drag leaves
// the sheet as it was.
class UserDrivingSheet : public UserDriving {
protected:
    void SetUp() override {
        UserDriving::SetUp();
        if (HasFatalFailure()) return;
        ui2_execute_command(&theDocument, kCmdPlotView, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_->plot_display()));
        ui2_execute_command(&theDocument, kCmdRefreshActiveSheet, nullptr);
        QCoreApplication::processEvents();
        row_ = plot_sheet_of_active_view(&theDocument);
        ASSERT_GE(row_, 1) << "the sample's sheet";
        for (int c = 1; c <= plot_viewport_count(theDocument, row_) && !source_; ++c)
            if (plot_viewport_is_view(theDocument, row_, c)) source_ = c;
        ASSERT_GE(source_, 1) << "a view on the sheet";
    }
    void TearDown() override {
        UserDriving::TearDown();
        ui2_switch_main_view(&theDocument, 1, 0);
    }
    // The screen point of a sheet point, by the plot view's window on the
    // sheet.
    static const PlotViewState& shown() {
        return *reinterpret_cast<const PlotViewState*>(
            platform_send_message(frame_->plot_display()->msg_handle(), kViewMsgPlotView, 0, 0));
    }
    static QPoint screen_of_sheet(double x, double y) {
        const PlotViewState& s = shown();
        QWindow* w = view_window(true);
        return w->mapToGlobal(QPoint(int((x - s.x0) / (s.x1 - s.x0) * w->width()),
                                     int((s.y1 - y) / (s.y1 - s.y0) * w->height())));
    }
    std::vector<std::pair<double, double>> origins() const {
        std::vector<std::pair<double, double>> out;
        for (int c = 1; c <= plot_viewport_count(theDocument, row_); ++c)
            out.push_back({plot_viewport_origin_x(theDocument, row_, c),
                           plot_viewport_origin_y(theDocument, row_, c)});
        return out;
    }
    // Presses in the middle of the source, drags a small rectangle down and
    // to the left and lets go: the detail viewport then follows the pointer
    // from the place where the button came up. That place is returned.
    QPoint start_detail(Driver& d) {
        double r[4][2];
        plot_viewport_rect(&theDocument, row_, source_, r);
        const QPoint press = screen_of_sheet((r[0][0] + r[2][0]) / 2, (r[0][1] + r[2][1]) / 2);
        const QPoint corner = press + QPoint(-30, 30);
        const int count = plot_viewport_count(theDocument, row_);
        d.move(press);
        d.press(1);
        // A move becomes a drag once it leaves the click area after a
        // while: small moves out there until the rubber band runs.
        for (int i = 0; i < 40; ++i)
            d.move([press, i] {
                const int out = ui2_current_input_context() ? 20 : 15;
                return press + QPoint(-out - i % 2, out);
            });
        d.until([] { return ui2_current_input_context() != nullptr; });
        d.move(press + QPoint(-20, 20));
        d.move(corner);
        d.release(1);
        d.until([this, count] {
            return waiting() && plot_viewport_count(theDocument, row_) == count + 1;
        });
        d.then([&d, this, count] {
            if (plot_viewport_count(theDocument, row_) != count + 1)
                d.fail("no detail viewport follows the pointer");
        });
        return corner;
    }
    // The viewport properties dialog: it waits in an input context of its
    // own, and the sheet stays usable beside it.
    static QWidget* properties() {
        const InputContext* c = ui2_current_input_context();
        QWidget* w = c ? platform_window_widget(c->window) : nullptr;
        return w && w->isVisible() ? w : nullptr;
    }
    int row_ = 0, source_ = 0;
};

TEST_F(UserDrivingSheet, EscDuringTheDragLeavesTheSheetAsBefore) {
    const auto before = origins();
    Driver d(echo_);
    const QPoint from = start_detail(d);
    for (int k = 1; k <= 4; ++k) d.move(from + QPoint(25 * k, -10 * k));
    d.key("Escape");
    d.until([] { return ui2_current_input_context() == nullptr; });
    d.idle = [](Driver& drv) { drv.finish(); };
    run(d);
    EXPECT_TRUE(d.failure.empty()) << d.failure;
    EXPECT_EQ(origins(), before);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A click sets the detail viewport down where the pointer took it: with
// Shift held it does not snap to the edges near it, so it moved by just the
// 40 mm the pointer moved. The properties dialog then opens on it, and its
// Cancel takes the new viewport away again.
TEST_F(UserDrivingSheet, AClickSetsTheDetailDownWhereThePointerTookIt) {
    const auto before = origins();
    const int col = plot_viewport_count(theDocument, row_) + 1;
    Driver d(echo_);
    const QPoint from = start_detail(d);
    // Plot units a pixel of the plot view spans (as the view shows the sheet
    // now that it is drawn); the pointer moves by the whole pixels nearest
    // to 40 mm.
    double pixel = 0;
    int steps = 0;
    d.then([&] {
        pixel = (shown().x1 - shown().x0) / view_window(true)->width();
        steps = int(std::lround(1600 / pixel));
    });
    // The new viewport is a copy of its source, origin and all, and follows
    // the pointer from the rectangle's lower left corner, where the band
    // ended: the place `from`.
    const std::pair<double, double> made = before.at(source_ - 1);
    std::pair<double, double> set_down{};
    bool dialog = false;
    d.hold("Shift_L", true);
    for (int k = 1; k <= 4; ++k) d.move([&, k] { return from + QPoint(steps * k / 4, 0); });
    d.click([&] { return from + QPoint(steps, 0); });
    d.until([] { return properties() != nullptr; });
    d.hold("Shift_L", false);
    d.then([&] {
        if (!properties()) return d.fail("no properties dialog after the click");
        dialog = true;
        if (plot_viewport_count(theDocument, row_) >= col) set_down = origins().at(col - 1);
    });
    d.click([] {
        QAbstractButton* cancel = properties() ? closing_button(properties()) : nullptr;
        return cancel ? centre_of(cancel) : QPoint();
    });
    d.until([] { return ui2_current_input_context() == nullptr; });
    d.idle = [](Driver& drv) { drv.finish(); };
    run(d);
    EXPECT_TRUE(d.failure.empty()) << d.failure;
    EXPECT_TRUE(dialog);
    EXPECT_NEAR(set_down.first - made.first, steps * pixel, 1e-6);
    EXPECT_NEAR(set_down.first - made.first, 1600, pixel);
    EXPECT_NEAR(set_down.second, made.second, 1e-6);
    // Cancel deletes the new viewport; the others stayed where they were.
    EXPECT_EQ(origins(), before);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}
}  // namespace KV_FILE_ID

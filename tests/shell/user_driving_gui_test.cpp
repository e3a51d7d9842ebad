// The known answers of the pointer and keyboard path in the started
// program on the sample project: measuring between two snapped corners,
// with the second point picked and typed, and the zoom rectangle.
#include "user_driving.h"

namespace {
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

}  // namespace

namespace {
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
}  // namespace

// What the 3D view of the started program shows while a user drives it:
// the model keeps its size when a side panel opens and closes again, and
// the small axes stand just below and left of each pane's caption in every
// view the user chooses.
#include "user_driving.h"

#include <QDockWidget>

#include <cstdlib>

#include "model/part_boxes.h"
#include "ogl2/render_pass_args.h"
#include "shell/viewer_menu.h"
#include "views/view_commands.h"

namespace KV_FILE_ID {
using namespace kvtest;

constexpr int kInfoMenu = 2;  // File, Measure, Info
// Where the 3D view's context menu opens without a part under it.
constexpr double kEmptyX = 0.88, kEmptyY = 0.22;

// Keeps a picture of the view for reading by eye when KV_TEST_SHOTS names
// a folder.
void keep_shot(const QImage& image, const QString& name) {
    if (const char* dir = std::getenv("KV_TEST_SHOTS"))
        image.save(QString::fromLocal8Bit(dir) + "/" + name + ".png");
}

class UserDrivingView : public UserDriving {
protected:
    static void SetUpTestSuite() {
        UserDriving::SetUpTestSuite();
        if (frame_) start_camera_ = *view_msg_get_camera(frame_->proj_display()->msg_handle(), 0);
    }
    void SetUp() override {
        UserDriving::SetUp();
        if (HasFatalFailure()) return;
        frame_->tree_bar()->hide();
        normal_ = frame_->geometry();
        view_set_one_pane_camera(view_->msg_handle(), &start_camera_);
        ASSERT_TRUE(view_settle(view_));
    }
    void TearDown() override {
        UserDriving::TearDown();
        if (frame_->isMaximized()) frame_->showNormal();
        if (frame_->geometry() != normal_) frame_->setGeometry(normal_);
        frame_->tree_bar()->hide();
    }

    // Clicks the menu bar's Info menu and in it the item of a command.
    static void menu_item(Driver& d, int command) {
        QMenuBar* bar = frame_->menuBar();
        QAction* top = nullptr;
        int m = 0;
        for (QAction* a : bar->actions()) {
            if (!a->menu() || !a->isVisible()) continue;
            if (m++ == kInfoMenu) top = a;
        }
        if (!top) return d.fail("no Info menu");
        d.click(bar->mapToGlobal(bar->actionGeometry(top).center()));
        d.until([top] { return top->menu()->isVisible(); });
        d.then([&d, top, command] {
            QMenu* menu = top->menu();
            for (QAction* a : menu->actions())
                if (ui2_action_command(a) == command)
                    return d.click(menu->mapToGlobal(menu->actionGeometry(a).center()));
            d.fail("no item " + std::to_string(command));
        });
    }
    // Right-clicks where no part is and chooses an item of the view's menu.
    static void view_menu_item(Driver& d, int command) {
        d.click(at(false, kEmptyX, kEmptyY), 3);
        d.until([] { return QApplication::activePopupWidget() != nullptr; });
        d.then([&d, command] {
            auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!m) return d.fail("the context menu did not open");
            for (QAction* a : m->actions())
                if (!a->isSeparator() && a->data().toInt() == command)
                    return d.click(m->mapToGlobal(m->actionGeometry(a).center()));
            d.fail("no item " + std::to_string(command));
        });
    }
    static void drive_until_quiet(Driver& d) {
        d.until([] { return QApplication::activePopupWidget() == nullptr; });
        d.idle = [](Driver& drv) { drv.finish(); };
        run(d);
        EXPECT_TRUE(d.failure.empty()) << d.failure;
    }

    // The model's extents as the single pane shows them, in pixels.
    QSizeF model_pixels() const {
        Point3 lo{}, hi{};
        doc_model_extents(&theDocument, &lo, &hi);
        const ViewTransform* vt = view_->view_transform(0);
        const ViewRect& r = *view_->GetViewRect(0);
        double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
        for (int k = 0; k < 8; ++k) {
            const Point3 p{k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 4 ? hi.z : lo.z};
            Point3 e{};
            ogl2_camera_project_point(vt, &e, &p);
            x0 = std::min(x0, e.x), x1 = std::max(x1, e.x);
            y0 = std::min(y0, e.y), y1 = std::max(y1, e.y);
        }
        return {(x1 - x0) / (vt->x1 - vt->x0) * r.width, (y1 - y0) / (vt->y1 - vt->y0) * r.height};
    }

    // The view as it shows now, with the small axes and without them;
    // false when the small axes could not be switched.
    bool grab_with_and_without(QImage* with, QImage* without) {
        auto* args = reinterpret_cast<RenderPassArgs*>(
            platform_send_message(view_->msg_handle(), kViewMsgDisplayFlags, 0, 0));
        if (!args) return false;
        EXPECT_TRUE(args->flags & kRenderSmallAxes) << "the small axes are on at the start";
        EXPECT_TRUE(args->flags & kRenderAllAxes);
        for (const bool on : {false, true}) {
            if (on)
                args->flags |= kRenderSmallAxes;
            else
                args->flags &= ~kRenderSmallAxes;
            platform_send_message(view_->msg_handle(), kViewMsgRedraw, kViewAllPanes, 0);
            if (!view_settle(view_)) return false;
            *(on ? with : without) = view_grab(view_);
        }
        return true;
    }

    // Where the small axes of each pane are drawn: the pixels that differ
    // between the view with and without them, pane by pane; they must stand
    // just below and left of the pane's caption in its top-right corner.
    void expect_small_axes_below_the_captions(const char* row) {
        SCOPED_TRACE(row);
        QImage with, without;
        if (!grab_with_and_without(&with, &without)) return ADD_FAILURE() << "no pictures";
        keep_shot(with, QString("small_axes_%1").arg(row).replace(' ', '_'));
        const bool four = platform_send_message(view_->msg_handle(), kViewMsgIsFourPane, 0, 0);
        const int H = with.height();
        for (int p = four ? 1 : 0; p <= (four ? 4 : 0); ++p) {
            SCOPED_TRACE(testing::Message() << "pane " << p);
            const ViewRect& r = *view_->GetViewRect(p);
            const int left = r.x, right = r.x + r.width, top = H - (r.y + r.height),
                      bottom = H - r.y;
            QRect drawn;
            for (int y = std::max(top, 0); y < std::min(bottom, H); ++y)
                for (int x = std::max(left, 0); x < std::min(right, with.width()); ++x)
                    if (with.pixel(x, y) != without.pixel(x, y)) drawn |= QRect(x, y, 1, 1);
            if (drawn.isEmpty()) {
                ADD_FAILURE() << "no small axes in the pane";
                continue;
            }
            // The caption's name stands 0.5 % in from the top-right corner:
            // its first line of text is wider than 40 and higher than 12
            // pixels, and the arrows (2.5 % of the pane's diagonal long)
            // start below and left of it by 0.82 times their length.
            const double mx = 0.005 * r.width, my = 0.005 * r.height;
            const QRect name(QPoint(int(right - mx - 40), top),
                             QPoint(right - 1, int(top + my + 12)));
            EXPECT_FALSE(drawn.intersects(name)) << "over the caption";
            EXPECT_LE(drawn.right(), right - mx - 40) << "left of the caption";
            EXPECT_GE(drawn.left(), right - mx - 260) << "near the caption";
            EXPECT_GE(drawn.top(), top + my) << "below the pane's top";
            EXPECT_LE(drawn.bottom(), top + my + 140) << "just below the caption";
        }
    }

    inline static ViewCamera start_camera_{};
    QRect normal_;
};

// Info > Project Tree shown and hidden three times: the 3D view narrows and
// widens again each time, and the model comes back to its size.
TEST_F(UserDrivingView, APanelShownAndHiddenLeavesTheModelItsSize) {
    const QSizeF before = model_pixels();
    const int width = view_->width();
    ASSERT_GT(before.width(), 50);
    for (int cycle = 1; cycle <= 3; ++cycle) {
        SCOPED_TRACE(cycle);
        for (const bool shown : {true, false}) {
            Driver d(echo_);
            menu_item(d, kProjectTreeItem);
            d.until([shown] { return frame_->tree_bar()->isVisible() == shown; });
            drive_until_quiet(d);
            ASSERT_EQ(frame_->tree_bar()->isVisible(), shown);
            ASSERT_TRUE(view_settle(view_));
            if (shown) {
                ASSERT_LT(view_->width(), width) << "the panel takes room from the view";
            } else {
                ASSERT_EQ(view_->width(), width);
            }
        }
        const QSizeF now = model_pixels();
        EXPECT_NEAR(now.width(), before.width(), 1.0);
        EXPECT_NEAR(now.height(), before.height(), 1.0);
    }
    keep_shot(view_grab(view_), "after_three_panel_cycles");
}

// The small axes in the start view, the XY view, after a zoom rectangle,
// in the four panes with perspective and in the maximised window.
TEST_F(UserDrivingView, SmallAxesStandBelowTheCaptionInEveryView) {
    expect_small_axes_below_the_captions("start view");

    {
        Driver d(echo_);
        view_menu_item(d, kCmdPaneTopView);
        d.until([this] { return view_->camera(0)->type == kCameraTop; });
        drive_until_quiet(d);
        ASSERT_TRUE(view_settle(view_));
        expect_small_axes_below_the_captions("XY view");
    }

    view_set_one_pane_camera(view_->msg_handle(), &start_camera_);
    ASSERT_TRUE(view_settle(view_));
    {
        // A zoom rectangle around a corner of the model off its middle.
        QAbstractButton* zoom = bar_button(frame_->header_bar(), "Zoom");
        ASSERT_NE(zoom, nullptr);
        const std::vector<Point3> spots = corners();
        ASSERT_FALSE(spots.empty());
        const QPoint centre = screen_of(spots.back());
        const QPoint half(view_->width() / 8, view_->height() / 8);
        Driver d(echo_);
        d.click(centre_of(zoom));
        d.until(waiting);
        d.move(centre - half);
        d.press(1);
        d.move(centre - half / 2);
        d.move(centre + half);
        d.release(1);
        d.until([] { return ui2_current_input_context() == nullptr; });
        drive_until_quiet(d);
        ASSERT_TRUE(view_settle(view_));
        expect_small_axes_below_the_captions("after a zoom rectangle");
    }

    view_set_one_pane_camera(view_->msg_handle(), &start_camera_);
    ASSERT_TRUE(view_settle(view_));
    {
        Driver d(echo_);
        view_menu_item(d, kCmdPaneFourViewsPersp);
        d.until([this] {
            return platform_send_message(view_->msg_handle(), kViewMsgIsFourPane, 0, 0) != 0;
        });
        drive_until_quiet(d);
        ASSERT_TRUE(view_settle(view_));
        ASSERT_EQ(view_->camera(4)->type, kCameraPerspective);
        expect_small_axes_below_the_captions("four panes with perspective");
    }

    view_set_one_pane_camera(view_->msg_handle(), &start_camera_);
    const int width = view_->width();
    frame_->showMaximized();
    QElapsedTimer t;
    t.start();
    while (view_->width() == width && t.elapsed() < 2000) QTest::qWait(20);
    // Without a window manager nobody resizes a maximised window: it gets
    // the screen's room as a window manager would give it.
    if (view_->width() == width)
        frame_->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    while (view_->width() == width && t.elapsed() < 5000) QTest::qWait(20);
    ASSERT_GT(view_->width(), width) << "the window is maximised";
    ASSERT_TRUE(view_settle(view_));
    expect_small_axes_below_the_captions("maximised");
}

}  // namespace KV_FILE_ID

// The started program on the sample project, driven as a user drives it:
// the system pointer and keyboard move through the X server
// (x_server_input.h), so that every pointer poll of the program sees where
// the pointer really is. One program is started for a test suite; a
// driver runs the user's actions from a timer, so that it goes on inside
// the nested loops of the commands it starts, and each action waits for
// its echo from the window system.
#pragma once

#include "platform/gl_headers.h"
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <cmath>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "app/command_exec.h"
#include "app/services_used.h"
#include "app/input_context.h"
#include "foundation/command_ids.h"
#include "foundation/number_text.h"
#include "input/prompts.h"
#include "input/ucs.h"
#include "model/document.h"
#include "model/drawing_units.h"
#include "model/geometry_tables.h"
#include "model/part_table.h"
#include "ogl2/view_transform.h"
#include "platform/file_dialog.h"
#include "plot/plot_sheets.h"
#include "plot/viewport_fit.h"
#include "platform/message_box.h"
#include "platform/registry.h"
#include "platform/window_handle.h"
#include "shell/cmd_ui_updater.h"
#include "shell/dialog_bars.h"
#include "shell/dovud_app.h"
#include "shell/main_frame.h"
#include "shell/toolbars.h"
#include "view_pixels.h"
#include "views/plot_display.h"
#include "views/plot_navigation.h"
#include "views/view_messages.h"
#include "views/proj_display.h"
#include "x_server_input.h"

namespace kvtest {

// What the program's windows received of the pointer and the keyboard: the
// echo of each event sent through the X server.
class EventEcho : public QObject {
public:
    QPoint last_move{-100000, -100000};
    int presses = 0, releases = 0, key_releases = 0;
    // Called with each event the program gets while it is set.
    std::function<void()> on_event;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        // A copy: the call may clear the hook.
        if (on_event) {
            const std::function<void()> hook = on_event;
            hook();
        }
        switch (e->type()) {
            case QEvent::MouseMove:
                last_move = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
                break;
            case QEvent::MouseButtonPress:
                if (watched->isWindowType()) ++presses;
                break;
            case QEvent::MouseButtonRelease:
                if (watched->isWindowType()) ++releases;
                break;
            case QEvent::KeyRelease:
                if (watched->isWindowType()) ++key_releases;
                break;
            default:
                break;
        }
        return QObject::eventFilter(watched, e);
    }
};

// Runs user actions one after another from a timer, so that it goes on
// inside the nested loops of the commands it starts. Each action waits for
// its echo (or, for a pointer move that leaves the program's windows, for
// the pointer to be there); when none is queued the row's `idle` decides
// what a user does next, or that the row is done.
class Driver : public QObject {
public:
    explicit Driver(EventEcho* echo) : echo_(echo) {
        connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
    }
    ~Driver() override { echo_->on_event = nullptr; }
    std::function<void(Driver&)> idle;
    bool done = false;
    std::string failure;

    void start() {
        done = false;
        failure.clear();
        timer_.start(2);
    }
    void stop() { timer_.stop(); }
    void finish() {
        done = true;
        stop();
    }
    void fail(const std::string& why) {
        if (failure.empty()) failure = why;
        finish();
    }

    // A pointer move to a place found when the move is made (the view may
    // have moved since the action was queued).
    void move(std::function<QPoint()> place) {
        auto target = std::make_shared<QPoint>();
        queue_.push_back({[place, target] {
                              *target = on_screen(place());
                              XServerInput::get().move(*target);
                          },
                          [this, target](int ms) {
                              return echo_->last_move == *target ||
                                     (QCursor::pos() == *target && ms > 60);
                          }});
    }
    void move(QPoint p) {
        move([p] { return p; });
    }
    // A short trip of the pointer past a view's edge and back to `back`.
    // While a command waits with its view bound, the pointer out there
    // pans the view on and on (as the program means it to), and the redraws
    // of that pan may keep this driver's timers waiting: the pointer comes
    // back from the program's own events once it has been out a little
    // while.
    void excursion(QPoint out, QPoint back) {
        struct Trip {
            QPoint out, back;
            QElapsedTimer since;
            bool returned = false;
        };
        auto trip = std::make_shared<Trip>();
        trip->out = on_screen(out);
        trip->back = on_screen(back);
        const auto come_back = [this, trip] {
            if (trip->returned || trip->since.elapsed() < kExcursionMs) return;
            trip->returned = true;
            echo_->on_event = nullptr;
            XServerInput::get().move(trip->back);
            trip->since.start();
        };
        queue_.push_back({[this, trip, come_back] {
                              XServerInput::get().move(trip->out);
                              trip->since.start();
                              echo_->on_event = come_back;
                          },
                          [this, trip, come_back](int) {
                              come_back();
                              return echo_->last_move == trip->back ||
                                     (QCursor::pos() == trip->back && trip->since.elapsed() > 60);
                          }});
    }
    // Buttons as X numbers them: 1 left, 2 middle, 3 right.
    void click(std::function<QPoint()> place, int button = 1) {
        move(std::move(place));
        queue_.push_back({[this, button] {
                              presses_at_ = echo_->presses;
                              XServerInput::get().button(button, true);
                          },
                          [this](int ms) { return echo_->presses > presses_at_ || ms > 500; }});
        queue_.push_back({[this, button] {
                              releases_at_ = echo_->releases;
                              XServerInput::get().button(button, false);
                          },
                          [this](int ms) { return echo_->releases > releases_at_ || ms > 500; }});
    }
    void click(QPoint p, int button = 1) {
        click([p] { return p; }, button);
    }
    void press(int button) {
        queue_.push_back({[this, button] {
                              presses_at_ = echo_->presses;
                              XServerInput::get().button(button, true);
                          },
                          [this](int ms) { return echo_->presses > presses_at_ || ms > 500; }});
    }
    void release(int button) {
        queue_.push_back({[this, button] {
                              releases_at_ = echo_->releases;
                              XServerInput::get().button(button, false);
                          },
                          [this](int ms) { return echo_->releases > releases_at_ || ms > 500; }});
    }
    // A modifier held down or let go (no echo of its own).
    void hold(const char* name, bool down) {
        const std::string n = name;
        then([n, down] { XServerInput::get().key(n.c_str(), down); });
    }
    void key(const char* name) {
        const std::string n = name;
        queue_.push_back({[this, n] {
                              keys_at_ = echo_->key_releases;
                              XServerInput::get().key(n.c_str(), true);
                              XServerInput::get().key(n.c_str(), false);
                          },
                          [this](int ms) { return echo_->key_releases > keys_at_ || ms > 500; }});
    }
    void type(const std::string& text) {
        for (char c : text) {
            if (c == ',')
                key("comma");
            else if (c == '.')
                key("period");
            else if (c == '-')
                key("minus");
            else
                key(std::string(1, c).c_str());
        }
    }
    // Lets the loop run until `ready` holds (limit in ms).
    void until(std::function<bool()> ready, int limit_ms = 5000) {
        queue_.push_back({[] {}, [ready = std::move(ready),
                                  limit_ms](int ms) { return ready() || ms > limit_ms; }});
    }
    void then(std::function<void()> act) {
        queue_.push_back({std::move(act), [](int) { return true; }});
    }
    bool busy() const { return !queue_.empty(); }

private:
    static constexpr int kExcursionMs = 60;
    // The pointer stays on the screen.
    static QPoint on_screen(QPoint p) {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        return {std::clamp(p.x(), screen.left(), screen.right()),
                std::clamp(p.y(), screen.top(), screen.bottom())};
    }
    struct Action {
        std::function<void()> run;
        std::function<bool(int)> finished;  // by the ms since it ran
    };
    void tick() {
        if (done) return;
        if (!queue_.empty()) {
            Action& a = queue_.front();
            if (!running_) {
                running_ = true;
                since_.start();
                a.run();
                return;
            }
            if (!a.finished(static_cast<int>(since_.elapsed()))) return;
            queue_.pop_front();
            running_ = false;
            return;
        }
        if (idle) idle(*this);
    }

    EventEcho* echo_;
    QTimer timer_;
    std::deque<Action> queue_;
    bool running_ = false;
    QElapsedTimer since_;
    int presses_at_ = 0, releases_at_ = 0, keys_at_ = 0;
};

inline QPoint centre_of(QWidget* w) {
    return w->mapToGlobal(w->rect().center());
}

// The button a user presses to close a dialog without doing anything:
// Cancel, else No, Close or OK.
inline QAbstractButton* closing_button(QWidget* dialog) {
    const QList<QAbstractButton*> buttons = dialog->findChildren<QAbstractButton*>();
    for (const char* want : {"cancel", "no", "close", "ok"}) {
        for (QAbstractButton* b : buttons) {
            QString t = b->text().toLower();
            t.remove('&');
            if (b->isVisible() && b->isEnabled() && t.trimmed() == want) return b;
        }
    }
    return nullptr;
}

// One command the user can reach, and how it is reached.
struct Row {
    std::string name;
    std::function<void(Driver&)> start;  // the clicks that start it
    int points = 2;                      // clicks into the view in the waits
    bool plot = false;                   // in the plot view
};

class UserDriving : public testing::Test {
protected:
    static void SetUpTestSuite() {
        platform_message_box_set_scripted(false);
        platform_file_dialog_set_scripted(false);
        platform_reg_write_string(RegHive::CurrentUser, "SOFTWARE\\Velmora", "LangID", "9");
        app_ = new CDovudApp({std::string(KV_SOURCE_DIR) + "/examples/sample.kvo"});
        if (!app_->InitInstance()) {
            delete app_;
            app_ = nullptr;
            return;
        }
        frame_ = app_->main_window();
        // Room on every side of the frame, so that the pointer can leave
        // the views across each edge.
        frame_->move(60, 40);
        echo_ = new EventEcho;
        QCoreApplication::instance()->installEventFilter(echo_);
    }
    static void TearDownTestSuite() {
        if (echo_) QCoreApplication::instance()->removeEventFilter(echo_);
        delete echo_;
        echo_ = nullptr;
        // Nothing may ask any more: the answers are scripted from here.
        platform_message_box_set_scripted(true);
        platform_file_dialog_set_scripted(true);
        if (app_) app_->ExitInstance();
        delete app_;
        app_ = nullptr;
        frame_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(XServerInput::get().ok()) << "no X server with XTest";
        ASSERT_NE(frame_, nullptr);
        ASSERT_GT(theDocument.parts.count, 2) << "the sample is open";
        ui2_switch_main_view(&theDocument, 1, 0);
        view_ = frame_->proj_display();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view_));
        ASSERT_TRUE(view_settle(view_, 120000));
    }
    void TearDown() override {
        // What a row left open is closed, so the next starts clean.
        for (int i = 0; i < 5 && ui2_current_input_context(); ++i) {
            ui2_post_cancel_event(512, 0);
            QCoreApplication::processEvents();
        }
    }

    // Runs a driver until it is done (or 20 s pass): the deferred commands
    // run as the main loop runs them.
    static void run(Driver& d, int limit_ms = 20000) {
        d.start();
        QElapsedTimer t;
        t.start();
        // A row that failed, or ran out of time, inside a command's nested
        // loop would leave that loop waiting for ever: its waits are
        // cancelled and its dialogs closed, so that the row comes back here
        // and tells what it met.
        QTimer unwind;
        QObject::connect(&unwind, &QTimer::timeout, [&d, &t, limit_ms] {
            if (!d.done && t.elapsed() >= limit_ms)
                d.fail("the row did not end within " + std::to_string(limit_ms) + " ms");
            if (d.failure.empty()) return;
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
            if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
            if (ui2_current_input_context()) ui2_post_cancel_event(512, 0);
        });
        unwind.start(100);
        while (!d.done && t.elapsed() < limit_ms) {
            if (ui2_deferred_command_pending())
                ui2_run_deferred_command();
            else
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        }
        d.stop();
        if (!d.done) d.fail("the row did not end within " + std::to_string(limit_ms) + " ms");
    }

    // ---- places on the screen ---------------------------------------------
    static QWindow* view_window(bool plot) {
        return plot ? static_cast<QWindow*>(frame_->plot_display())
                    : static_cast<QWindow*>(frame_->proj_display());
    }
    // A point of the view given as fractions from its top left corner.
    static QPoint at(bool plot, double fx, double fy) {
        QWindow* w = view_window(plot);
        return w->mapToGlobal(QPoint(int(fx * w->width()), int(fy * w->height())));
    }
    // Several moves across the view: inside, and a short way past each
    // edge and back to the middle.
    static void sweep(Driver& d, bool plot) {
        QWindow* w = view_window(plot);
        const QPoint o = w->mapToGlobal(QPoint(0, 0));
        const int W = w->width(), H = w->height();
        for (const QPoint& p :
             {QPoint(W / 4, H / 4), QPoint(3 * W / 4, H / 3), QPoint(W / 2, 2 * H / 3)})
            d.move(o + p);
        for (const QPoint& p :
             {QPoint(-25, H / 2), QPoint(W / 3, H + 25), QPoint(W + 25, H / 2), QPoint(W / 2, -25)})
            d.excursion(o + p, o + QPoint(W / 2, H / 2));
    }
    // The screen point of a model point in the 3D view's single pane.
    QPoint screen_of(const Point3& p) const {
        const ViewTransform* vt = view_->view_transform(0);
        Point3 e{};
        ogl2_camera_project_point(vt, &e, &p);
        const double fx = (e.x - vt->x0) / (vt->x1 - vt->x0);
        const double fy = (e.y - vt->y0) / (vt->y1 - vt->y0);
        const ViewRect& r = *view_->GetViewRect(0);
        const qreal dpr = view_->devicePixelRatio();
        const QPoint device(int(r.x + fx * r.width),
                            view_->client_height() - int(r.y + fy * r.height));
        return view_->mapToGlobal(QPoint(int(device.x() / dpr), int(device.y() / dpr)));
    }
    // Points of the model where a user clicks: the corners of the biggest
    // part that lie well inside the view.
    std::vector<Point3> corners() const {
        int best = 0;
        double best_size = 0;
        for (int part = 1; part <= theDocument.parts.count; ++part) {
            const int first = doc_part_first_point(theDocument, part);
            const int last = doc_part_last_point(theDocument, part);
            if (first < 1 || last < first) continue;
            Point3 lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
            for (int n = first; n <= last; ++n) {
                Point3 p{};
                doc_point_xyz(theDocument, 0, n, &p);
                lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
                hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
            }
            const double size = (hi.x - lo.x) + (hi.y - lo.y) + (hi.z - lo.z);
            if (size > best_size) best = part, best_size = size;
        }
        std::vector<Point3> out;
        if (!best) return out;
        const QRect inside =
            QRect(view_->mapToGlobal(QPoint(0, 0)), view_->size()).adjusted(20, 20, -20, -20);
        for (int n = doc_part_first_point(theDocument, best);
             n <= doc_part_last_point(theDocument, best); ++n) {
            Point3 p{};
            doc_point_xyz(theDocument, 0, n, &p);
            const QPoint s = screen_of(p);
            const bool apart = std::all_of(out.begin(), out.end(), [&](const Point3& q) {
                return (screen_of(q) - s).manhattanLength() > 60;
            });
            if (inside.contains(s) && apart) out.push_back(p);
        }
        return out;
    }

    // What a row met on its way.
    struct Met {
        int waits = 0;    // waits for input, each with a prompt shown
        int dialogs = 0;  // dialogs and message boxes closed
        int popups = 0;   // menus left with Esc
    };
    // Drives one row: starts it, closes its dialogs with Cancel, in each
    // wait sweeps the view and clicks its points, then Esc. Checks that no
    // input context is left open.
    Met drive(const Row& row) {
        SCOPED_TRACE(row.name);
        const std::vector<Point3> spots = corners();
        int clicked = 0, escapes = 0, dialogs = 0, waits = 0, quiet = 0, silent_waits = 0;
        int popups = 0;
        Driver d(echo_);
        bool started = false;
        d.idle = [&](Driver& drv) {
            if (!started) {
                started = true;
                row.start(drv);
                return;
            }
            InputContext* ctx = ui2_current_input_context();
            QWidget* modal = QApplication::activeModalWidget();
            QWidget* popup = QApplication::activePopupWidget();
            QWidget* owned = ctx ? platform_window_widget(ctx->window) : nullptr;
            if (popup) {
                // A menu the command opened: the user leaves it.
                if (++popups > 6) return drv.fail("menus keep coming");
                drv.key("Escape");
                return;
            }
            if (QWidget* dialog = modal ? modal : (owned && owned->isVisible() ? owned : nullptr)) {
                if (++dialogs > 6) return drv.fail("dialogs keep coming");
                if (QAbstractButton* b = closing_button(dialog))
                    drv.click(centre_of(b));
                else
                    drv.key("Escape");
                return;
            }
            if (ctx && ctx->waiting) {
                quiet = 0;
                ++waits;
                // The view the command waits in: a command of the 3D view
                // started in the plot view goes back to the 3D view.
                const bool plot = frame_->plot_view()->isVisible();
                sweep(drv, plot);
                // Each wait tells the user what it waits for (prompt text 4
                // is the fly-by text of the last item under the pointer).
                const QString shown = QString::fromUtf8(input_prompt_text(1)).trimmed() +
                                      QString::fromUtf8(input_prompt_text(2)).trimmed() +
                                      QString::fromUtf8(input_prompt3_text()).trimmed() +
                                      frame_->command_input()->text().trimmed();
                if (shown.isEmpty()) ++silent_waits;
                if (clicked < row.points && (plot || !spots.empty())) {
                    ++clicked;
                    if (plot) {
                        drv.click(at(true, 0.3 + 0.15 * clicked, 0.5));
                    } else {
                        // A sweep past an edge pans the view: a corner that
                        // went out of sight gives way to the view's middle.
                        const Point3 p = spots[(clicked - 1) % spots.size()];
                        drv.click([this, p] {
                            const QPoint s = screen_of(p);
                            const QRect inside =
                                QRect(view_->mapToGlobal(QPoint(0, 0)), view_->size())
                                    .adjusted(10, 10, -10, -10);
                            return inside.contains(s) ? s : at(false, 0.5, 0.5);
                        });
                    }
                } else {
                    if (++escapes > 4) return drv.fail("Esc does not end the command");
                    drv.key("Escape");
                }
                return;
            }
            // Nothing waits: done once the loop has been quiet for a while
            // (a deferred command or a posted one may still come).
            if (ctx || ui2_deferred_command_pending()) return;
            if (++quiet > 25) drv.finish();
        };
        run(d);
        EXPECT_TRUE(d.failure.empty()) << d.failure;
        EXPECT_EQ(silent_waits, 0) << "a wait showed no prompt (" << waits << " waits)";
        EXPECT_EQ(ui2_current_input_context(), nullptr) << "an input context was left open";
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "a dialog was left open";
        EXPECT_TRUE(frame_->isVisible()) << "the program's window is gone";
        return {waits, dialogs, popups};
    }

    inline static CDovudApp* app_ = nullptr;
    inline static Ui2MainFrame* frame_ = nullptr;
    inline static EventEcho* echo_ = nullptr;
    Ogl2ProjDisplay* view_ = nullptr;
};

// The toolbar button of a command.
inline QAbstractButton* toolbar_button(Ui2MainFrame* frame, int command) {
    for (QAction* a : frame->viewer_toolbar()->actions())
        if (ui2_action_command(a) == command)
            return qobject_cast<QAbstractButton*>(frame->viewer_toolbar()->widgetForAction(a));
    return nullptr;
}

// A header-bar button by its text.
inline QAbstractButton* bar_button(QWidget* bar, const QString& text) {
    for (QAbstractButton* b : bar->findChildren<QAbstractButton*>())
        if (b->text() == text && b->isVisible()) return b;
    return nullptr;
}

inline bool waiting() {
    const InputContext* c = ui2_current_input_context();
    return c && c->waiting;
}

inline std::string length_text(double v) {
    return format_length(theDocument, v, unit_kind(theDocument), 0, 0);
}

inline double distance(const Point3& a, const Point3& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                     (a.z - b.z) * (a.z - b.z));
}

}  // namespace kvtest

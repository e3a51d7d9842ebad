// Point input, the rubber band and the waits under them, with events posted
// from timers that run inside the wait's own loop.
#include <gtest/gtest.h>

#include <QTimer>

#include <chrono>
#include <functional>
#include <thread>

#include "fake_view.h"
#include "app/input_context.h"
#include "shell/main_frame.h"
#include "app/point_input.h"
#include "platform/wait_timer.h"
#include "input/point_services.h"
#include "model/document.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Posts once the wait runs.
void later(std::function<void()> post) {
    // A zero-delay single shot runs only when an event loop next handles timers, so the callable
    // fires inside the wait that the following call under test enters, not before it.
    QTimer::singleShot(0, std::move(post));
}

TEST(PointInput, Results) {
    // Each case feeds one ending event to a point input. It names the return, the abort flag
    // afterwards and, for some returns, the pick field that must carry the detail.
    struct Case {
        const char* what;
        PointInputOptions options;
        int gizmo_mode;
        std::function<void()> post;
        int result;
        int abort;
    } cases[] = {
        {"accept", {}, 0, [] { ui2_post_accept_event(2, 0); }, 0, 0},
        {"cancel", {}, 0, [] { ui2_post_cancel_event(512, 0); }, -1, 1},
        {"G", {}, 1, [] { ui2_post_accelerator_event(41908); }, 100, 0},
        {"other accelerator", {}, 0, [] { ui2_post_accelerator_event(5); }, 9, 0},
        {"option", {}, 0, [] { ui2_post_option_command_event(1040); }, 8, 1},
        {"left release", {}, 0, [] { ui2_post_button_up(nullptr, 0, .5, .5, 1, 0, 1); }, 1, 0},
        {"Alt left release", {}, 0, [] { ui2_post_button_up(nullptr, 0, .5, .5, 1, 4, 1); }, 4, 0},
        {"left press picks",
         {0, 1},
         0,
         [] { ui2_post_drag_event(nullptr, 0, .5, .5, 1, 0, 1); },
         2,
         0},
        {"left press starts a rectangle",
         {1, 0},
         0,
         [] { ui2_post_drag_event(nullptr, 0, .5, .5, 1, 0, 1); },
         3,
         0},
    };
    // The abort flag is not reset between cases. So each expected 0 after the cancel and option
    // cases, which leave it at 1, has to come from what the next case's own calls do.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PickContext pick{};
        PointInputSettings settings;
        settings.gizmo_mode = c.gizmo_mode;
        // A move first: the loop waits on through events it does not end on.
        later([] { ui2_post_mouse_move(nullptr, 0, .1, .1, 0, 1); });
        // The 5 ms delay puts the ending event behind the move queued at 0 ms, so the move is
        // handled first and must not end the input.
        QTimer::singleShot(5, c.post);
        // No pick state is passed, so a right release would not end this input; the next test
        // covers that switch.
        EXPECT_EQ(ui2_point_input(&theDocument, &pick, nullptr, &settings, nullptr, c.options),
                  c.result);
        EXPECT_EQ(ui2_abort_flag(-1), c.abort);
        // Whatever event ended it, the input has taken its context off by the time it returns.
        EXPECT_EQ(ui2_current_input_context(), nullptr);
        // In the "G" case a gizmo mode of 1 yields 100 and leaves the settings at mode 2.
        if (c.result == 100) {
            EXPECT_EQ(settings.gizmo_mode, 2);
        }
        if (c.result == 9) {
            EXPECT_EQ(pick.accelerator_command, 5);
        }
        if (c.result == 8) {
            EXPECT_EQ(pick.option_index, 8);
        }
        if (c.result == 2) {
            EXPECT_EQ(pick.press, 1);
        }
        if (c.result == 3) {
            EXPECT_EQ(pick.rectangle_requested, 1);
        }
    }
    // The cancel and option cases leave the flag at 1; clearing it keeps later tests from starting
    // with it set.
    ui2_abort_flag(0);
}

TEST(PointInput, RightReleaseOnlyWhenThePickStateAsks) {
    PickContext pick{};
    PointInputSettings settings;
    PickState state{};
    // With the switch on, a right release ends the input with 4, the same result as an Alt left
    // release in the table above.
    state.right_button_picks = 1;
    later([] { ui2_post_button_up(nullptr, 0, .5, .5, 2, 0, 1); });
    EXPECT_EQ(ui2_point_input(&theDocument, &pick, nullptr, &settings, &state, {}), 4);
    // Without the switch the right release is not taken; the accept ends it.
    state.right_button_picks = 0;
    later([] {
        EXPECT_EQ(ui2_post_button_up(nullptr, 0, .5, .5, 2, 0, 1), 0);
        // This is posted in the same callback right after the right release, so both are queued
        // and only the accept ends the input, with 0.
        ui2_post_accept_event(1, 0);
    });
    EXPECT_EQ(ui2_point_input(&theDocument, &pick, nullptr, &settings, &state, {}), 0);
}

TEST(PointInput, TreeItemsMoveIntoThePickRecord) {
    PickContext pick{};
    PointInputSettings settings;
    PointInputOptions options;
    options.tree_items_second = 1;
    later([] {
        // items is destroyed when this callback returns, before the input returns, so the list
        // checked afterwards has to be held by the posted events themselves.
        std::vector<int> items = {3, 9};
        EXPECT_EQ(ui2_post_tree_event(4, &items, 1), 0);
        // The first tree event, with 1 last, does not end the input; this one, with 2, ends it
        // with 11, and its 2 becomes item_value.
        ui2_post_tree_event(6, &items, 2);
    });
    EXPECT_EQ(ui2_point_input(&theDocument, &pick, nullptr, &settings, nullptr, options), 11);
    EXPECT_EQ(pick.item_list, (std::vector<int>{3, 9}));
    EXPECT_EQ(pick.item_value, 2);
    EXPECT_EQ(pick.tree_item_second, 1);
}

TEST(RubberBand, ReverseDragAndNormalisedCorners) {
    // A 3D view whose window is the unit square: window points are the fractions.
    FakeFrame frame;
    // The camera is orthographic, with x and y running from 0 to 1 and depth from -1 to 1.
    ogl2_camera_set_window(&frame.view.transforms[0], kViewOrthographic, 0, 1, 0, 1, -1, 1);
    later([] {
        ui2_post_drag_move(nullptr, -2, 0.2, 0.9, 0, 1);  // dx < 0
        // This is scheduled from inside the first callback, so the finish comes 2 ms after the
        // move, at the same point, and closes the band there.
        QTimer::singleShot(2, [] { ui2_finish_view_drag(0.2, 0.9, 0, 0, 2); });
    });
    double c1[2], c2[2];
    int reversed = 0;
    // The band starts at (0.5, 0.4) with reversing allowed and reaches (0.2, 0.9), so dx = -0.3.
    // The corners come back sorted per axis: c1 = (min x, min y) = (0.2, 0.4) and c2 = (0.5, 0.9).
    ASSERT_EQ(ui2_drag_rectangle(&theDocument, 0.5, 0.4, c1, c2, 1, &reversed), 1);
    EXPECT_EQ(reversed, 1);
    EXPECT_DOUBLE_EQ(c1[0], 0.2);
    EXPECT_DOUBLE_EQ(c1[1], 0.4);
    EXPECT_DOUBLE_EQ(c2[0], 0.5);
    EXPECT_DOUBLE_EQ(c2[1], 0.9);
    // Without allow-reverse the same drag is not reversed; a cancel gives no corners.
    later([] {
        ui2_post_drag_move(nullptr, -2, 0.2, 0.9, 0, 1);
        QTimer::singleShot(2, [] { ui2_post_cancel_event(512, 0); });
    });
    // The cancel ends the band with 0, and reversed reads 0 because reversing is not allowed here.
    EXPECT_EQ(ui2_drag_rectangle(&theDocument, 0.5, 0.4, c1, c2, 0, &reversed), 0);
    EXPECT_EQ(reversed, 0);
    // The cancel set the abort flag; it is cleared for the tests after this one.
    ui2_abort_flag(0);
}

// The plot view keeps no view record yet: a plot-mode band ends at its first
// plot event without a size, and takes its context and frame away.
TEST(RubberBand, PlotModeEndsWithoutAPlotViewRecord) {
    later([] { ui2_post_drag_move(nullptr, 0x40000000, 0.7, 0.7, 0, 1); });
    PickContext pick{};
    double dx = 7, dy = 7;
    int reversed = 0, shift = 1;
    // dx and dy start at 7 and shift at 1, so the checks below show the band wrote no size but did
    // clear shift.
    ui2_rubber_band_loop(&theDocument, &pick, 2, 0.5, 0.5, &dx, &dy, 1, &reversed, &shift);
    EXPECT_EQ(dx, 7);
    EXPECT_EQ(dy, 7);
    EXPECT_EQ(reversed, 0);
    EXPECT_EQ(shift, 0);
    EXPECT_EQ(ui2_current_input_context(), nullptr);
}

TEST(Waiting, HandleSignalledFromAnotherThreadDuringANonBlockingPass) {
    PlatformWaitTimer* timer = platform_wait_timer_create();
    ASSERT_NE(timer, nullptr);
    // The ExpiredTimerGivesItsIndex test shows a 100 arming still unsignalled after 5 ms. Here it
    // keeps the timer quiet, so the event at index 1 is what the wait reports.
    platform_wait_timer_arm(timer, 100);
    const int event_fd = platform_wait_event_create();
    ASSERT_GE(event_fd, 0);
    InputContext ctx;
    ui2_push_input_context(2, &ctx);
    const WaitHandle handles[2] = {platform_wait_timer_handle(timer), event_fd};
    // Registration gives 0; a handle that cannot be waited on gives -2, as
    // EventStaysSignalledUntilReset shows.
    ASSERT_EQ(ui2_input_wait_handles(handles, 2), 0);
    // With the nesting raised, the wait makes one pass and returns kind 0 when nothing is ready
    // instead of blocking. The first wait below relies on this.
    ui2_input_nesting_add(1);
    InputEvent event;
    ui2_wait_input_event(&event);
    EXPECT_EQ(event.kind, 0);
    std::thread signaller([event_fd] { platform_wait_event_signal(event_fd); });
    // Joining before the passes means the handle is already signalled when they run.
    signaller.join();
    // The loop makes up to 100 passes and stops at the first event, in case the signal is seen
    // only on a later pass.
    for (int i = 0; i < 100 && event.kind == 0; ++i) ui2_wait_input_event(&event);
    EXPECT_EQ(event.kind, kInputEventWaitHandle);
    // Index 1 is event_fd's place in handles; the timer at 0 stays quiet.
    EXPECT_EQ(event.handle_index, 1);
    // The context is popped before its handles are closed and the timer is destroyed.
    ui2_pop_input_context();
    platform_wait_handle_close(event_fd);
    platform_wait_timer_destroy(timer);
}

TEST(Waiting, BlockingWaitWakesOnAHandleSignalledFromAnotherThread) {
    const int event_fd = platform_wait_event_create();
    ASSERT_GE(event_fd, 0);
    InputContext ctx;
    ui2_push_input_context(2, &ctx);
    ASSERT_EQ(ui2_input_wait_handles(&event_fd, 1), 0);
    // The context waits on its own copy: the caller's descriptor may go.
    platform_wait_handle_close(event_fd);
    const WaitHandle copy = ctx.handles.at(0);
    std::thread signaller([copy] {
        // The delay lets the main thread reach the blocking wait before the signal arrives.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        platform_wait_event_signal(copy);
    });
    InputEvent event;
    ui2_wait_input_event(&event);  // blocks in the event loop until the signal
    signaller.join();
    EXPECT_EQ(event.kind, kInputEventWaitHandle);
    EXPECT_EQ(event.handle_index, 0);
    ui2_pop_input_context();
    // Popping the context empties the handle list it kept.
    EXPECT_TRUE(ctx.handles.empty());
}

TEST(Waiting, ExpiredTimerGivesItsIndex) {
    PlatformWaitTimer* timers[2] = {platform_wait_timer_create(), platform_wait_timer_create()};
    platform_wait_timer_arm(timers[0], 100);
    platform_wait_timer_arm(timers[1], 0.001);
    // 5 ms is past the second timer's 0.001 arming and far short of the first's 100.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(platform_wait_timer_signalled(timers[0]));
    EXPECT_TRUE(platform_wait_timer_signalled(timers[1]));
    InputContext ctx;
    ui2_push_input_context(2, &ctx);
    const WaitHandle handles[2] = {platform_wait_timer_handle(timers[0]),
                                   platform_wait_timer_handle(timers[1])};
    ASSERT_EQ(ui2_input_wait_handles(handles, 2), 0);
    ui2_input_nesting_add(1);
    InputEvent event;
    // Several passes may be needed before the expiry is reported; the loop stops at the first
    // event.
    for (int i = 0; i < 100 && event.kind == 0; ++i) ui2_wait_input_event(&event);
    EXPECT_EQ(event.kind, kInputEventWaitHandle);
    // Index 1 is the expired timer; the still-armed one at 0 is not reported.
    EXPECT_EQ(event.handle_index, 1);
    ui2_pop_input_context();
    // Arming again clears the signalled state.
    platform_wait_timer_arm(timers[1], 100);
    EXPECT_FALSE(platform_wait_timer_signalled(timers[1]));
    for (PlatformWaitTimer* t : timers) platform_wait_timer_destroy(t);
}

TEST(Waiting, EventStaysSignalledUntilReset) {
    const int e = platform_wait_event_create();
    ASSERT_GE(e, 0);
    EXPECT_FALSE(platform_wait_handle_signalled(e));
    EXPECT_EQ(platform_wait_event_signal(e), 0);
    EXPECT_TRUE(platform_wait_handle_signalled(e));
    // Reading the state does not clear it; only the reset does.
    EXPECT_TRUE(platform_wait_handle_signalled(e));
    EXPECT_EQ(platform_wait_event_reset(e), 0);
    EXPECT_FALSE(platform_wait_handle_signalled(e));
    platform_wait_handle_close(e);
    // Signalling -1 fails with -1.
    EXPECT_EQ(platform_wait_event_signal(-1), -1);
    InputContext ctx;
    ui2_push_input_context(2, &ctx);
    const WaitHandle bad = -1;
    // A handle the context cannot wait on is refused with -2.
    EXPECT_EQ(ui2_input_wait_handles(&bad, 1), -2);
    ui2_pop_input_context();
}

TEST(Waiting, NonBlockingWaitWithNothingQueuedReturnsEmpty) {
    InputContext ctx;
    // Nothing is posted, so the single non-blocking pass finds nothing.
    ui2_push_input_context(1, &ctx);
    ui2_input_nesting_add(1);
    InputEvent event;
    ui2_wait_input_event(&event);
    EXPECT_EQ(event.kind, 0);
    ui2_pop_input_context();
}

TEST(Waiting, AbortFlagFollowsTheCode) {
    const struct {
        bool cancel;
        int code;
        int abort;
    } cases[] = {{false, 2, 0},   {false, 4, 0},   {true, 256, 1},  {true, 512, 1},
                 {true, 1024, 1}, {true, 2048, 1}, {true, 4096, 1}, {true, 8192, 1}};
    // The accept codes 2 and 4 leave the flag at 0, while each cancel code from 256 to 8192 sets
    // it to 1.
    for (const auto& c : cases) {
        InputContext ctx;
        ui2_push_input_context(2, &ctx);
        // c is captured by reference; the callback runs during this iteration's wait, while c
        // still exists.
        later([&c] {
            c.cancel ? ui2_post_cancel_event(c.code, 0) : ui2_post_accept_event(c.code, 0);
        });
        InputEvent event;
        ui2_wait_input_event(&event);
        // The event carries the code it was posted with.
        EXPECT_EQ(event.code, c.code);
        EXPECT_EQ(ui2_abort_flag(-1), c.abort) << c.code;
        ui2_pop_input_context();
    }
    // The cancel cases leave the flag set.
    ui2_abort_flag(0);
}

TEST(Waiting, PollForCancelStopsALongLoop) {
    int steps = 0;
    for (int i = 1; i <= 100000; ++i) {
        ++steps;
        // The cancel queued at step 1500 is seen only when a poll runs the event loop. That
        // happens at step 2000, the next multiple of 1000, so the loop stops after 2000 steps.
        if (i == 1500) later([] { ui2_post_cancel_event(512, 0); });
        if (i % 1000 == 0 && ui2_poll_for_cancel()) break;
    }
    EXPECT_EQ(steps, 2000);
    EXPECT_EQ(ui2_abort_flag(-1), 1);
    // A second poll finds no cancel and returns 0, and the flag then reads 0.
    EXPECT_EQ(ui2_poll_for_cancel(), 0);
    EXPECT_EQ(ui2_abort_flag(-1), 0);
}

}  // namespace KV_FILE_ID

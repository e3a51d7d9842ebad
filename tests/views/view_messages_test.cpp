// The view message wrappers and the message layer under them: what each
// wrapper sends, what it refuses without sending, posts from other threads
// and payloads of posts that never arrive.
#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/window_message.h"
#include "platform/window_message_qt.h"
#include "views/view_messages.h"

namespace KV_FILE_ID {

// Records every private message and answers a fixed result.
class Recorder : public QObject {
public:
    // Registering with platform_window_track is what makes the message layer treat this object as
    // a live window; once deleted, it reads as not alive.
    Recorder() { platform_window_track(static_cast<QObject*>(this)); }
    struct Message {
        unsigned number;
        uintptr_t wparam;
        intptr_t lparam;
        bool on_ui_thread;
    };
    std::vector<Message> received;
    intptr_t answer = 0;

    // Only PlatformMessageEvent is recorded; other events go on to QObject. The result set here is
    // what the sender gets back, which is how answer 1234 returns as a pointer value below.
    bool event(QEvent* e) override {
        if (e->type() != PlatformMessageEvent::event_type()) return QObject::event(e);
        auto* m = static_cast<PlatformMessageEvent*>(e);
        received.push_back({m->message, m->wparam, m->lparam,
                            QThread::currentThread() == QCoreApplication::instance()->thread()});
        m->result = answer;
        return true;
    }
};

TEST(ViewMessages, RedrawMasks) {
    Recorder r;
    struct Case {
        int index, force;
        uintptr_t wparam;
    } cases[] = {
        {3, 1, 0x8},         {0x40000000, 1, 0x8FFFFFFF},
        {-1, 1, 0x8FFFFFFF},  // compared unsigned
        {2, 0, 0},           {33, 1, 0x2},
    };
    // Index 3 sets bit 3 (0x8) and 33 sets 0x2. 0x40000000 gives 0x8FFFFFFF, and so does -1, which
    // as unsigned lies above it. Force 0 sends wparam 0.
    for (const Case& c : cases) {
        r.received.clear();
        view_msg_redraw(&r, c.index, c.force);
        ASSERT_EQ(r.received.size(), 1u) << c.index;
        EXPECT_EQ(r.received[0].number, kViewMsgRedraw);
        EXPECT_EQ(r.received[0].wparam, c.wparam) << c.index;
    }
    // A null window returns 0.
    EXPECT_EQ(view_msg_redraw(nullptr, 3, 1), 0);
}

TEST(ViewMessages, PaneQueriesOutOfRangeSendNothing) {
    Recorder r;
    r.answer = 1234;
    // 5 and -1 lie outside the panes, while 4 is inside.
    for (int pane : {5, -1}) {
        EXPECT_EQ(view_msg_get_camera(&r, pane), nullptr) << pane;
        EXPECT_EQ(view_msg_get_view_transform(&r, pane), nullptr) << pane;
        EXPECT_EQ(view_msg_get_pane_record(&r, pane), nullptr) << pane;
        EXPECT_EQ(view_msg_set_pane_camera(&r, pane, nullptr), 0) << pane;
        double point[2] = {0, 0};
        EXPECT_EQ(view_msg_screen_to_pane(&r, pane, point), 0) << pane;
    }
    EXPECT_EQ(view_msg_get_view_rect(&r, -1), nullptr);
    // The plot view is asked for only with kViewIndexPlot; index 0 is refused.
    EXPECT_EQ(view_msg_get_plot_view(&r, 0), nullptr);
    // None of the refused calls sent anything.
    EXPECT_TRUE(r.received.empty());

    // In range they ask the window and hand back its pointer.
    EXPECT_EQ(reinterpret_cast<intptr_t>(view_msg_get_camera(&r, 4)), 1234);
    EXPECT_EQ(reinterpret_cast<intptr_t>(view_msg_get_plot_view(&r, kViewIndexPlot)), 1234);
    ASSERT_EQ(r.received.size(), 2u);
    EXPECT_EQ(r.received[0].number, kViewMsgPaneCamera);
    EXPECT_EQ(r.received[0].wparam, 4u);
    EXPECT_EQ(r.received[1].number, kViewMsgPlotView);
}

// Negative indexes give kind 0, 0 through 0x3FFFFFFF give kind 1, and 0x40000000 gives kind 2. A
// null window is enough for this check.
TEST(ViewMessages, IndexKinds) {
    struct Case {
        int index, kind;
    } cases[] = {{-1, 0}, {-2, 0}, {0, 1}, {4, 1}, {0x3FFFFFFF, 1}, {0x40000000, 2}};
    for (const Case& c : cases) EXPECT_EQ(view_index_kind(nullptr, c.index), c.kind) << c.index;
}

TEST(ViewMessages, UnknownTargetsAnswerZero) {
    QObject plain;  // knows no private message
    EXPECT_EQ(platform_send_message(&plain, kViewMsgTakesMouse, 0, 0), 0);
    EXPECT_EQ(platform_send_message(nullptr, kViewMsgTakesMouse, 0, 0), 0);
    // A tracked window deleted before use: the handle reads as not alive, and a send to it answers
    // 0.
    auto* gone = new Recorder;
    WindowHandle handle = gone;
    delete gone;
    EXPECT_EQ(platform_window_alive(handle), 0);
    EXPECT_EQ(platform_send_message(handle, kViewMsgTakesMouse, 0, 0), 0);
}

TEST(ViewMessages, PostsFromOtherThreadsArriveOnTheUiThread) {
    Recorder r;
    std::thread worker([&r] { platform_post_message(&r, kViewMsgRtProgress, 7, 2); });
    // Joined first, so the post is queued before the checks run.
    worker.join();
    EXPECT_TRUE(r.received.empty());  // nothing before the loop runs
    // Delivery waits for the event loop and then runs on the UI thread.
    QCoreApplication::processEvents();
    ASSERT_EQ(r.received.size(), 1u);
    EXPECT_EQ(r.received[0].number, kViewMsgRtProgress);
    EXPECT_EQ(r.received[0].wparam, 7u);
    EXPECT_EQ(r.received[0].lparam, 2);
    EXPECT_TRUE(r.received[0].on_ui_thread);
}

// Counts payloads freed through release_payload; each test that uses it resets it first.
std::atomic<int> g_released{0};
void release_payload(void* p) {
    delete static_cast<int*>(p);
    ++g_released;
}

TEST(ViewMessages, PayloadsOfPostsThatNeverArriveAreFreed) {
    g_released = 0;
    // The number of texts held before the posts, so the freeing of the undelivered text shows as a
    // return to this count.
    const int texts = platform_message_live_texts();
    auto* target = new Recorder;
    std::thread worker([target] {
        platform_post_message_owned(target, kViewMsgRtProgress, 1, new int(5), release_payload);
        platform_post_message_text(target, 0x8014, 3, "/tmp/library.kvm");
    });
    worker.join();
    WindowHandle handle = target;
    // Deleting the target with both posts still queued frees the owned payload (count 1) and the
    // text.
    delete target;  // before delivery
    EXPECT_EQ(g_released.load(), 1);
    EXPECT_EQ(platform_message_live_texts(), texts);
    // Posting to the destroyed window frees the payload at once.
    EXPECT_EQ(
        platform_post_message_owned(handle, kViewMsgRtProgress, 1, new int(6), release_payload), 0);
    EXPECT_EQ(g_released.load(), 2);
    // Drains whatever is still queued so it does not reach a later test.
    QCoreApplication::processEvents();
}

TEST(ViewMessages, AReceiverMayTakeThePayload) {
    g_released = 0;
    class Taker : public QObject {
    public:
        int* taken = nullptr;
        bool event(QEvent* e) override {
            if (e->type() != PlatformMessageEvent::event_type()) return QObject::event(e);
            // take_payload hands the pointer to the receiver, so release_payload is not called on
            // delivery.
            taken = static_cast<int*>(static_cast<PlatformMessageEvent*>(e)->take_payload());
            return true;
        }
    } taker;
    platform_post_message_owned(&taker, kViewMsgRtProgress, 0, new int(9), release_payload);
    QCoreApplication::processEvents();
    ASSERT_NE(taker.taken, nullptr);
    EXPECT_EQ(*taker.taken, 9);
    EXPECT_EQ(g_released.load(), 0);
    // The test now owns the payload and frees it itself.
    release_payload(taker.taken);
}

}  // namespace KV_FILE_ID

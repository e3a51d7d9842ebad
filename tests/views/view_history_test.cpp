// The view history on an injected clock: trimming, dropping the newer
// entries, merging quick pushes, and stepping against a window and the gate.
#include <QObject>

#include <gtest/gtest.h>

#include <vector>

#include "app/input_context.h"
#include "platform/window_message.h"
#include "platform/window_message_qt.h"
#include "views/view_history.h"
#include "views/view_messages.h"

namespace KV_FILE_ID {

class HistoryTest : public ::testing::Test {
protected:
    // Installs a clock that returns now_, so each test chooses the time of every push; TearDown
    // frees the history before removing the clock.
    void SetUp() override {
        ui2_set_tick_source([this] { return now_; });
        view_history_init(&h_, kViewHistoryEntries);
    }
    void TearDown() override {
        view_history_free(&h_);
        ui2_set_tick_source(nullptr);
    }
    // Pushes a one-pane view marked by its window's x0 at time t.
    void push_at(unsigned t, double mark) {
        now_ = t;
        ViewCamera c{};
        c.type = 1;
        c.x0 = mark;
        ASSERT_EQ(view_history_push_3d(&h_, 1, &c), 0);
    }
    double cursor_mark() const { return h_.cursor ? h_.cursor->cameras[0].x0 : -1; }

    ViewHistory h_{};
    unsigned now_ = 0;
};

TEST_F(HistoryTest, TheOldestEntryGoesBeyondTheMaximum) {
    // Pushes 600 ms apart never merge, so 129 distinct entries meet a count that stops at 128:
    // entry 1 is dropped and entry 2 becomes the oldest with no previous.
    for (int i = 1; i <= 129; ++i) push_at(static_cast<unsigned>(i) * 600, i);
    EXPECT_EQ(view_history_count(&h_), 128);
    EXPECT_DOUBLE_EQ(h_.oldest->cameras[0].x0, 2);
    EXPECT_EQ(h_.oldest->previous, nullptr);
    EXPECT_DOUBLE_EQ(cursor_mark(), 129);
}

TEST_F(HistoryTest, AChangeAfterGoingBackDropsTheNewerEntries) {
    for (int i = 1; i <= 5; ++i) push_at(static_cast<unsigned>(i) * 600, i);
    // Two steps back from 5 put the cursor on 3; the push then drops 4 and 5, leaving 1, 2, 3, 6.
    EXPECT_EQ(view_history_back(&h_), 0);
    EXPECT_EQ(view_history_back(&h_), 0);
    push_at(10000, 6);
    EXPECT_EQ(view_history_count(&h_), 4);
    EXPECT_DOUBLE_EQ(cursor_mark(), 6);
    EXPECT_DOUBLE_EQ(h_.cursor->previous->cameras[0].x0, 3);
    EXPECT_EQ(h_.cursor->next, nullptr);
    EXPECT_EQ(view_history_forward(&h_), -1);
}

TEST_F(HistoryTest, QuickPushesReplaceTheCursorEntry) {
    push_at(0, 1);
    push_at(1000, 2);
    // Coming 300 ms after the cursor entry, this push replaces entry 2 instead of appending, while
    // entry 1, 1000 ms older, stays.
    push_at(1300, 3);  // 300 ms after the cursor entry
    EXPECT_EQ(view_history_count(&h_), 2);
    EXPECT_DOUBLE_EQ(cursor_mark(), 3);
    EXPECT_DOUBLE_EQ(h_.cursor->previous->cameras[0].x0, 1);
}

TEST_F(HistoryTest, AQuickSecondPushIsAppendedToASingleEntry) {
    push_at(0, 1);
    // With a single entry a quick push is appended rather than replacing it, so the count is still
    // 2.
    push_at(300, 2);
    EXPECT_EQ(view_history_count(&h_), 2);
    EXPECT_DOUBLE_EQ(cursor_mark(), 2);
}

TEST_F(HistoryTest, EmptyAndEnds) {
    // An empty history answers -2 in both directions and a lone entry -1; a maximum of 0 is raised
    // to 1.
    EXPECT_EQ(view_history_back(&h_), -2);
    EXPECT_EQ(view_history_forward(&h_), -2);
    push_at(0, 1);
    EXPECT_EQ(view_history_back(&h_), -1);
    ViewHistory one{};
    view_history_init(&one, 0);
    EXPECT_EQ(one.maximum, 1);
}

// A 3D view that answers the layout message with a set result.
class FakeView : public QObject {
public:
    // Tracking the object lets platform messages reach event(); every message is recorded, and
    // only the layout message reads the first camera's x0 and gets layout_answer as its result.
    FakeView() { platform_window_track(static_cast<QObject*>(this)); }
    intptr_t layout_answer = 1;
    std::vector<std::pair<unsigned, uintptr_t>> received;
    double last_mark = -1;
    bool event(QEvent* e) override {
        if (e->type() != PlatformMessageEvent::event_type()) return QObject::event(e);
        auto* m = static_cast<PlatformMessageEvent*>(e);
        received.push_back({m->message, m->wparam});
        if (m->message == kViewMsgSetLayout) {
            last_mark = reinterpret_cast<const ViewCamera*>(m->lparam)->x0;
            m->result = layout_answer;
        }
        return true;
    }
};

TEST_F(HistoryTest, SteppingHandsTheViewToTheWindow) {
    for (int i = 1; i <= 3; ++i) push_at(static_cast<unsigned>(i) * 600, i);
    FakeView view;
    // Stepping back sends the layout with wparam 1, matching the one-pane entries pushed above,
    // then a redraw of all panes.
    EXPECT_EQ(view_history_previous_3d(&h_, &view), 0);
    EXPECT_DOUBLE_EQ(view.last_mark, 2);
    ASSERT_EQ(view.received.size(), 2u);
    EXPECT_EQ(view.received[0], std::make_pair(kViewMsgSetLayout, uintptr_t{1}));
    EXPECT_EQ(view.received[1], std::make_pair(kViewMsgRedraw, uintptr_t{kViewAllPanes}));
    EXPECT_EQ(view_history_next_3d(&h_, &view), 0);
    EXPECT_DOUBLE_EQ(cursor_mark(), 3);
    EXPECT_EQ(view_history_next_3d(&h_, &view), -1);  // nothing newer
    EXPECT_EQ(view_history_count(&h_), 3);            // stepping records nothing
}

TEST_F(HistoryTest, ARefusedStepLeavesTheCursor) {
    for (int i = 1; i <= 3; ++i) push_at(static_cast<unsigned>(i) * 600, i);
    FakeView view;
    view.layout_answer = -2;
    // The -2 refusal is passed back and the cursor stays where it was, in either direction.
    EXPECT_EQ(view_history_previous_3d(&h_, &view), -2);
    EXPECT_DOUBLE_EQ(cursor_mark(), 3);
    view_history_back(&h_);
    EXPECT_EQ(view_history_next_3d(&h_, &view), -2);
    EXPECT_DOUBLE_EQ(cursor_mark(), 2);

    // A running command that refuses view commands.
    view.layout_answer = 1;
    view.received.clear();
    InputContext ctx;
    // With the gate refusing, the step returns -1 before any message is sent and before the cursor
    // moves.
    ui2_push_input_context(8, &ctx);
    EXPECT_EQ(view_history_previous_3d(&h_, &view), -1);
    ui2_pop_input_context();
    EXPECT_TRUE(view.received.empty());
    EXPECT_DOUBLE_EQ(cursor_mark(), 2);
    EXPECT_EQ(view_history_count(&h_), 3);
}

TEST_F(HistoryTest, PlotStatesAreCopied) {
    FakeView view;
    const int a[2] = {1, 2}, b[2] = {3, 4};
    // Plot pushes 1000 ms apart stay separate; after stepping back the cursor's stored bytes match
    // a in size and content.
    now_ = 0;
    ASSERT_EQ(view_history_push_plot(&h_, a, sizeof a), 0);
    now_ = 1000;
    ASSERT_EQ(view_history_push_plot(&h_, b, sizeof b), 0);
    EXPECT_EQ(view_history_previous_plot(&h_, &view), 0);
    ASSERT_FALSE(view.received.empty());
    EXPECT_EQ(view.received[0].first, kViewMsgSetPlotView);
    EXPECT_EQ(h_.cursor->plot_state.size(), sizeof a);
    EXPECT_EQ(reinterpret_cast<const int*>(h_.cursor->plot_state.data())[1], 2);
}

}  // namespace KV_FILE_ID

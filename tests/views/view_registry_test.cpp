// The view registry: growth, removal in order, and the redraw of every view
// in registration order.
#include <QObject>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "fake_view.h"
#include "model/geometry_tables.h"
#include "platform/window_message.h"
#include "platform/window_message_qt.h"
#include "views/view_messages.h"
#include "views/view_registry.h"
#include "views/view_services.h"
#include "test_document.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Every message goes into one shared log, so that the order across views shows.
std::vector<std::pair<const void*, uintptr_t>> g_log;

// The view registers itself with the platform message tracking so that posted messages reach
// event(). It logs only redraw messages, with its own address and the wparam. Other platform
// messages are swallowed, and non-platform events go on to QObject.
class LoggingView : public QObject {
public:
    LoggingView() { platform_window_track(static_cast<QObject*>(this)); }
    bool event(QEvent* e) override {
        if (e->type() != PlatformMessageEvent::event_type()) return QObject::event(e);
        auto* m = static_cast<PlatformMessageEvent*>(e);
        if (m->message == kViewMsgRedraw) g_log.push_back({this, m->wparam});
        return true;
    }
};

// The registry is freed before and after each test, so capacity starts at 0 and no pointer to a
// view on the stack outlives its test.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        view_registry_free();
        g_log.clear();
    }
    void TearDown() override { view_registry_free(); }
};

// The first registration allocates 16 slots and the 17th doubles them to 32. A return of 0 means
// the window was accepted.
TEST_F(RegistryTest, GrowsFromSixteenToThirtyTwo) {
    EXPECT_EQ(view_registry_capacity(), 0);
    std::array<LoggingView, 17> views;
    for (size_t i = 0; i < views.size(); ++i) {
        ASSERT_EQ(view_register_window(&views[i]), 0);
        EXPECT_EQ(view_registry_capacity(), i < 16 ? 16 : 32) << i;
    }
    EXPECT_EQ(view_registry_count(), 17);
}

TEST_F(RegistryTest, UnregisteringKeepsTheOrderAndFreesWhenEmpty) {
    LoggingView a, b, c;
    // a is registered twice. Unregistering it removes both entries and leaves b then c in their
    // old order.
    for (LoggingView* v : {&a, &b, &a, &c}) view_register_window(v);
    view_unregister_window(&a);
    ASSERT_EQ(view_registry_count(), 2);
    EXPECT_EQ(view_registry_window(0), &b);
    EXPECT_EQ(view_registry_window(1), &c);
    view_unregister_window(&b);
    view_unregister_window(&c);
    EXPECT_EQ(view_registry_count(), 0);
    // Removing the last window releases the storage, so capacity falls back to 0.
    EXPECT_EQ(view_registry_capacity(), 0);
}

TEST_F(RegistryTest, RedrawAllSendsToEveryViewInOrder) {
    LoggingView a, b;
    // b is registered first, so it must be logged first. Both views get kViewAllPanes as the
    // wparam.
    view_register_window(&b);
    view_register_window(&a);
    view_redraw_all(nullptr);
    ASSERT_EQ(g_log.size(), 2u);
    EXPECT_EQ(g_log[0], std::make_pair(static_cast<const void*>(&b), uintptr_t{kViewAllPanes}));
    EXPECT_EQ(g_log[1], std::make_pair(static_cast<const void*>(&a), uintptr_t{kViewAllPanes}));
    view_unregister_window(&a);
    view_unregister_window(&b);
    g_log.clear();
    // Once every view is unregistered, a redraw of all views sends nothing.
    view_redraw_all(nullptr);
    EXPECT_TRUE(g_log.empty());
}

// A model of bare points shows its points at the next redraw of all views,
// unless the auxiliary lines or the curve are what it is drawn for.
TEST_F(RegistryTest, BarePointsSwitchThePointsOn) {
    struct Row {
        const char* name;
        int points;
        int edges;
        int auxiliary_lines;
        int curve;
        bool points_on;
    };
    const Row rows[] = {
        {"bare points", 2, 0, 0, 0, true},
        {"with edges", 2, 1, 0, 0, false},
        {"auxiliary lines shown", 2, 0, 1, 0, false},
        {"curve shown", 2, 0, 0, 1, false},
        {"empty", 0, 0, 0, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeFrame frame;
        // 0x8 is the bit the redraw is expected to set when it switches the points on, so it
        // starts cleared.
        frame.view.args.flags = 0x1 | 0x4;  // points off
        TestDocument doc;
        for (int i = 0; i < row.points; ++i) doc_add_point_xyz(doc.d, 0, i, 0, 0);
        if (row.edges) doc_add_edge(doc.d, 0, 1, 2, 0, 0, 1, 1);
        doc->display.auxiliary_lines = row.auxiliary_lines;
        doc->curves_shown = row.curve;
        view_redraw_all(doc.d);
        // Only the row with two points and no edge, auxiliary lines or curve turns the bit on. An
        // empty model leaves it off.
        EXPECT_EQ((frame.view.args.flags & 0x8u) != 0, row.points_on);
    }
}

}  // namespace KV_FILE_ID

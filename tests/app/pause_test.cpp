// The pause the user can cut short: it ends on its timer, or on an accept
// or cancel that arrives while it waits, inside an input context of its own.
#include "app/pause.h"

#include <QTimer>
#include <gtest/gtest.h>

#include "app/input_context.h"
#include "foundation/services_used.h"

namespace KV_FILE_ID {

TEST(Pause, EndsOnItsTimer) {
    int cancelled = -1;
    time_pause_or_cancel(0.05, &cancelled);
    EXPECT_EQ(cancelled, 0);
    EXPECT_EQ(ui2_current_input_context(), nullptr);
    time_pause_or_cancel(0.01, nullptr);
}

TEST(Pause, EndsOnAcceptOrCancel) {
    struct Case {
        const char* id;
        bool accept;
        int code;
        int cancelled;
    } cases[] = {
        {"plain cancel", false, 0, 1},
        {"escape", false, 512, 0},
        {"accept", true, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The event comes from a timer that runs inside the pause's own loop;
        // without a timer of its own (0 seconds) only that event can end it.
        QTimer::singleShot(0, [&c] {
            if (c.accept)
                ui2_post_accept_event(c.code, 0);
            else
                ui2_post_cancel_event(c.code, 0);
        });
        int cancelled = -1;
        time_pause_or_cancel(0, &cancelled);
        EXPECT_EQ(cancelled, c.cancelled);
        EXPECT_EQ(ui2_current_input_context(), nullptr);
    }
    // A long pause cut short by a cancel.
    QTimer::singleShot(0, [] { ui2_post_cancel_event(0, 0); });
    int cancelled = -1;
    time_pause_or_cancel(100, &cancelled);
    EXPECT_EQ(cancelled, 1);
}

}  // namespace KV_FILE_ID

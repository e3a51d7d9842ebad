// The program started as `main` starts it: the main frame's prompt line
// shows what a command waits for and empties when it ends, and committed
// values reach the clipboard.
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_exec.h"
#include "app/input_context.h"
#include "app/message_boxes.h"
#include "input/input_history.h"
#include "input/prompts.h"
#include "loop_script.h"
#include "model/document.h"
#include "platform/clipboard.h"
#include "started_app.h"
#include "shell/frame_access.h"

namespace KV_FILE_ID {
using namespace kvtest;

class SampleStarted : public StartedApp {
protected:
    std::vector<std::string> command_line() const override {
        return {std::string(KV_SOURCE_DIR) + "/examples/sample.kvo"};
    }
};

TEST_F(SampleStarted, ThePromptLineShowsWhatTheZoomRectangleWaitsFor) {
    ASSERT_NE(frame_, nullptr);
    frame_->resize(640, 480);
    frame_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_, 60000));
    QLabel* line = frame_->prompt_line();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(ui2_prompt_window(), static_cast<QObject*>(line));
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->text(), "");

    QString while_waiting;
    LoopScript script;
    script.then(
        [&] {
            while_waiting = line->text();
            ui2_post_cancel_event(256, 0);
        },
        [] {
            const InputContext* c = ui2_current_input_context();
            return c && c->waiting;
        });
    script.start();
    ui2_execute_command(&theDocument, 1019, nullptr);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(while_waiting.toStdString(), "Pick zoom rectangle: (Shift key for immediate zoom)");
    EXPECT_EQ(line->text(), "");
    EXPECT_EQ(ui2_current_input_context(), nullptr);

    // Markup in a prompt is shown as it stands.
    input_prompt2_set("<b>part</b>");
    EXPECT_EQ(line->text(), "<b>part</b>");
    EXPECT_EQ(line->textFormat(), Qt::PlainText);
    input_prompt2_clear();
    EXPECT_EQ(line->text(), "");
}

// Reads the system clipboard, which every program on the display shares:
// the suite runs alone (tests/CMakeLists.txt).
class PromptLineClipboard : public StartedApp {};

TEST_F(PromptLineClipboard, CommittedTextsReplaceTheClipboard) {
    ASSERT_NE(frame_, nullptr);
    EXPECT_EQ(ui2_copy_text_to_clipboard(""), -4);
    input_history_push("marker");
    const int writes = platform_clipboard_write_count();
    EXPECT_EQ(input_history_commit("X 1"), 0);
    EXPECT_EQ(input_history_commit("X 1"), 0);
    EXPECT_EQ(platform_clipboard_write_count(), writes + 2);  // written twice, kept once
    EXPECT_STREQ(input_history_entry(0), "X 1");
    EXPECT_STREQ(input_history_entry(1), "marker");
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "X 1");

    const double values[3] = {30, 40, 10.5};
    EXPECT_EQ(input_history_add_values(&theDocument, 3, values), 0);
    EXPECT_STREQ(input_history_entry(0), "30,40,10.5");
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "30,40,10.5");
}

}  // namespace KV_FILE_ID

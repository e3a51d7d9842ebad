// Scripted message boxes: queued answers in order, default buttons after,
// every box recorded.
#include "platform/message_box.h"

#include <gtest/gtest.h>

namespace KV_FILE_ID {

TEST(MessageBoxTest, ScriptedAnswersThenDefaults) {
    // Scripted mode must be on before answers are queued. Each box then takes the next queued
    // answer with its check-box state, and boxes shown after the queue runs dry answer their
    // default button.
    platform_message_box_set_scripted(true);
    platform_message_box_queue_answer(IDNO);
    platform_message_box_queue_answer(IDOK, true);

    struct Case {
        unsigned flags;
        bool check;
        int expected;
        bool expected_checked;
    } cases[] = {
        {MB_YESNO | MB_ICONQUESTION, false, IDNO, false},      // queued
        {MB_OK, true, IDOK, true},                             // queued, check box on
        {MB_YESNOCANCEL | MB_DEFBUTTON2, false, IDNO, false},  // default button 2
        {MB_OKCANCEL, true, IDOK, false},                      // default button 1
    };
    for (const Case& c : cases) {
        // Reset for each case, so a true afterwards can only come from the box itself: the queued
        // answer sets it, while the default answer of the fourth box leaves it false.
        bool checked = false;
        int answer = c.check ? platform_message_box_with_check("text", "KAVRO Viewer", c.flags,
                                                               "Do not show again", &checked)
                             : platform_message_box("text", "KAVRO Viewer", c.flags);
        EXPECT_EQ(answer, c.expected);
        EXPECT_EQ(checked, c.expected_checked);
    }
    ASSERT_EQ(platform_message_box_shown().size(), 4u);
    EXPECT_EQ(platform_message_box_shown()[0].title, "KAVRO Viewer");
    // The third box, a yes-no-cancel box answered by its second default button, is recorded with
    // IDNO.
    EXPECT_EQ(platform_message_box_shown()[2].answer, IDNO);
}

}  // namespace KV_FILE_ID

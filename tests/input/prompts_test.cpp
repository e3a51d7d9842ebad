// The prompt texts and which one is shown, the limits of the prompt, menu
// title and selection prompt buffers, and the command-input edit of a frame
// that has none.
#include "input/prompts.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/message_boxes.h"

namespace KV_FILE_ID {

class Prompts : public testing::Test {
protected:
    void SetUp() override { clear_all(); }
    void TearDown() override { clear_all(); }
    static void clear_all() {
        input_prompt1_clear();
        input_prompt2_clear();
        input_prompt3_clear();
        input_prompt4_set(nullptr);
        input_set_edit_default("");
        input_set_selection_prompt("");
        input_shown_texts_reset();
    }
    // The text the prompt line shows now.
    static std::string shown() {
        const int n = input_shown_text_count(1);
        return n > 0 ? input_shown_text(1, n) : "<nothing shown>";
    }
};

std::string repeated(const std::string& piece, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += piece;
    return s;
}

// Prompts 1 to 4 act as a priority list: the lowest-numbered non-empty one is shown, so 1 beats 3
// and 2 beats 4, and clearing a prompt falls back to the next non-empty one, or to "" when all
// four are empty.
TEST_F(Prompts, TheFirstNonEmptyTextIsShown) {
    const struct {
        const char* what;
        std::function<void()> steps;
        const char* shown;
    } cases[] = {
        {"only 3", [] { input_prompt3_set("three"); }, "three"},
        {"1 over 3",
         [] {
             input_prompt3_set("three");
             input_prompt1_set("one");
         },
         "one"},
        {"1 and 3 set, 1 cleared",
         [] {
             input_prompt1_set("one");
             input_prompt3_set("three");
             input_prompt1_clear();
         },
         "three"},
        {"2 over 4",
         [] {
             input_prompt4_set("four");
             input_prompt2_set("two");
         },
         "two"},
        {"4 alone, then emptied by null",
         [] {
             input_prompt4_set("four");
             input_prompt4_set(nullptr);
         },
         ""},
        {"all four empty",
         [] {
             input_prompt1_set("one");
             input_prompt2_set("two");
             input_prompt1_clear();
             input_prompt2_clear();
         },
         ""},
        {"a null text empties text 1", [] { input_prompt1_set(nullptr); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clear_all();
        c.steps();
        EXPECT_EQ(shown(), c.shown);
    }
}

// 256 characters is one over the limit, so the whole text is dropped rather than cut, and prompt 3
// becomes the first non-empty prompt.
TEST_F(Prompts, ATextOf256CharactersEmptiesItsPrompt) {
    input_prompt3_set("three");
    input_prompt1_set(std::string(256, 'x').c_str());
    EXPECT_STREQ(input_prompt_text(1), "");
    EXPECT_EQ(shown(), "three");  // never shown cut short

    // The limit counts characters: 255 two-byte characters fit whole.
    const std::string umlauts = repeated("\xC3\xA4", 255);
    input_prompt1_set(umlauts.c_str());
    EXPECT_EQ(input_prompt_text(1), umlauts);
    EXPECT_EQ(shown(), umlauts);
    input_prompt2_set(repeated("\xC3\xA4", 256).c_str());
    EXPECT_STREQ(input_prompt_text(2), "");

    // Setting a prompt by id stores the text that the id stands for, not the number.
    input_prompt1_set_id(17825);
    EXPECT_STREQ(input_prompt_text(1), "Pick zoom rectangle: (Shift key for immediate zoom)");
}

// The edit default and the selection prompt keep at most 79 characters: a 100-character input
// keeps its first 79.
TEST_F(Prompts, MenuTitleAndSelectionPromptKeep79Characters) {
    const std::string hundred(100, 'm');
    input_set_edit_default(hundred.c_str());
    EXPECT_EQ(std::string(input_edit_default()), hundred.substr(0, 79));
    // The shell reads the same buffer.
    EXPECT_EQ(ui2_menu_title_text(), input_edit_default());
    // Clearing through the shell's menu-title call empties input_edit_default(), because both read
    // the same buffer.
    ui2_clear_menu_title_text();
    EXPECT_STREQ(input_edit_default(), "");

    // Cut at a whole character: 79 characters of two bytes each.
    const std::string umlauts = repeated("\xC3\xB6", 100);
    // 100 two-byte characters are cut to 79 whole ones, which is 158 bytes, and never in the
    // middle of a character.
    input_set_selection_prompt(umlauts.c_str());
    EXPECT_EQ(std::string(input_selection_prompt()), repeated("\xC3\xB6", 79));
    EXPECT_EQ(ui2_command_caption_text(), input_selection_prompt());
    // A null selection prompt empties it, just as "" would.
    input_set_selection_prompt(nullptr);
    EXPECT_STREQ(input_selection_prompt(), "");

    // The id setter returns the text it stored.
    EXPECT_STREQ(input_set_edit_default_id(24152), "Light source");
    EXPECT_STREQ(input_edit_default(), "Light source");
    input_set_selection_prompt_id(24153);
    EXPECT_STREQ(input_selection_prompt(), "Light spot");
    // Neither is shown.
    EXPECT_EQ(input_shown_text_count(1), 0);
}

// The edit text and its selected flag are kept even though the viewer's frame has no edit: setting
// null keeps the old text, the _selected setter raises the flag, and clearing the selected text
// empties it but leaves the flag at 1.
TEST_F(Prompts, TheEditIsKeptButReadsBackEmpty) {
    input_set_edit_text("12");
    EXPECT_STREQ(input_edit_text(), "12");
    EXPECT_EQ(input_edit_text_selected(), 0);
    input_set_edit_text(nullptr);  // nothing
    EXPECT_STREQ(input_edit_text(), "12");
    input_set_edit_text_selected("7");
    EXPECT_STREQ(input_edit_text(), "7");
    EXPECT_EQ(input_edit_text_selected(), 1);
    // The viewer's frame has no command-input edit to read.
    EXPECT_STREQ(input_read_edit_text(), "");
    // The text becomes "" while input_edit_text_selected() stays 1.
    input_clear_edit_text_selected();
    EXPECT_STREQ(input_edit_text(), "");
    EXPECT_EQ(input_edit_text_selected(), 1);
    input_set_edit_text_id(24152);
    EXPECT_STREQ(input_edit_text(), "Light source");
    input_clear_edit_text();
    EXPECT_EQ(input_shown_text_count(2), 3);  // the three texts given, not the clears
}

}  // namespace KV_FILE_ID

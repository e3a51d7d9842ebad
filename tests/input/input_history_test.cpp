// The typed-input history: newest first, no repeat of the newest entry, a
// bounded number of entries of bounded length, and the clipboard result.
#include "input/input_history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_document.h"

namespace KV_FILE_ID {
using namespace kvtest;

// The history lives for the whole run: each test pushes a marker first so
// that its own entries are told apart from earlier ones.
std::string marker(const char* name) {
    return std::string("marker ") + name;
}

TEST(InputHistory, NewestFirstAndNoRepeatOfTheNewest) {
    input_history_push(marker("order").c_str());
    const int before = input_history_count();
    input_history_push("A");
    input_history_push("A");  // equals the newest: nothing changes
    input_history_push("B");
    input_history_push("A");  // only the newest is compared
    EXPECT_EQ(input_history_count(), std::min(before + 3, kInputHistoryCapacity));
    EXPECT_STREQ(input_history_entry(0), "A");
    EXPECT_STREQ(input_history_entry(1), "B");
    EXPECT_STREQ(input_history_entry(2), "A");
    EXPECT_EQ(marker("order"), input_history_entry(3));
    EXPECT_STREQ(input_history_entry(-1), "");
    EXPECT_STREQ(input_history_entry(kInputHistoryCapacity), "");
}

TEST(InputHistory, OldestDropsOutWhenFull) {
    for (int i = 0; i <= kInputHistoryCapacity; ++i)
        input_history_push(("text " + std::to_string(i)).c_str());
    EXPECT_EQ(input_history_count(), kInputHistoryCapacity);
    EXPECT_STREQ(input_history_entry(0), "text 200");
    EXPECT_STREQ(input_history_entry(kInputHistoryCapacity - 1), "text 1");
}

TEST(InputHistory, LongTextsAreCutAtWholeCharacters) {
    const std::string long_text(300, 'x');
    input_history_push(long_text.c_str());
    EXPECT_EQ(std::string(input_history_entry(0)), long_text.substr(0, 255));

    // A two-byte character across the limit is left out whole.
    const std::string umlauts = std::string(254, 'y') + "\xC3\xA4" + "z";
    input_history_push(umlauts.c_str());
    EXPECT_EQ(std::string(input_history_entry(0)), std::string(254, 'y'));
}

// Without a main frame the clipboard answers -2; the history is kept all the same.
TEST(InputHistory, CommitWithoutAMainFramePushesAndReportsTheClipboard) {
    input_history_push(marker("commit").c_str());
    EXPECT_EQ(input_history_commit("12.5"), -2);
    EXPECT_EQ(input_history_commit("12.5"), -2);  // written twice, kept once
    EXPECT_STREQ(input_history_entry(0), "12.5");
    EXPECT_EQ(marker("commit"), input_history_entry(1));
    EXPECT_EQ(input_history_commit(nullptr), -2);
    EXPECT_STREQ(input_history_entry(0), "12.5");
}

TEST(InputHistory, ValuesAreCommittedAsOneLineOfLengths) {
    StartedDocument d;  // millimetres
    const struct {
        std::vector<double> values;
        const char* text;
    } cases[] = {
        {{30, 40, 10.5}, "30,40,10.5"},
        {{-0.125}, "-0.125"},
        {{1.0 / 3}, "0.3333333333"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(input_history_add_values(d.d, static_cast<int>(c.values.size()), c.values.data()),
                  -2);
        EXPECT_STREQ(input_history_entry(0), c.text);
    }
}

}  // namespace KV_FILE_ID

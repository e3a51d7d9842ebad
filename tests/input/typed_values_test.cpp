// Typed values: the parser of comma-separated lengths, one line read in an
// input context of its own, and the ask loops, fed by events posted from
// timers inside the loops' own waits.
#include "input/prompts.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/input_context.h"
#include "app/services_used.h"
#include "input/input_history.h"
#include "loop_script.h"
#include "test_document.h"

namespace KV_FILE_ID {
using namespace kvtest;

// ---- parsing --------------------------------------------------------------------------------

TEST(ParseValues, FieldsRepeatsAndZeros) {
    StartedDocument d;  // millimetres
    const struct {
        const char* text;
        int empty_is_zero;
        int result;
        std::vector<double> values;  // n = 3
        int parsed;
    } cases[] = {
        {"5", 0, 0, {5, 5, 5}, 1},
        {"5", 1, 0, {5, 0, 0}, 1},
        {"1,,3", 0, 0, {1, 1, 3}, 3},
        {"1,,3", 1, 0, {1, 0, 3}, 3},
        {",2", 0, 0, {0, 2, 2}, 2},
        {"1,2,3", 0, 0, {1, 2, 3}, 3},
        {"1,2,3,4", 0, 1, {}, 0},
        {"7   ", 1, 0, {7, 0, 0}, 1},
        {"  7", 1, 0, {7, 0, 0}, 1},
        {"   ", 0, 1, {}, 0},
        {"", 0, 1, {}, 0},
        {"2*3,x,4", 0, 1, {}, 1},
        {"1200/3+2*18", 1, 0, {436, 0, 0}, 1},
        {"-2.5,10/4", 1, 0, {-2.5, 2.5, 0}, 2},
        {"1e400", 0, 1, {}, 0},  // no finite length
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        double out[3] = {-1, -1, -1};
        EXPECT_EQ(input_parse_values(d.d, c.text, out, 3, c.empty_is_zero, 0), c.result);
        EXPECT_EQ(input_parsed_value_count(), c.parsed);
        const std::vector<double> expected =
            c.result == 0 ? c.values : std::vector<double>{-1, -1, -1};
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(out[i], expected[static_cast<size_t>(i)], 1e-9) << i;
    }
}

TEST(ParseValues, OneValueAndOverlongLines) {
    StartedDocument d;
    double v = 0;
    EXPECT_EQ(input_parse_values(d.d, "3,4", &v, 1, 0, 0), 1);  // two fields for one value
    EXPECT_EQ(input_parse_values(d.d, "12.5", &v, 1, 0, 0), 0);
    EXPECT_DOUBLE_EQ(v, 12.5);
    // A line of 256 characters is refused, not read cut short.
    const std::string long_line = std::string(250, ' ') + "123456";
    EXPECT_EQ(input_parse_values(d.d, long_line.c_str(), &v, 1, 0, 0), 1);
    EXPECT_DOUBLE_EQ(v, 12.5);
    EXPECT_EQ(input_parse_values(d.d, long_line.c_str() + 1, &v, 1, 0, 0), 0);
    EXPECT_DOUBLE_EQ(v, 123456);
    EXPECT_EQ(input_parse_values(nullptr, "1", &v, 1, 0, 0), 1);
}

TEST(ParseValues, TheCommitFlagPutsTheLineIntoTheHistory) {
    StartedDocument d;
    double out[2];
    input_history_push("before");
    ASSERT_EQ(input_parse_values(d.d, "3,4", out, 2, 0, 0), 0);
    // Each field goes through the length parser, which commits it.
    EXPECT_STREQ(input_history_entry(0), "4");
    EXPECT_STREQ(input_history_entry(1), "3");
    ASSERT_EQ(input_parse_values(d.d, "5,6", out, 2, 0, 1), 0);
    EXPECT_STREQ(input_history_entry(0), "5,6");
    EXPECT_EQ(input_parse_values(d.d, "5,x", out, 2, 0, 1), 1);
    EXPECT_STRNE(input_history_entry(0), "5,x");  // the failed line is not committed
}

// ---- reading a line and asking ----------------------------------------------------------

// A context waits for its next event.
bool line_awaited() {
    const InputContext* c = ui2_current_input_context();
    return c && c->waiting && !c->pending;
}

// The number of lines asked for so far: each read shows its prompt in the edit.
int asked(const char* prompt) {
    int n = 0;
    for (int i = 1; i <= input_shown_text_count(2); ++i)
        if (std::string(input_shown_text(2, i)) == prompt) ++n;
    return n;
}

class TypedLines : public testing::Test {
protected:
    void SetUp() override {
        input_shown_texts_reset();
        ui2_abort_flag(0);
    }
    void TearDown() override {
        EXPECT_EQ(ui2_current_input_context(), nullptr);
        ui2_abort_flag(0);
        input_shown_texts_reset();
    }
    // Runs `ask` while the script types each line in turn (null: a cancel).
    void type_lines(const std::vector<const char*>& lines, const std::function<void()>& ask) {
        LoopScript script;
        for (const char* line : lines) {
            script.then(
                [line] {
                    if (line)
                        ui2_post_text_event(line);
                    else
                        ui2_post_cancel_event(256, 0);
                },
                line_awaited);
        }
        script.start();
        ask();
        EXPECT_TRUE(script.finished());
    }
    StartedDocument d;
};

TEST_F(TypedLines, AskIntCutsTowardZero) {
    const struct {
        const char* line;
        int value;
    } cases[] = {{"7.9", 7}, {"-7.9", -7}, {"3000000000", 2147483647}, {"0.2", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        int v = 99;
        type_lines({c.line}, [&] { EXPECT_EQ(input_ask_int(d.d, &v, "How many", "1"), 0); });
        EXPECT_EQ(v, c.value);
        EXPECT_EQ(ui2_abort_flag(-1), 0);
    }
}

TEST_F(TypedLines, CancelStoresNothingAndKeepsTheAbortFlag) {
    int a = 5, b = 6, c = 7;
    double x = 1.5;
    type_lines({nullptr},
               [&] { EXPECT_EQ(input_ask_three_ints(d.d, &a, &b, &c, "Counts", ""), -1); });
    EXPECT_EQ(ui2_abort_flag(-1), 1);
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, 6);
    EXPECT_EQ(c, 7);
    type_lines({nullptr}, [&] { EXPECT_EQ(input_ask_double(d.d, &x, "Gamma", "2"), -1); });
    EXPECT_EQ(x, 1.5);
    EXPECT_EQ(ui2_abort_flag(-1), 1);
}

TEST_F(TypedLines, ABadLineIsAskedAgain) {
    int a = 0, b = 0, c = 0;
    type_lines({"1,2,3,4", "4,,2"},
               [&] { EXPECT_EQ(input_ask_three_ints(d.d, &a, &b, &c, "Counts", "4,2,0"), 0); });
    EXPECT_EQ(asked("Counts"), 2);
    EXPECT_EQ(a, 4);
    EXPECT_EQ(b, 0);  // empty and missing fields are 0
    EXPECT_EQ(c, 2);
    EXPECT_STREQ(input_edit_text(), "");  // the edit is emptied at the end
}

TEST_F(TypedLines, ALineIsCommittedThenItsFieldsThenTheLineAgain) {
    input_history_push("before");
    double v[2] = {0, 0};
    type_lines({"1,2"}, [&] { EXPECT_EQ(input_ask_values(d.d, v, "Two", "", 0, 2), 0); });
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[1], 2);
    EXPECT_STREQ(input_history_entry(0), "1,2");
    EXPECT_STREQ(input_history_entry(1), "2");
    EXPECT_STREQ(input_history_entry(2), "1");
    EXPECT_STREQ(input_history_entry(3), "1,2");
    EXPECT_STREQ(input_history_entry(4), "before");
}

TEST_F(TypedLines, ReadLine) {
    char out[8] = "old";
    // A line longer than the caller's buffer: read, but empty.
    type_lines({"123456789"},
               [&] { EXPECT_EQ(input_read_line("Name", "preset", out, sizeof out), 1); });
    EXPECT_STREQ(out, "");
    EXPECT_STREQ(input_history_entry(0), "123456789");
    EXPECT_EQ(ui2_abort_flag(-1), 0);
    EXPECT_EQ(input_shown_text(2, 1), std::string("Name"));
    EXPECT_EQ(input_shown_text(2, 2), std::string("preset"));

    // An accept without text keeps the line waiting.
    LoopScript script;
    script.then([] { ui2_post_accept_event(2, 0); }, line_awaited)
        .then([] { ui2_post_text_event("1234567"); }, line_awaited);
    script.start();
    EXPECT_EQ(input_read_line("Name", nullptr, out, sizeof out), 1);
    EXPECT_TRUE(script.finished());
    EXPECT_STREQ(out, "1234567");

    // A cancel: 0, the abort flag set, the context gone (checked by TearDown).
    type_lines({nullptr}, [&] { EXPECT_EQ(input_read_line("Name", "", out, sizeof out), 0); });
    EXPECT_EQ(ui2_abort_flag(-1), 1);
}

}  // namespace KV_FILE_ID

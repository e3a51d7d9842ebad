// Questions, messages the user may suppress, and the platform helpers of
// the shell: bounded copies, the taskbar, interlocked blocks, the script
// program.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "shell/main_frame.h"
#include "app/message_boxes.h"
#include "app/platform_helpers.h"
#include "app/script_program.h"
#include "foundation/paths.h"
#include "platform/bounded_text.h"
#include "platform/message_box.h"
#include "test_env.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Every box is scripted, so answers must be queued before each question. TearDown clears the
// suppressed ids so they cannot carry over into the next test.
class Questions : public testing::Test {
protected:
    void SetUp() override { platform_message_box_set_scripted(true); }
    void TearDown() override {
        platform_message_box_set_scripted(true);
        ui2_clear_dont_show_store();
    }
    // Calls back() on the shown list, so at least one box must have been shown.
    static std::string last_text() { return platform_message_box_shown().back().text; }
};

TEST_F(Questions, YesNoQuestionAddsAQuestionSignOnlyWhenThereIsNone) {
    struct Case {
        const char* text;
        const char* shown;
    };
    // " ?" is appended only when the text has no '?' anywhere: "a?b" stays as it is, while ""
    // becomes " ?".
    const Case cases[] = {{"Delete part", "Delete part ?"}, {"a?b", "a?b"}, {"", " ?"}};
    for (const Case& c : cases) {
        platform_message_box_queue_answer(IDYES);
        EXPECT_EQ(ui2_yes_no_question(c.text), 1);
        EXPECT_EQ(last_text(), c.shown);
        EXPECT_EQ(platform_message_box_shown().back().title, "KAVRO");
    }
    platform_message_box_queue_answer(IDNO);
    EXPECT_EQ(ui2_yes_no_question("x"), 0);
}

TEST_F(Questions, YesNoQuestionClearsTheAbortFlag) {
    // The abort flag is set first so the test can show that even a No answer clears it.
    // ui2_abort_flag(-1) reads the flag.
    ui2_abort_flag(1);
    platform_message_box_queue_answer(IDNO);
    ui2_yes_no_question("x");
    EXPECT_EQ(ui2_abort_flag(-1), 0);
}

TEST_F(Questions, QuestionWithMarkTestsOnlyTheLastCharacter) {
    struct Case {
        const char* text;
        const char* shown;
    };
    // Surrounding blanks are trimmed, and then only the last character is tested: "  Save?  "
    // becomes "Save?", while "a?b" gains a second '?'.
    const Case cases[] = {{"a?b", "a?b?"}, {"", "?"}, {"  Save?  ", "Save?"}, {" x ", "x?"}};
    for (const Case& c : cases) {
        platform_message_box_queue_answer(IDYES);
        EXPECT_EQ(ui2_question_box_with_mark(c.text), 1);
        EXPECT_EQ(last_text(), c.shown);
        EXPECT_EQ(platform_message_box_shown().back().flags & MB_TYPEMASK, MB_YESNOCANCEL);
    }
}

TEST_F(Questions, AnswersOfTheQuestionBoxes) {
    struct Case {
        int answer;
        int question_box;
        int yes_no_all;
    };
    // ui2_question_box maps Yes to 1, No to 0 and anything else, Cancel and 42 included, to 2.
    // ui2_yes_no_all_question maps only Yes to 1 and passes the rest through, so IDNO gives 7 and
    // IDCANCEL gives 2.
    const Case cases[] = {{IDYES, 1, 1}, {IDNO, 0, 7}, {42, 2, 42}, {IDCANCEL, 2, 2}};
    for (const Case& c : cases) {
        platform_message_box_queue_answer(c.answer);
        EXPECT_EQ(ui2_question_box("q", 2), c.question_box) << c.answer;
        platform_message_box_queue_answer(c.answer);
        EXPECT_EQ(ui2_yes_no_all_question("q"), c.yes_no_all) << c.answer;
    }
    EXPECT_EQ(last_text(), "q ?");
}

TEST_F(Questions, SuppressedMessageShowsNothingUntilTheStoreIsCleared) {
    // The true answer ticks the box's "don't show again" check, which stores state 1 for the id.
    // The next two calls then show nothing.
    platform_message_box_queue_answer(IDOK, true);
    ui2_message_with_dont_show_again(24974);
    ASSERT_EQ(platform_message_box_shown().size(), 1u);
    EXPECT_EQ(ui2_dont_show_state(24974), 1);
    ui2_message_with_dont_show_again(24974);
    ui2_message_with_dont_show_again(24974);
    EXPECT_EQ(platform_message_box_shown().size(), 1u);
    ui2_clear_dont_show_store();
    ui2_message_with_dont_show_again(24974);
    EXPECT_EQ(platform_message_box_shown().size(), 2u);
}

TEST_F(Questions, UncheckingAnUnknownIdLeavesTheStoreUnchanged) {
    platform_message_box_queue_answer(IDOK, false);
    ui2_message_with_dont_show_again(24974);
    EXPECT_EQ(ui2_dont_show_count(), 0);
    // Unchecking an id that is not stored adds nothing. After the id is stored with 1, unchecking
    // keeps the entry and sets its state to 0.
    ui2_set_dont_show(5, 0);
    EXPECT_EQ(ui2_dont_show_count(), 0);
    ui2_set_dont_show(5, 1);
    ui2_set_dont_show(5, 0);  // a stored id takes the flag
    EXPECT_EQ(ui2_dont_show_count(), 1);
    EXPECT_EQ(ui2_dont_show_state(5), 0);
}

TEST_F(Questions, MessageBoxByIdShowsTheText) {
    ui2_message_box_id(24974);
    // rfind(..., 0) == 0 checks that the text starts with the given words.
    EXPECT_EQ(last_text().rfind("The windows for drawing with OpenGL", 0), 0u);
}

TEST(Clipboard, NoMainWindowAnswersMinusTwo) {
    EXPECT_EQ(ui2_main_frame(), nullptr);
    EXPECT_EQ(ui2_copy_text_to_clipboard("x"), -2);
}

// ---- platform helpers -------------------------------------------------------------

TEST(BoundedText, TooSmallFieldLeavesEmptyTextAndERange) {
    // The field holds 3 characters plus the terminator. "abcd" needs 5 bytes, so the call answers
    // ERANGE and empties the field. The same holds for appending "d" to "abc" and for printing
    // 12345.
    char field[4] = "abc";
    EXPECT_EQ(platform_strcpy_s(field, sizeof field, "abcd"), ERANGE);
    EXPECT_STREQ(field, "");
    EXPECT_EQ(platform_strcpy_s(field, sizeof field, "abc"), 0);
    EXPECT_STREQ(field, "abc");
    EXPECT_EQ(platform_strcat_s(field, sizeof field, "d"), ERANGE);
    EXPECT_STREQ(field, "");
    EXPECT_EQ(platform_strcat_s(field, sizeof field, "ab"), 0);
    EXPECT_STREQ(field, "ab");
    // Reset so that the check sees only what this call sets.
    errno = 0;
    EXPECT_EQ(platform_sprintf_s(field, sizeof field, "%d", 12345), -1);
    EXPECT_EQ(errno, ERANGE);
    EXPECT_STREQ(field, "");
    EXPECT_EQ(platform_sprintf_s(field, sizeof field, "%d", 123), 3);
    EXPECT_STREQ(field, "123");
}

// The installed policy: a too small destination lets the call return with
// the empty text; any other invalid parameter ends the process.
TEST(BoundedText, PolicyReturnsOnERangeAndEndsOnOtherFaults) {
    // Installing nullptr returns the current handler, which is put back at the end.
    const PlatformInvalidParameterHandler before = platform_set_invalid_parameter_handler(nullptr);
    ui2_install_invalid_parameter_handler();
    EXPECT_EQ(ui2_invalid_parameter_handler_installed(), 1);
    char field[4] = "abc";
    EXPECT_EQ(platform_strcpy_s(field, sizeof field, "abcdef"), ERANGE);
    EXPECT_STREQ(field, "");
    EXPECT_EQ(platform_sprintf_s(field, sizeof field, "%s", "long"), -1);
    EXPECT_STREQ(field, "");
    // EXPECT_DEATH runs the call in a child process. A null source or destination must end that
    // child with a message matching "invalid parameter".
    EXPECT_DEATH(platform_strcpy_s(field, sizeof field, nullptr), "invalid parameter");
    EXPECT_DEATH(platform_strcat_s(nullptr, 4, "a"), "invalid parameter");
    platform_set_invalid_parameter_handler(before);
    // Without a handler the same call just answers its error.
    EXPECT_EQ(platform_strcpy_s(field, sizeof field, nullptr), EINVAL);
}

TEST(TaskbarList, AnswersNullAndNeverTriesAgain) {
    // The attempts are counted from here, because an earlier test may already have tried. Two
    // requests and a release together make at most one new attempt.
    const int before = ui2_taskbar_list_attempts();
    EXPECT_EQ(ui2_taskbar_list(), nullptr);
    EXPECT_EQ(ui2_taskbar_list(), nullptr);
    EXPECT_LE(ui2_taskbar_list_attempts() - before, 1);
    ui2_release_taskbar_list();
    EXPECT_EQ(ui2_taskbar_list(), nullptr);
    EXPECT_LE(ui2_taskbar_list_attempts() - before, 1);
}

TEST(ReleaseInterlocked, FreesTheBlockWhenTheCountReachesZero) {
    auto* block = static_cast<int32_t*>(std::malloc(16));
    // With a count of 2, the first release answers 1 and leaves 1. The second release reaches
    // zero, answers 0 and frees the block, so the block is not read again after that.
    block[0] = 2;
    EXPECT_EQ(ui2_release_interlocked(block), 1);
    EXPECT_EQ(block[0], 1);
    EXPECT_EQ(ui2_release_interlocked(block), 0);  // freed: ASan reports a leak otherwise
}

TEST(CountedArray, FreeZeroesTheRecord) {
    Ui2CountedArray a{3, 8, std::malloc(64)};
    // After the free, all three fields read zero.
    ui2_free_counted_array(&a);
    EXPECT_EQ(a.count, 0);
    EXPECT_EQ(a.capacity, 0);
    EXPECT_EQ(a.data, nullptr);
}

// ---- the script program ---------------------------------------------------------------

std::string make_script(const std::string& folder, mode_t mode, bool directory = false) {
    // The folder must end with '/', because the name is appended directly. chmod runs after
    // creation so the mode under test is exact.
    const std::string path = folder + "KAVRO-Script";
    if (directory) {
        mkdir(path.c_str(), 0755);
    } else {
        std::ofstream(path) << "#!/bin/sh\nexit 0\n";
    }
    chmod(path.c_str(), mode);
    return path;
}

TEST(ScriptProgram, StartsOnlyATrustedExecutable) {
    struct Case {
        const char* what;
        mode_t mode;
        bool directory;
        bool started;
    };
    // Only the 0755 regular file starts. Write access for the group or for all, a missing execute
    // bit, or a directory under the same name each keeps it from starting.
    const Case cases[] = {
        {"owner's 0755 file", 0755, false, true},
        {"writable by all", 0777, false, false},
        {"writable by the group", 0775, false, false},
        {"no execute bit", 0644, false, false},
        {"a directory", 0755, true, false},
    };
    for (const Case& c : cases) {
        const std::string folder = kv_test_fresh_dir("script") + "/";
        make_script(folder, c.mode, c.directory);
        EXPECT_EQ(proc_script_helper_start_in({folder}), c.started) << c.what;
        // Released after each case, so every case starts from nothing running.
        proc_script_helper_release();
    }
}

TEST(ScriptProgram, FirstTrustedFolderIsUsedAndNoneStartsNothing) {
    const std::string none = kv_test_fresh_dir("script_none") + "/";
    EXPECT_FALSE(proc_script_helper_start_in({none, none, none}));
    const std::string bad = kv_test_fresh_dir("script_bad") + "/";
    const std::string good = kv_test_fresh_dir("script_good") + "/";
    make_script(bad, 0777);
    make_script(good, 0755);
    // The folder without a script and the one writable by all are passed over, and the 0755 script
    // in the third folder starts.
    EXPECT_TRUE(proc_script_helper_start_in({none, bad, good}));
    proc_script_helper_release();
    EXPECT_FALSE(proc_script_helper(0));  // nothing runs any more
}

TEST(ScriptProgram, DocumentsFolderOnlyIsFoundAndTheProgramCanBeEnded) {
    std::filesystem::create_directories(platform_known_folder(KnownFolder::Documents) +
                                        "/KAVRO22.0");
    // Asked after the folder is created, so the Documents home folder exists for make_script.
    const char* documents = path_home_folder(KnownFolder::Documents, false);
    ASSERT_NE(documents, nullptr);
    const std::string folder = documents;
    const std::string path = make_script(folder, 0755);
    // A program that keeps running until it is ended.
    std::ofstream(path) << "#!/bin/sh\nexec sleep 30\n";
    // 1 starts the program. 0 ends it and answers true only while a program runs, so the second 0
    // answers false. Once the file is removed, 1 finds nothing to start.
    EXPECT_TRUE(proc_script_helper(1));
    EXPECT_TRUE(proc_script_helper(0));
    EXPECT_FALSE(proc_script_helper(0));
    std::filesystem::remove(path);
    EXPECT_FALSE(proc_script_helper(1));
}

TEST(RememberedFolders, StoreTheFolderOfAPath) {
    char path[260] = "/home/u/Kitchen.kvo";
    // Mode 1 stores only the folder of the path, trailing '/' included. An empty text leaves slot
    // 7 unchanged, and slot 53 answers -1.
    EXPECT_EQ(ui2_remembered_directory(path, 1, 7), 0);
    char out[260] = "x";
    ui2_remembered_directory(out, 0, 7);
    EXPECT_STREQ(out, "/home/u/");
    char empty[260] = "";
    ui2_remembered_directory(empty, 1, 7);  // an empty text changes nothing
    ui2_remembered_directory(out, 0, 7);
    EXPECT_STREQ(out, "/home/u/");
    EXPECT_EQ(ui2_remembered_directory(out, 0, 53), -1);
}

}  // namespace KV_FILE_ID

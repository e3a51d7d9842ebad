// The folder file that pre-fills the remembered folders, and help files and
// manuals opened with the desktop's opener. A fake opener stands on PATH
// (the lookup finds it) and every start is recorded instead of run.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/script_program.h"
#include "foundation/paths.h"
#include "foundation/registry_utils.h"
#include "platform/known_folders.h"
#include "platform/message_box.h"
#include "platform/registry.h"
#include "shell/menu_table.h"
#include "test_env.h"

namespace KV_FILE_ID {
using namespace kvtest;

namespace fs = std::filesystem;

// Creates the parent folders first, so a path into a fresh folder can be written. Binary mode
// keeps the "\r\n" of a test text byte for byte, so the CR LF case reaches the reader unchanged.
void write_file(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string slot(int n) {
    // The buffer starts as "x", so a read that writes nothing shows as "x" and cannot pass for an
    // empty slot.
    char folder[260] = "x";
    ui2_remembered_directory(folder, 0, n);
    return folder;
}

// ---- the folder file ------------------------------------------------------------------

class FolderFile : public testing::Test {
protected:
    void SetUp() override {
        // The reader looks in path_home_folder's folder, so the assertion stops the test if the
        // file would be written somewhere else.
        folder_ = platform_known_folder(KnownFolder::LocalData) + "/KAVRO22.0/";
        fs::create_directories(folder_);
        ASSERT_EQ(std::string(path_home_folder(KnownFolder::LocalData, false)), folder_);
        file_ = folder_ + "kavro_paths_new.txt";
    }
    void TearDown() override { fs::remove(file_); }
    // Reads `text` as the folder file after slots 0..2 were set to "/old/".
    int read(const std::string& text) {
        // Mode 1 stores the folder of a path, so every slot holds "/old/". A text that leaves
        // slots alone therefore reads back "/old/", and one that clears them reads "".
        for (int n = 0; n < 3; ++n) {
            char old[260] = "/old/x";
            ui2_remembered_directory(old, 1, n);
        }
        write_file(file_, text);
        return ui2_read_remembered_directories();
    }
    std::string folder_, file_;
};

TEST_F(FolderFile, LinesFillTheirSlotsWithTheirFolders) {
    struct Case {
        const char* what;
        const char* text;
        int result;
        const char* slots[3];
    };
    // Traced from the first case: count 2 fills slot 0 with "/p/a/" and slot 1 with "/p/", the
    // folder of "/p/c", and slot 2 is cleared. In the second case, spaces, tabs and CRs are
    // trimmed, and a blank line after the count empties its slot. Counts 0 and 54 clear every slot
    // but still answer 0. Only a different header answers -1 and leaves the slots as they were.
    const Case cases[] = {
        {"a file and a folder", "Version 1\n2\n/p/a/b.kvo\n/p/c\n", 0, {"/p/a/", "/p/", ""}},
        {"CR LF and blanks",
         "\r\n  Version 1  \r\n\r\n 3\r\n\t/q/r.kvo \r\n\r\nC:\\w\\x.kvo\r\n",
         0,
         {"/q/", "", "C:\\w\\"}},
        {"fewer lines than counted", "Version 1\n3\n/p/a/b.kvo\n", 0, {"/p/a/", "", ""}},
        {"count 54", "Version 1\n54\n/p/a/b.kvo\n", 0, {"", "", ""}},
        {"count 0", "Version 1\n0\n/p/a/b.kvo\n", 0, {"", "", ""}},
        {"another header", "Version 2\n2\n/p/a/b.kvo\n/p/c\n", -1, {"/old/", "/old/", "/old/"}},
    };
    // read() sets the slots again and rewrites the file for each case, so no case depends on the
    // one before.
    for (const Case& c : cases) {
        EXPECT_EQ(read(c.text), c.result) << c.what;
        for (int n = 0; n < 3; ++n) EXPECT_EQ(slot(n), c.slots[n]) << c.what << " slot " << n;
    }
}

TEST_F(FolderFile, AMissingFileAnswersMinusOneAndChangesNothing) {
    // Slot 0 is filled first so the test can show that the failed read leaves it alone.
    char old[260] = "/kept/x";
    ui2_remembered_directory(old, 1, 0);
    fs::remove(file_);
    EXPECT_EQ(ui2_read_remembered_directories(), -1);
    EXPECT_EQ(slot(0), "/kept/");
}

// ---- help and manuals -------------------------------------------------------------------

struct Start {
    // One recorded start: the program path as given to the runner, and its arguments.
    std::string program;
    std::vector<std::string> args;
};

class Opener : public testing::Test {
protected:
    void SetUp() override {
        // Message boxes are scripted and their record is cleared, so last_box() sees only this
        // test's boxes. Language "9" gives the English-first order.
        platform_message_box_set_scripted(true);
        platform_message_box_clear_shown();
        language("9");
        shared_ = platform_known_folder(KnownFolder::ProgramData) + "/Velmora/KAVRO22.0/";
        // Removed completely, so manuals left by an earlier test cannot be found.
        fs::remove_all(shared_);
        fs::create_directories(shared_);
        ASSERT_EQ(std::string(path_home_folder(KnownFolder::ProgramData, false)), shared_);
        // The desktop opener the lookup finds; it is never run.
        bin_ = kv_test_fresh_dir("opener_bin");
        opener_ = bin_ + "/xdg-open";
        write_file(opener_, "#!/bin/sh\nexit 0\n");
        ::chmod(opener_.c_str(), 0755);
        const char* path = std::getenv("PATH");
        // A missing PATH is saved as "", so TearDown always has something to restore.
        saved_path_ = path ? path : "";
        // PATH is replaced, not extended, so the fake opener is the only one the lookup can find.
        setenv("PATH", bin_.c_str(), 1);
        // Each start is recorded instead of run. Its answer comes from runner_answer_, and -1
        // makes the start fail.
        ui2_set_program_runner(
            [this](const std::string& program, const std::vector<std::string>& args) {
                starts_.push_back({program, args});
                return runner_answer_;
            });
    }
    void TearDown() override {
        // The runner captures this fixture, so it is removed before the fixture goes away. The
        // stored manual path and the language are reset so later tests begin from the defaults.
        ui2_set_program_runner(nullptr);
        setenv("PATH", saved_path_.c_str(), 1);
        platform_reg_delete_value(RegHive::LocalMachine, reg_product_key("22.0"),
                                  "DOVUD_PDF_Hilfedateipfad");
        language("9");
    }
    static void language(const char* id) {
        platform_reg_write_string(RegHive::CurrentUser, "SOFTWARE\\Velmora", "LangID", id);
    }
    std::string shared(const std::string& name) {
        write_file(shared_ + name, "%PDF-1.4\n");
        return shared_ + name;
    }
    // The one file opened since the last call ("" when none).
    std::string opened() {
        // A file is returned only for exactly one start with exactly one argument. Clearing
        // afterwards means the next call sees only new starts.
        std::string file;
        if (starts_.size() == 1 && starts_[0].args.size() == 1) {
            EXPECT_EQ(starts_[0].program, opener_);
            file = starts_[0].args[0];
        }
        EXPECT_LE(starts_.size(), 1u);
        starts_.clear();
        return file;
    }
    static std::string last_box() {
        const auto& shown = platform_message_box_shown();
        // Answers "" when no box was shown, otherwise the text of the newest one.
        return shown.empty() ? std::string() : shown.back().text;
    }

    std::string shared_, bin_, opener_, saved_path_;
    std::vector<Start> starts_;
    // 1 lets every recorded start succeed unless a test changes it.
    int runner_answer_ = 1;
};

TEST_F(Opener, HelpOpensTheLanguagesFileElseTheEnglishOne) {
    // With language "7" the German help is taken first. With it removed, the English help is the
    // fallback. With both gone the answer is 0, and no message box appears.
    language("7");
    const std::string german = shared("kv_help_deu.chm");
    const std::string english = shared("kv_help_eng.chm");
    EXPECT_EQ(ui2_show_help(57601, 1), 1);
    EXPECT_EQ(opened(), german);
    fs::remove(german);
    EXPECT_EQ(ui2_show_help(0, 1), 1);  // the start page
    EXPECT_EQ(opened(), english);
    fs::remove(english);
    EXPECT_EQ(ui2_show_help(57601, 1), 0);
    EXPECT_EQ(opened(), "");
    EXPECT_TRUE(platform_message_box_shown().empty());  // no message for help
}

TEST_F(Opener, HelpWithoutDirectTakesTheCurrentMenusItem) {
    const std::string english = shared("kv_help_eng.chm");
    // With the second argument 0, the first one is read as an item of menu 1. Item 3 carries
    // command 57601 and opens the help, while item 4 has command 0 and opens nothing.
    ui2_current_menu(1);
    ui2_set_menu_item(1, 3, 57601, 0, 0);
    ui2_set_menu_item(1, 4, 0, 0, 0);
    EXPECT_EQ(ui2_show_help(3, 0), 1);
    EXPECT_EQ(opened(), english);
    EXPECT_EQ(ui2_show_help(4, 0), 0);  // an item without command opens nothing
    EXPECT_EQ(opened(), "");
    ui2_menus_cleanup();
}

TEST_F(Opener, ViewerManualInTheLanguagesOrderThenTheRegistrysPath) {
    // Both files are written, yet language "9" opens the English one first. The German one is
    // opened only after the English one is removed.
    const std::string english = shared("Manual_VIEWER.pdf");
    const std::string german = shared("Handbuch_VIEWER.pdf");
    EXPECT_EQ(ui2_open_manual(47282), 1);
    EXPECT_EQ(opened(), english);
    fs::remove(english);
    EXPECT_EQ(ui2_open_manual(47282), 1);
    EXPECT_EQ(opened(), german);
    fs::remove(german);

    // Neither file: the machine's stored path.
    const std::string stored = kv_test_fresh_dir("manual_elsewhere") + "/viewer manual.pdf";
    write_file(stored, "%PDF-1.4\n");
    platform_reg_write_string(RegHive::LocalMachine, reg_product_key("22.0"),
                              "DOVUD_PDF_Hilfedateipfad", stored);
    EXPECT_EQ(ui2_open_manual(47282), 1);
    // opened() requires a single argument, so the path with its blank is passed as one argument.
    EXPECT_EQ(opened(), stored);  // one argument, blank and all
    EXPECT_TRUE(platform_message_box_shown().empty());
}

TEST_F(Opener, ManualMessagesNameTheFirstFileOrTheMissingProgram) {
    // With language "9" the message names the first file of the order. It names that file even
    // after the stored path is also tried and missing.
    EXPECT_EQ(ui2_open_manual(47282), 0);
    EXPECT_EQ(last_box(), "Manual file \"" + shared_ + "Manual_VIEWER.pdf\" not found");
    EXPECT_EQ(opened(), "");

    // A path stored for a file that is gone is tried and not found either.
    platform_reg_write_string(RegHive::LocalMachine, reg_product_key("22.0"),
                              "DOVUD_PDF_Hilfedateipfad", "/no/such/manual.pdf");
    EXPECT_EQ(ui2_open_manual(47282), 0);
    EXPECT_EQ(last_box(), "Manual file \"" + shared_ + "Manual_VIEWER.pdf\" not found");

    shared("Manual_VIEWER.pdf");
    // PATH now points at an empty folder, so no opener is found. It is set back so the next step
    // can find one again.
    setenv("PATH", kv_test_fresh_dir("no_opener").c_str(), 1);
    EXPECT_EQ(ui2_open_manual(47282), 0);
    EXPECT_EQ(last_box(), "Program to open the manual is missing");
    setenv("PATH", bin_.c_str(), 1);

    // An opener that cannot be started counts as a missing one.
    runner_answer_ = -1;
    EXPECT_EQ(ui2_open_manual(47282), 0);
    EXPECT_EQ(last_box(), "Program to open the manual is missing");
    // The failed start was still recorded, so the record is dropped.
    starts_.clear();
}

TEST_F(Opener, PdfAnswersByFileAndOpener) {
    const std::string file = shared("Manual_MODEL.pdf");
    // The answers are 0 when the file is opened, -1 when the file is missing and -2 when no opener
    // is found. A failed case starts nothing.
    EXPECT_EQ(ui2_open_pdf(file.c_str(), 4), 0);
    EXPECT_EQ(opened(), file);
    EXPECT_EQ(ui2_open_pdf((shared_ + "missing.pdf").c_str(), 4), -1);
    EXPECT_EQ(opened(), "");
    setenv("PATH", kv_test_fresh_dir("no_opener").c_str(), 1);
    EXPECT_EQ(ui2_open_pdf(file.c_str(), 4), -2);
    EXPECT_EQ(opened(), "");
}

TEST(ManualFiles, OrderFollowsTheLanguage) {
    using Files = std::vector<std::string>;
    EXPECT_EQ(ui2_manual_files(47282, 9), (Files{"Manual_VIEWER.pdf", "Handbuch_VIEWER.pdf"}));
    EXPECT_EQ(ui2_manual_files(47282, 7), (Files{"Handbuch_VIEWER.pdf", "Manual_VIEWER.pdf"}));
    // Only the modeller's manual has a Russian edition.
    EXPECT_EQ(ui2_manual_files(47282, 25), (Files{"Manual_VIEWER.pdf", "Handbuch_VIEWER.pdf"}));
    EXPECT_EQ(ui2_manual_files(40049, 25), (Files{"Manual_MODEL_RUS.pdf", "Handbuch_DOVUD.pdf"}));
    EXPECT_EQ(ui2_manual_files(40049, 7), (Files{"Handbuch_DOVUD.pdf", "Manual_MODEL.pdf"}));
    // Id 40068 has no manual at all, so the list is empty.
    EXPECT_TRUE(ui2_manual_files(40068, 9).empty());
}

}  // namespace KV_FILE_ID

// The program log: switched by the registry, its three files with their
// exact header, lines and footer, the error log's removal, and the fallback
// to the temporary folder that never follows or replaces what is there.
#include "foundation/program_log.h"

#include "foundation/clock.h"
#include "platform/known_folders.h"
#include "platform/registry.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace KV_FILE_ID {
using namespace kvtest;

// File-name stem the logs get from the program name and the fixed clock set in SetUp.
const std::string kStem = "Dovud_2024-05-06_07-08-09";
// The 80 asterisks frame both the header and the footer.
const std::string kStars(80, '*');

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The exact text each of the three files starts with.
std::string header() {
    return kStars + "\n**\n**\t\tKAVRO log start\n**\t2024-05-06 07:08:09\n" +
           "**\tRELEASE Version **\n**\t32 bit Programm **\n**\tMultibyte Zeichen Programm **\n";
}

// Only the detailed log adds the build tools and compile date text, followed by a closing frame
// and a blank line.
std::string detailed_header() {
    return header() + CLoggen::build_tools_text() +
           "Kompilierdatum: " + CLoggen::build_date_text() + "\n **\n**\n" + kStars + "\n\n";
}

// The footer has no trailing newline, so a file ends right after the last asterisk.
std::string footer() {
    return kStars + "\n**\t\tKAVRO log ende **2024-05-06 07:08:09\n" + kStars;
}

class ProgramLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = kv_test_fresh_dir("program_log");
        // Points the current-user registry at a file inside the fresh folder, so registry writes
        // stay within the test. TearDown points it back at the sandbox file.
        platform_reg_set_file(RegHive::CurrentUser, root_ + "/user.reg");
        temp_ = root_ + "/temp";
        fs::create_directories(temp_);
        // The fallback goes to the folder named by TEMP, so the tests can watch a folder they own.
        setenv("TEMP", temp_.c_str(), 1);
        std::tm tm{};
        tm.tm_year = 2024 - 1900;
        // `tm_mon` counts from zero and `tm_year` from 1900. `tm_isdst = -1` lets mktime decide
        // daylight saving itself.
        tm.tm_mon = 4;
        tm.tm_mday = 6;
        tm.tm_hour = 7;
        tm.tm_min = 8;
        tm.tm_sec = 9;
        tm.tm_isdst = -1;
        // A fixed clock makes both the file names and every line's time stamp predictable.
        clock_set_fixed(std::mktime(&tm));
        documents_ = platform_known_folder(KnownFolder::Documents);
        // Removes files of this stem left in Documents, so each test starts without them there.
        clear_documents();
    }
    void TearDown() override {
        program_log_cleanup();
        clear_documents();
        clock_use_system();
        unsetenv("TEMP");
        platform_reg_set_file(RegHive::CurrentUser, kv_test_sandbox() + "/registry/user.reg");
    }
    void clear_documents() {
        std::error_code ec;
        // The error_code overload keeps a missing file from throwing.
        for (const char* s : {"_message.log", "_detailed.log", "_error.log"})
            fs::remove(fs::path(documents_) / (kStem + s), ec);
    }
    // A void helper, since gtest's ASSERT macros may only be used in functions returning void.
    static void switch_on(uint32_t value) {
        ASSERT_TRUE(platform_reg_write_dword(RegHive::CurrentUser, kLogRegistryKey,
                                             kLogRegistrySwitch, value));
    }
    static void log_folder(const std::string& folder) {
        ASSERT_TRUE(platform_reg_write_string(RegHive::CurrentUser, kLogRegistryKey,
                                              kLogRegistryFolder, folder));
    }
    // Names of the files in a folder.
    static std::vector<std::string> files_in(const std::string& dir) {
        std::vector<std::string> names;
        std::error_code ec;
        // With the error_code overload, a folder that does not exist yields an empty list instead
        // of throwing.
        for (const auto& e : fs::directory_iterator(dir, ec)) names.push_back(e.path().filename());
        // Sorted, so the comparisons below do not depend on directory order.
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string root_, temp_, documents_;
};

TEST_F(ProgramLogTest, SwitchedOnWritesExactFilesIntoDocumentsAndDropsTheErrorLog) {
    switch_on(1);
    {
        // Registry mode with no folder given and no folder value in the registry writes into
        // Documents.
        CLoggen log(kLogModeRegistry, "Dovud", nullptr);
        EXPECT_TRUE(log.active());
        // A message line goes to the message log and the detailed log. A detail line goes only to
        // the detailed log.
        log.log_message("Start %d", 1);
        log.log_detail("nur im Detail");
    }
    const fs::path docs(documents_);
    EXPECT_EQ(read_file(docs / (kStem + "_message.log")),
              header() + "07:08:09\tStart 1\n" + footer());
    EXPECT_EQ(read_file(docs / (kStem + "_detailed.log")),
              detailed_header() + "07:08:09\tStart 1\n07:08:09\tnur im Detail\n" + footer());
    // An error log that received no error is removed when the log closes.
    EXPECT_FALSE(fs::exists(docs / (kStem + "_error.log")));
    EXPECT_TRUE(files_in(temp_).empty());
}

TEST_F(ProgramLogTest, OtherSwitchValuesLeaveTheLogOff) {
    const std::string folder = root_ + "/logs";
    fs::create_directories(folder);
    log_folder(folder);
    struct Case {
        const char* id;
        bool as_string;
        uint32_t value;
    };
    // A DWORD of 2, the right number stored as a string, and 0 must all leave the log off.
    for (const Case& c :
         {Case{"dword 2", false, 2}, Case{"string 1", true, 1}, Case{"dword 0", false, 0}}) {
        // The string write stores the switch as text, not as a DWORD, so the value's type is
        // tested as well as its number.
        if (c.as_string)
            ASSERT_TRUE(platform_reg_write_string(RegHive::CurrentUser, kLogRegistryKey,
                                                  kLogRegistrySwitch, "1"));
        else
            switch_on(c.value);
        {
            CLoggen log(kLogModeRegistry, "Dovud", nullptr);
            EXPECT_FALSE(log.active()) << c.id;
            log.log_message("x");
            log.log_error("y");
        }
        // Nothing may be created anywhere while off, neither in the folder nor in the temporary
        // fallback.
        EXPECT_TRUE(files_in(folder).empty()) << c.id;
        EXPECT_TRUE(files_in(temp_).empty()) << c.id;
    }
    // No key at all, and mode 0 whatever the registry says.
    platform_reg_delete_key_tree(RegHive::CurrentUser, kLogRegistryKey);
    // An explicit folder does not switch the log on when the registry key is gone.
    EXPECT_FALSE(CLoggen(kLogModeRegistry, "Dovud", folder.c_str()).active());
    switch_on(1);
    // With `kLogModeOff` the log stays off even though the registry switch is 1.
    EXPECT_FALSE(CLoggen(kLogModeOff, "Dovud", folder.c_str()).active());
    EXPECT_TRUE(files_in(folder).empty());
}

TEST_F(ProgramLogTest, SecondSwitchValueAndOtherModes) {
    const std::string folder = root_ + "/logs";
    fs::create_directories(folder);
    log_folder(folder);
    // The alternate switch value turns the log on just like 1 and uses the registry folder.
    switch_on(kLogSwitchOnAlternate);
    { CLoggen log(kLogModeRegistry, "Dovud", nullptr); }
    EXPECT_EQ(files_in(folder),
              (std::vector<std::string>{kStem + "_detailed.log", kStem + "_message.log"}));

    // Any other mode: on without the registry, in the given folder.
    platform_reg_delete_key_tree(RegHive::CurrentUser, kLogRegistryKey);
    const std::string given = root_ + "/given";
    // Mode 1 ignores the registry, which no longer exists here. The name given, not the registry,
    // forms the stem.
    fs::create_directories(given);
    { CLoggen log(1, "Mod", given.c_str()); }
    EXPECT_EQ(files_in(given), (std::vector<std::string>{"Mod_2024-05-06_07-08-09_detailed.log",
                                                         "Mod_2024-05-06_07-08-09_message.log"}));
}

TEST_F(ProgramLogTest, TrailingSeparatorGivesTheSameNames) {
    const std::string folder = root_ + "/logs";
    fs::create_directories(folder);
    switch_on(1);
    for (const std::string& value : {folder + "/", folder}) {
        // With and without a trailing '/', the same two files must land directly in the folder.
        log_folder(value);
        { CLoggen log(kLogModeRegistry, "Dovud", nullptr); }
        EXPECT_EQ(files_in(folder),
                  (std::vector<std::string>{kStem + "_detailed.log", kStem + "_message.log"}))
            << value;
        // Recreating the folder empties it, so the second value's files are counted alone.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
}

TEST_F(ProgramLogTest, IndentationAndErrorLines) {
    const std::string folder = root_ + "/logs";
    fs::create_directories(folder);
    log_folder(folder);
    switch_on(1);
    {
        CLoggen log(kLogModeRegistry, "Dovud", nullptr);
        // One level gives two blanks after the tab.
        log.indent(1);
        log.log_message("text");
        log.indent(-1);
        log.log_message("text");
        log.indent(-1);  // below zero: still no blanks
        log.log_message("flat");
        // The level dropped to minus one above and still printed flat. These two steps bring it
        // back to one, so the error line shows two blanks, not four.
        log.indent(1);
        log.indent(1);
        log.log_error("Datei %s fehlt", "a.kvo");
        // Only `log_error` counts, not the messages before it.
        EXPECT_EQ(log.error_count(), 1);
    }
    const std::string message = read_file(fs::path(folder) / (kStem + "_message.log"));
    EXPECT_EQ(message, header() + "07:08:09\t  text\n07:08:09\ttext\n07:08:09\tflat\n" + footer());
    // Error lines get the "FEHLER: " prefix after the indentation.
    const std::string error_line = "07:08:09\t  FEHLER: Datei a.kvo fehlt\n";
    EXPECT_EQ(read_file(fs::path(folder) / (kStem + "_error.log")),
              header() + error_line + footer());
    const std::string detailed = read_file(fs::path(folder) / (kStem + "_detailed.log"));
    // The error line also lands in the detailed log.
    EXPECT_NE(detailed.find(error_line), std::string::npos);
}

TEST_F(ProgramLogTest, LongLinesAreCutAtWholeCharacters) {
    const std::string folder = root_ + "/logs";
    fs::create_directories(folder);
    {
        CLoggen log(1, "Dovud", folder.c_str());
        std::string umlauts;
        // Each "ä" is two bytes in UTF-8, so the text is 2 + 4200 bytes, well past the cut.
        for (int i = 0; i < 2100; ++i) umlauts += "ä";
        log.log_message("%s", ("ab" + umlauts).c_str());
    }
    const std::string message = read_file(fs::path(folder) / (kStem + "_message.log"));
    // Skips the nine-byte "hh:mm:ss" time stamp and its tab to reach the text.
    const std::size_t start = header().size() + 9;
    const std::size_t end = message.find('\n', start);
    ASSERT_NE(end, std::string::npos);
    // 4095 bytes would end inside an "ä": the line keeps 2 + 2 x 2046 bytes.
    EXPECT_EQ(end - start, 4094u);
    EXPECT_EQ(message.substr(end - 2, 2), "ä");
}

TEST_F(ProgramLogTest, MissingFolderFallsBackToTempWithoutFollowingLinks) {
    switch_on(1);
    log_folder(root_ + "/does/not/exist");
    // Someone planted a link under the message log's name in the shared
    // temporary folder.
    const fs::path target = root_ + "/victim.txt";
    std::ofstream(target) << "keep";
    // In the temporary folder the message log's name is spelled with a capital M. The planted link
    // uses that spelling.
    const fs::path link = fs::path(temp_) / (kStem + "_Message.log");
    fs::create_symlink(target, link);
    {
        CLoggen log(kLogModeRegistry, "Dovud", nullptr);
        EXPECT_TRUE(log.active());
        log.log_message("into the void");
    }
    // The link's target was neither written nor truncated, and the link itself stays a link.
    EXPECT_EQ(read_file(target), "keep");
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    // Only the untouched link and a fresh detailed log are there. The unused error log was
    // deleted.
    EXPECT_EQ(files_in(temp_),
              (std::vector<std::string>{kStem + "_Message.log", kStem + "_detailed.log"}));
    EXPECT_EQ(read_file(fs::path(temp_) / (kStem + "_detailed.log")),
              detailed_header() + "07:08:09\tinto the void\n" + footer());
    fs::remove(link);

    // Without the link the message log is made there; the error log of an
    // error-free run is deleted there too.
    { CLoggen log(kLogModeRegistry, "Dovud", nullptr); }
    const fs::path message = fs::path(temp_) / (kStem + "_Message.log");
    // Nothing was logged, so the file holds only header and footer.
    EXPECT_EQ(read_file(message), header() + footer());
    EXPECT_FALSE(fs::exists(fs::path(temp_) / (kStem + "_error.log")));

    // A file already there is never replaced: that log stays closed.
    std::ofstream(message, std::ios::trunc) << "old";
    // Removing the detailed log lets only the message log meet an existing file.
    fs::remove(fs::path(temp_) / (kStem + "_detailed.log"));
    { CLoggen log(kLogModeRegistry, "Dovud", nullptr); }
    EXPECT_EQ(read_file(message), "old");
}

TEST_F(ProgramLogTest, LinkInTheLogFolderIsNotFollowed) {
    const std::string folder = root_ + "/logs";
    fs::create_directories(folder);
    log_folder(folder);
    switch_on(1);
    const fs::path target = root_ + "/victim.txt";
    std::ofstream(target) << "keep";
    // A link under the detailed log's name in the configured folder must not be written through.
    fs::create_symlink(target, fs::path(folder) / (kStem + "_detailed.log"));
    // An old regular file of the same name is replaced.
    std::ofstream(fs::path(folder) / (kStem + "_message.log")) << "old run";
    { CLoggen log(kLogModeRegistry, "Dovud", nullptr); }
    // The link's target keeps its content, while the regular file of the old run is overwritten
    // with a fresh header and footer.
    EXPECT_EQ(read_file(target), "keep");
    EXPECT_EQ(read_file(fs::path(folder) / (kStem + "_message.log")), header() + footer());
    // The detailed log went to the temporary folder instead.
    EXPECT_EQ(read_file(fs::path(temp_) / (kStem + "_detailed.log")), detailed_header() + footer());
}

TEST_F(ProgramLogTest, ProgramInstancesAreBuiltOnFirstUseAndClosedByCleanup) {
    const std::string folder = root_ + "/logs";
    fs::create_directories(folder);
    log_folder(folder);
    switch_on(1);
    // No object is made here. The first call builds the program-wide instance from the registry
    // settings.
    program_log().log_message("eins");
    program_log_ogl2().log_error("Shader");
    // Later calls return the same instance.
    EXPECT_EQ(&program_log(), &program_log());
    program_log_cleanup();
    // The main log logged no error, so its error log is gone. The ogl2 log logged one, so its
    // error log is kept. The ogl2 files use the stem with "_ogl2" after the name.
    EXPECT_EQ(files_in(folder),
              (std::vector<std::string>{kStem + "_detailed.log", kStem + "_message.log",
                                        "Dovud_ogl2_2024-05-06_07-08-09_detailed.log",
                                        "Dovud_ogl2_2024-05-06_07-08-09_error.log",
                                        "Dovud_ogl2_2024-05-06_07-08-09_message.log"}));
}

}  // namespace KV_FILE_ID

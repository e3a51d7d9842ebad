// Outside programs: started without a shell (arguments arrive whole), the one
// started last is ended by the next start, failures remember nothing.
#include "foundation/process_utils.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>

namespace KV_FILE_ID {
using namespace kvtest;

std::string write_script(const std::string& dir, const std::string& name, const std::string& body) {
    const std::string path = dir + "/" + name;
    std::ofstream f(path);
    f << "#!/bin/sh\n" << body;
    // Closing the stream before the chmod to 0755 makes sure the whole script is on disk and
    // executable before any test runs it.
    f.close();
    ::chmod(path.c_str(), 0755);
    return path;
}

// Wait up to five seconds for a file to appear, then read it.
std::string wait_for_file(const std::string& path) {
    // 500 rounds of 10 ms give the five seconds. If the file never appears, the stream fails to
    // open and an empty string comes back, so the caller's comparison fails instead of hanging.
    for (int i = 0; i < 500 && !std::filesystem::exists(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Whether process `pid` is alive (not gone, not a zombie), waiting up to five
// seconds for it to become `alive`.
bool wait_alive(long pid, bool alive) {
    for (int i = 0; i < 500; ++i) {
        // A process that is gone leaves no stat file, so the stream fails and `now` is false.
        std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(f, line);
        // The state letter is two characters after the last ')'. Searching from the end keeps a
        // command name that itself holds ')' or blanks from shifting it. A 'Z' (zombie) or 'X'
        // (dead) state counts as not alive.
        size_t close = line.rfind(')');
        const bool now = f && close != std::string::npos && close + 2 < line.size() &&
                         line[close + 2] != 'Z' && line[close + 2] != 'X';
        // Returns as soon as the wished state is seen. On timeout the opposite of `alive` comes
        // back, so both calls `wait_alive(pid, true)` and `wait_alive(pid, false)` report failure
        // by their result.
        if (now == alive) return now;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return !alive;
}

class ProcessUtilsTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = kv_test_fresh_dir("process_utils_test"); }
    void TearDown() override {
        // Ends whatever a test left running, such as the 30-second sleepers, so no program
        // outlives the test. The const_cast is needed because the accessor hands out a const
        // pointer.
        platform_process_terminate(const_cast<PlatformProcess*>(proc_running_program()));
        proc_cleanup();
    }
    std::string dir_;
};

TEST_F(ProcessUtilsTest, ArgumentsArriveWholeInTheGivenFolder) {
    // The script writes to a ".part" file and renames it. `wait_for_file` polls only for
    // existence, so it never reads a half-written result.
    const std::string script = write_script(
        dir_, "args.sh",
        "printf '%s\\n' \"$#\" \"$1\" \"$(pwd)\" > \"$2.part\" && mv \"$2.part\" \"$2\"\n");
    const std::string out = dir_ + "/out with blank.txt";
    // Blanks, quotes, command substitution and ';' would be split or run by a shell. They must
    // reach `$1` unchanged.
    const std::string tricky = "a b \"quoted\" 'single' $(echo no) ; rm -rf x";
    // The working folder's name holds a blank too, so `pwd` shows the folder passed whole.
    const std::string work = kv_test_fresh_dir("process_utils_work dir");
    int result = 0;
    PlatformProcess* p = proc_create_wait_idle(script, work, {tricky, out}, &result, 1);
    ASSERT_NE(p, nullptr);
    // On a successful start the result comes back as 1. The failure cases below expect -1.
    EXPECT_EQ(result, 1);
    // Expected lines: the argument count 2, the tricky string intact, then the working folder.
    EXPECT_EQ(wait_for_file(out), "2\n" + tricky + "\n" + work + "\n");
    platform_process_close(p);
}

TEST_F(ProcessUtilsTest, NextRunEndsTheProgramStillRunning) {
    const std::string sleeper = write_script(dir_, "sleeper.sh", "exec sleep 30\n");
    // An empty folder argument is accepted for a start.
    ASSERT_EQ(proc_run_program(sleeper, "", {}), 1);
    const long first = platform_process_id(proc_running_program());
    ASSERT_GT(first, 0);
    EXPECT_TRUE(wait_alive(first, true));

    // Starting again while the sleeper still runs must end the first sleeper and keep only the new
    // one as the running program.
    ASSERT_EQ(proc_run_program(sleeper, dir_, {}), 1);
    const long second = platform_process_id(proc_running_program());
    EXPECT_NE(second, first);
    EXPECT_FALSE(wait_alive(first, false));
    EXPECT_TRUE(wait_alive(second, true));
    EXPECT_TRUE(platform_process_running(proc_running_program()));
}

TEST_F(ProcessUtilsTest, MissingProgramRemembersNothing) {
    const std::string sleeper = write_script(dir_, "sleeper.sh", "exec sleep 30\n");
    ASSERT_EQ(proc_run_program(sleeper, "", {}), 1);
    const long first = platform_process_id(proc_running_program());

    // Each case fails for another reason: no file, no execute bit, a folder that does not exist,
    // an empty program name.
    struct Case {
        const char* id;
        std::string program;
        std::string folder;
    } cases[] = {
        {"missing", dir_ + "/no-such-program", ""},
        {"not executable", dir_ + "/plain.txt", ""},
        {"missing folder", sleeper, dir_ + "/no-such-folder"},
        {"empty", "", ""},
    };
    // Written with default permissions, so it exists but is not executable.
    std::ofstream(dir_ + "/plain.txt") << "text\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(proc_run_program(c.program, c.folder, {}), -1);
        // This holds in every round, not only the first. A failed start leaves no running program
        // behind.
        EXPECT_EQ(proc_running_program(), nullptr);
        int result = 0;
        EXPECT_EQ(proc_create_wait_idle(c.program, c.folder, {}, &result, 1), nullptr);
        EXPECT_EQ(result, -1);
    }
    // The earlier program was ended before the failed start.
    EXPECT_FALSE(wait_alive(first, false));
}

}  // namespace KV_FILE_ID

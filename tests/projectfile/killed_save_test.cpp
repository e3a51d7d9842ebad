// A save cut short by the death of its process: a child process saves a
// large project over an older one and is killed at points spread over the
// save. Nothing but the project is left in the folder, and the project is
// the old file or the new one, whole. A temporary file that a process
// which ended left behind under the name a save gives it is removed by the
// next save of the same file; one of a running process stays.
#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "foundation/clock.h"
#include "model/document.h"
#include "platform/file_replace.h"
#include "projectfile/project_writer.h"
#include "test_env.h"
#include "tests/support/test_document.h"
#include "tools/make_sample/kitchen_model.h"

namespace KV_FILE_ID {
using namespace kvtest;

using Bytes = std::vector<unsigned char>;
using Doc = TestDocument;

std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A process that has ended (and was waited for): its id names no process.
pid_t ended_process() {
    const pid_t pid = fork();
    if (pid == 0) _exit(0);
    int status = 0;
    waitpid(pid, &status, 0);
    return pid;
}

// Whether the file system of `dir` makes files without a name: elsewhere
// every kill during a save leaves a named file, for the next save to remove.
bool unnamed_files(const std::string& dir) {
    const int fd = open(dir.c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (fd < 0) return false;
    close(fd);
    return true;
}

class KilledSave : public ::testing::Test {
protected:
    void SetUp() override {
        // Written files carry the date: the same for every save.
        clock_set_fixed(1767268800);
        dir_ = kv_test_fresh_dir("killed_save");
    }
    void TearDown() override { clock_use_system(); }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    std::string dir_;
};

TEST_F(KilledSave, LeavesTheOldOrTheNewProjectAndNothingElse) {
    Doc doc;
    for (int i = 0; i < 10000; ++i)
        ASSERT_GT(kitchen::add_board(doc.d, (i % 100) * 700.0, (i / 100) * 700.0, 0, 600, 19, 720,
                                     1 + i % 20),
                  0);
    const std::string target = path("big.kvo");
    // The whole new file.
    ASSERT_EQ(projfile_write_project_body(doc.d, target.c_str()), 0);
    const Bytes fresh = file_bytes(target);
    ASSERT_GT(fresh.size(), 5'000'000u);
    const Bytes old = {'o', 'l', 'd'};
    // How long a child takes from its start to the end of its save (the
    // start of a large process takes a while of its own); it writes the
    // same bytes.
    put_file(target, old);
    const auto start = std::chrono::steady_clock::now();
    const pid_t whole = fork();
    ASSERT_GE(whole, 0);
    if (whole == 0) _exit(projfile_write_project_body(doc.d, target.c_str()) == 0 ? 0 : 1);
    int whole_status = 0;
    ASSERT_EQ(waitpid(whole, &whole_status, 0), whole);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(WIFEXITED(whole_status) && WEXITSTATUS(whole_status) == 0);
    ASSERT_TRUE(file_bytes(target) == fresh);

    int old_seen = 0, new_seen = 0, named = 0;
    for (double at : {0.0, 0.1, 0.3, 0.5, 0.6, 0.7, 0.8, 0.85, 0.9, 0.95, 1.0, 2.0}) {
        SCOPED_TRACE(at);
        put_file(target, old);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) _exit(projfile_write_project_body(doc.d, target.c_str()) == 0 ? 0 : 1);
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds * at));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The new file has no name while it is written: only a kill in the
        // moment between its naming and the rename can leave it, under the
        // name of the killed process, which the next save removes.
        const std::string left = platform_replace_temp_prefix(target).substr(dir_.size() + 1) +
                                 std::to_string(child) + "-";
        for (const std::string& name : names_in(dir_)) {
            if (name == "big.kvo") continue;
            EXPECT_EQ(name.rfind(left, 0), 0u) << name;
            ++named;
            EXPECT_TRUE(platform_replace_folder_takes_file(target));
        }
        EXPECT_EQ(names_in(dir_), std::vector<std::string>{"big.kvo"});
        const Bytes now = file_bytes(target);
        if (now == old)
            ++old_seen;
        else if (now == fresh)
            ++new_seen;
        else
            ADD_FAILURE() << "the project is neither the old file nor the new one (" << now.size()
                          << " bytes)";
    }
    // The first kill falls into the save; hardly one falls into the moment
    // the new file has a name.
    EXPECT_GT(old_seen, 0);
    if (unnamed_files(dir_)) {
        EXPECT_LE(named, 1);
    }
    GTEST_LOG_(INFO) << old_seen << " kills left the old file, " << new_seen << " the new one, "
                     << named << " a named new file; save of " << fresh.size() << " bytes in "
                     << seconds << " s";
}

TEST_F(KilledSave, TheNextSaveRemovesWhatEndedProcessesLeft) {
    Doc doc;
    ASSERT_GT(kitchen::add_board(doc.d, 0, 0, 0, 600, 19, 720, 2), 0);
    const std::string target = path("p.kvo"), other = path("other.kvo");
    const std::string prefix = platform_replace_temp_prefix(target);
    EXPECT_EQ(prefix, dir_ + "/.p.kvo.kvsave-");
    const std::string dead = prefix + std::to_string(ended_process()) + "-a1b2c3";
    // Process 1 runs as long as the system does: its file is a save under way.
    const std::string running = prefix + "1-d4e5f6";
    // Not of this file, or not in the form a save names it.
    const std::string of_other =
        platform_replace_temp_prefix(other) + std::to_string(ended_process()) + "-a1b2c3";
    const std::string odd = prefix + "x-a1b2c3", longer = prefix + "12-a1b2c3d";
    for (const std::string& p : {dead, running, of_other, odd, longer}) put_file(p, {'t'});
    ASSERT_EQ(projfile_write_project_body(doc.d, target.c_str()), 0);
    std::vector<std::string> expected;
    for (const std::string& p : {target, running, of_other, odd, longer})
        expected.push_back(p.substr(dir_.size() + 1));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names_in(dir_), expected);
    // The probe of the snapshot folder cleans up as well, and so do the
    // other files written through a new file.
    put_file(dead, {'t'});
    EXPECT_TRUE(platform_replace_folder_takes_file(target));
    EXPECT_EQ(names_in(dir_), expected);
    const std::string side = path("p.per");
    const std::string side_dead =
        platform_replace_temp_prefix(side) + std::to_string(ended_process()) + "-zzzzzz";
    put_file(side_dead, {'t'});
    ReplaceFile f;
    ASSERT_TRUE(platform_replace_open(&f, side));
    std::fputs("per", f.stream);
    ASSERT_TRUE(platform_replace_commit(&f));
    expected.push_back("p.per");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names_in(dir_), expected);
}

}  // namespace KV_FILE_ID

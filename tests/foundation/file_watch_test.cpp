// File-change watches: reference counts, the shared table, and the deleted /
// created / changed messages a window receives when a file changes on disk.
#include "foundation/file_watch.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QObject>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file_watcher.h"
#include "platform/window_message_qt.h"
#include "test_env.h"

namespace KV_FILE_ID {
using namespace kvtest;

// A window that records the watch messages it receives.
class Receiver : public QObject {
public:
    // One received message: kind is the event's wparam, and path is copied from the text that
    // lparam points to, or left empty when lparam is null.
    struct Notice {
        unsigned message;
        int kind;
        std::string path;
    };
    // Every notice in arrival order; the tests clear it between phases so that later checks see
    // only messages caused by the later steps.
    std::vector<Notice> got;

    // Only PlatformMessageEvent is taken and marked handled by returning true; any other event
    // goes on to QObject::event so Qt's own handling stays in place.
    bool event(QEvent* e) override {
        if (e->type() == PlatformMessageEvent::event_type()) {
            auto* m = static_cast<PlatformMessageEvent*>(e);
            // Building a std::string from lparam copies the text at once, so the stored notice has
            // its own copy of the path.
            got.push_back({m->message, static_cast<int>(m->wparam),
                           m->lparam ? reinterpret_cast<const char*>(m->lparam) : ""});
            return true;
        }
        return QObject::event(e);
    }
    // Lets a test look at one message stream when a window is registered under several messages,
    // keeping arrival order.
    std::vector<int> kinds(unsigned message) const {
        std::vector<int> k;
        for (const Notice& n : got)
            if (n.message == message) k.push_back(n.kind);
        return k;
    }
};

// Runs the event loop until `done` holds or two seconds pass.
template <class Pred>
bool wait_for(Pred done) {
    // WaitForMoreEvents with a 20 ms cap sleeps until an event arrives or the slice ends, so the
    // loop does not spin and overshoots the deadline by at most one slice; the final done()
    // reports the real outcome even if the deadline ran out just as the condition came true.
    QDeadlineTimer deadline(2000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return done();
}

// Lets pending notifications arrive (used where nothing should come).
void settle() {
    // Runs for the full 300 ms whatever arrives; the caller then judges success by what is, or is
    // not, in the receiver.
    QDeadlineTimer deadline(300);
    while (!deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void write_file(const std::string& path, const std::string& text) {
    // Append mode adds to an existing file and creates a missing one; the temporary stream closes
    // at the end of the statement, so the text is on disk before the caller starts waiting.
    std::ofstream(path, std::ios::binary | std::ios::app) << text;
}

// A file made an hour ago: a later write surely changes its time, however
// coarse the file system's clock.
void make_old_file(const std::string& path) {
    write_file(path, "old");
    // Access and modification times are both set one hour back; flags 0 means a symbolic link
    // would be followed.
    const timespec times[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    // A fatal assertion in a void helper returns only from the helper, not from the calling test.
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Two different message numbers, so a test can tell which registration a notice came from.
constexpr unsigned kMsgA = 0x8014;
constexpr unsigned kMsgB = 0x8015;

class FileWatchTest : public testing::Test {
protected:
    // Ending every watch after each test, then requiring no platform watch and a table capacity of
    // 0, catches leftovers even when a test stopped early.
    void TearDown() override {
        watch_shutdown_all();
        EXPECT_EQ(platform_file_watch_count(), 0);
        EXPECT_EQ(watch_table_capacity(), 0);
    }
};

TEST_F(FileWatchTest, ReferencesShareOneWatchUntilTheLastRemoval) {
    const std::string dir = kv_test_fresh_dir("watch_refs");
    const std::string file = dir + "/lib.mat";
    make_old_file(file);
    Receiver w;
    // Across these tests, add returns 1 when the file exists, 0 when it does not yet exist, and -1
    // when its folder is missing; a second identical add makes no second platform watch.
    EXPECT_EQ(watch_file_add(file.c_str(), &w, kMsgA), 1);
    EXPECT_EQ(watch_file_add(file.c_str(), &w, kMsgA), 1);
    EXPECT_EQ(platform_file_watch_count(), 1);
    EXPECT_GE(watch_file_remove(file.c_str(), &w, kMsgA), 0);
    EXPECT_EQ(platform_file_watch_count(), 1);
    // One reference is still held, so this append is reported as kind 3 with the full path.
    write_file(file, "y");
    ASSERT_TRUE(wait_for([&] { return !w.got.empty(); }));
    EXPECT_EQ(w.got[0].kind, 3);
    EXPECT_EQ(w.got[0].path, file);
    EXPECT_GE(watch_file_remove(file.c_str(), &w, kMsgA), 0);
    EXPECT_EQ(platform_file_watch_count(), 0);
    // After the last reference is gone the watch is unknown, so a further remove gives -1.
    EXPECT_EQ(watch_file_remove(file.c_str(), &w, kMsgA), -1);

    // Nothing arrives after the watch ended.
    w.got.clear();
    // Neither a change nor a deletion may reach the window once its watch has ended.
    write_file(file, "z");
    std::remove(file.c_str());
    settle();
    EXPECT_TRUE(w.got.empty());
}

// A watch is told apart by file, window and message together: changing the window or the message
// yields a separate platform watch, and each gets its own kind-3 notice for one write.
TEST_F(FileWatchTest, TwoMessagesOrTwoWindowsAreTwoWatchesAndEachIsTold) {
    const std::string dir = kv_test_fresh_dir("watch_two");
    const std::string file = dir + "/tex.png";
    make_old_file(file);
    Receiver w1, w2;
    ASSERT_EQ(watch_file_add(file.c_str(), &w1, kMsgA), 1);
    ASSERT_EQ(watch_file_add(file.c_str(), &w1, kMsgB), 1);
    ASSERT_EQ(watch_file_add(file.c_str(), &w2, kMsgA), 1);
    EXPECT_EQ(platform_file_watch_count(), 3);
    write_file(file, "y");
    // All three are awaited together, since the order of arrival across watches is not checked.
    ASSERT_TRUE(wait_for([&] {
        return !w1.kinds(kMsgA).empty() && !w1.kinds(kMsgB).empty() && !w2.kinds(kMsgA).empty();
    }));
    EXPECT_EQ(w1.kinds(kMsgA).front(), 3);
    EXPECT_EQ(w1.kinds(kMsgB).front(), 3);
    EXPECT_EQ(w2.kinds(kMsgA).front(), 3);
}

// Watching a file that does not exist yet returns 0; creating it gives kind 2 then kind 3, and
// removing it gives kind 1.
TEST_F(FileWatchTest, AFileThatComesAndGoesIsCreatedChangedAndDeleted) {
    const std::string dir = kv_test_fresh_dir("watch_life");
    const std::string file = dir + "/back.jpg";
    Receiver w;
    ASSERT_EQ(watch_file_add(file.c_str(), &w, kMsgA), 0);

    write_file(file, "image");
    // Two notices are awaited because creation with content yields both the created and the
    // changed kinds.
    ASSERT_TRUE(wait_for([&] { return w.got.size() >= 2; }));
    EXPECT_EQ(w.kinds(kMsgA), (std::vector<int>{2, 3}));

    w.got.clear();
    ASSERT_EQ(std::remove(file.c_str()), 0);
    ASSERT_TRUE(wait_for([&] { return !w.got.empty(); }));
    // Settling after the first notice makes sure no second one follows, so the list can be
    // compared exactly with {1}.
    settle();
    EXPECT_EQ(w.kinds(kMsgA), (std::vector<int>{1}));

    // Created again, the file is watched again; its deletion is told again.
    w.got.clear();
    // The watch outlives the deletion and keeps waiting for the path, so recreating the file
    // repeats the same {2, 3} sequence.
    write_file(file, "again");
    ASSERT_TRUE(wait_for([&] { return w.got.size() >= 2; }));
    EXPECT_EQ(w.kinds(kMsgA), (std::vector<int>{2, 3}));
    w.got.clear();
    ASSERT_EQ(std::remove(file.c_str()), 0);
    ASSERT_TRUE(wait_for([&] { return !w.got.empty(); }));
    settle();
    EXPECT_EQ(w.kinds(kMsgA), (std::vector<int>{1}));
}

// Path matching is case-sensitive: Oak.png and oak.png are two watches, and the lowercase add
// returns 0 because that file does not exist; a registration with a null window still succeeds.
TEST_F(FileWatchTest, OtherFilesCaseAndNullWindows) {
    const std::string dir = kv_test_fresh_dir("watch_other");
    const std::string file = dir + "/Oak.png";
    const std::string lower = dir + "/oak.png";
    make_old_file(file);
    Receiver w;
    ASSERT_EQ(watch_file_add(file.c_str(), &w, kMsgA), 1);
    ASSERT_EQ(watch_file_add(lower.c_str(), &w, kMsgA), 0);
    EXPECT_EQ(platform_file_watch_count(), 2);  // differing in case: two watches
    ASSERT_EQ(watch_file_add(file.c_str(), nullptr, kMsgB), 1);

    // A write to another file in the same folder must produce no notice.
    write_file(dir + "/unrelated.txt", "x");
    settle();
    EXPECT_TRUE(w.got.empty());

    write_file(file, "y");
    ASSERT_TRUE(wait_for([&] { return !w.got.empty(); }));
    settle();
    // Each notice must name Oak.png and carry kMsgA, so nothing came from the lowercase watch or
    // from the null-window kMsgB registration.
    for (const auto& n : w.got) {
        EXPECT_EQ(n.path, file);
        EXPECT_EQ(n.message, kMsgA);
    }
    // Once the notices are handled, the test expects platform_message_live_texts() to report none
    // left, the null-window watch included.
    EXPECT_EQ(platform_message_live_texts(), 0);
}

// Capacity stays 32 through 16 entries and becomes 64 when the 17th arrives, so the table never
// holds more than half its capacity.
TEST_F(FileWatchTest, TableGrowsBeforeItIsHalfFullAndShutdownEndsAll) {
    const std::string dir = kv_test_fresh_dir("watch_many");
    Receiver w;
    for (int i = 1; i <= 17; ++i) {
        const std::string f = dir + "/f" + std::to_string(i);
        ASSERT_EQ(watch_file_add(f.c_str(), &w, kMsgA), 0);
        EXPECT_EQ(watch_table_capacity(), i < 17 ? 32 : 64) << i;
    }
    // Removed slots still count toward growth.
    EXPECT_EQ(watch_file_remove((dir + "/f1").c_str(), &w, kMsgA), 0);
    // Removing f1 returned 0, yet the count stays 17: a freed slot still counts, as the comment
    // above says.
    EXPECT_EQ(watch_table_count(), 17);
    // f2 is already watched by this window and message, so this only adds a reference; it returns
    // 0 because f2 does not exist.
    EXPECT_EQ(watch_file_add((dir + "/f2").c_str(), &w, kMsgA), 0);  // a reference only
    // Shutdown ends every watch, the extra reference on f2 included, and empties the table down to
    // capacity 0 and count 0.
    watch_shutdown_all();
    EXPECT_EQ(platform_file_watch_count(), 0);
    EXPECT_EQ(watch_table_capacity(), 0);
    EXPECT_EQ(watch_table_count(), 0);
}

TEST_F(FileWatchTest, AMissingFolderCannotBeWatched) {
    const std::string dir = kv_test_fresh_dir("watch_missing");
    Receiver w;
    // When the parent folder is missing, add gives -1 and creates no platform watch, so a matching
    // remove also finds nothing.
    EXPECT_EQ(watch_file_add((dir + "/no/such/file").c_str(), &w, kMsgA), -1);
    EXPECT_EQ(watch_file_remove((dir + "/no/such/file").c_str(), &w, kMsgA), -1);
    EXPECT_EQ(platform_file_watch_count(), 0);
}

}  // namespace KV_FILE_ID

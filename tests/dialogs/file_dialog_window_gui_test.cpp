// The file dialog's window on a folder holding pipes: it lists them with
// their icons and type names without opening them, so a pipe that no
// program writes cannot block it.
#include "dialogs/file_dialogs.h"

#include <gtest/gtest.h>

#include <QFileSystemModel>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_env.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Guards a test against a read that blocks on a pipe: when the test has not
// finished after `patience`, it opens the pipes for writing and closes them
// again, so that a blocked reader sees the end of the file and the test
// goes on to fail instead of hanging; `fired` tells.
class PipeGuard {
public:
    PipeGuard(std::vector<std::string> pipes, std::chrono::seconds patience)
        : pipes_(std::move(pipes)), thread_([this, patience] { run(patience); }) {}
    ~PipeGuard() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    bool fired() const { return fired_; }

private:
    void run(std::chrono::seconds patience) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (wake_.wait_for(lock, patience, [this] { return done_; })) return;
        fired_ = true;
        // Readers that open a pipe later are released as well.
        while (!wake_.wait_for(lock, std::chrono::milliseconds(50), [this] { return done_; }))
            for (const std::string& p : pipes_) {
                const int fd = ::open(p.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) ::close(fd);
            }
    }
    std::vector<std::string> pipes_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::atomic<bool> fired_{false};
    std::thread thread_;
};

TEST(FileDialogWindow, AFolderHoldingPipesListsThemWithoutReadingThem) {
    const std::string dir = kv_test_fresh_dir("file_dialog_pipes");
    // One pipe whose name says nothing of a type, one with a project's
    // extension, and a plain file beside them.
    const std::vector<std::string> pipes = {dir + "/pipe", dir + "/plan.kvo"};
    for (const std::string& p : pipes) ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0) << p;
    std::ofstream(dir + "/notes.txt") << "x";

    PipeGuard guard(pipes, std::chrono::seconds(20));
    {
        CKavroFileDialog dialog(true, false, false, nullptr);
        dialog.setViewMode(QFileDialog::Detail);
        // Pipes are listed only with the system entries; here they are, so
        // that their icons and type names are asked for.
        dialog.setFilter(dialog.filter() | QDir::System);
        dialog.setDirectory(QString::fromStdString(dir));
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        auto* model = dialog.findChild<QFileSystemModel*>();
        ASSERT_NE(model, nullptr);
        const QModelIndex folder = model->index(QString::fromStdString(dir));
        // Every entry listed with its type name and icon, as the detail
        // view shows them.
        auto listed = [&] {
            if (model->rowCount(folder) != 3) return false;
            for (int row = 0; row < 3; ++row) {
                const QModelIndex name = model->index(row, 0, folder);
                const QModelIndex type = model->index(row, 2, folder);
                if (model->data(type).toString().isEmpty()) return false;
                if (model->data(name, Qt::DecorationRole).isNull()) return false;
            }
            return true;
        };
        EXPECT_TRUE(QTest::qWaitFor(listed, 10000));
        dialog.reject();
    }
    EXPECT_FALSE(guard.fired()) << "the dialog blocked on reading a pipe";
}

}  // namespace KV_FILE_ID

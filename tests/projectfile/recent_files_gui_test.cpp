// Opening recent files: an entry beyond the list opens nothing, a failed
// open keeps the list as it was, a successful one moves its path to the front.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "shell/dovud_app.h"
#include "model/document.h"
#include "platform/message_box.h"
#include "projectfile/open_project.h"
#include "projectfile/project_writer.h"
#include "projectfile/undo.h"
#include "test_env.h"
#include "tools/make_sample/kitchen_model.h"

namespace KV_FILE_ID {
using namespace kvtest;

TEST(RecentFiles, OpenFromTheList) {
    platform_message_box_set_scripted(true);
    projfile_modified_flag(0);
    const std::string dir = kv_test_fresh_dir("recent_files");
    auto app = std::make_unique<CDovudApp>(std::vector<std::string>{});
    auto source = std::make_unique<Document>();
    kitchen::add_board(source.get(), 3, 0, 0, 1, 1, 1, 1);
    const std::string good = dir + "/good.kvo";
    ASSERT_EQ(projfile_write_project_body(source.get(), good.c_str()), 0);
    doc_clear(source.get());
    const std::string missing = dir + "/gone.kvo";
    app->add_recent_file(good);
    app->add_recent_file(missing);
    app->add_recent_file(dir + "/first.kvo");
    // The list: first, gone, good.
    auto doc = std::make_unique<Document>();
    doc_set_defaults(doc.get());

    char path[260] = "x";
    EXPECT_EQ(ui2_recent_file_path(3, path), -1);
    EXPECT_STREQ(path, "");
    EXPECT_EQ(projfile_open_recent_command(doc.get(), 3), 0);
    EXPECT_EQ(doc->points.count, 0);

    // Entry 1 names a file that is gone: it stays where it was.
    projfile_open_recent_command(doc.get(), 1);
    ASSERT_EQ(app->recent_files().size(), 3u);
    EXPECT_EQ(app->recent_files()[1], missing);

    // Entry 2 opens and moves to the front.
    projfile_open_recent_command(doc.get(), 2);
    EXPECT_EQ(doc->file_path, good);
    ASSERT_EQ(app->recent_files().size(), 3u);
    EXPECT_EQ(app->recent_files()[0], good);
    EXPECT_EQ(app->recent_files()[1], dir + "/first.kvo");
    EXPECT_EQ(app->recent_files()[2], missing);
    doc_clear(doc.get());
    projfile_modified_flag(0);
}

}  // namespace KV_FILE_ID

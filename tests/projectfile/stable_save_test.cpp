// Saving what was opened: a project with hatches, a plot sheet, a parts
// list, dimensions and texts, opened and saved again and again, gives the
// same bytes from its first save on (each round a run of the program of its
// own: the file also keeps the commands of the run that saved it).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "container_builder.h"
#include "app/command_exec.h"
#include "foundation/clock.h"
#include "model/document.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "projectfile/open_project.h"
#include "projectfile/project_writer.h"
#include "projectfile/undo.h"
#include "test_env.h"
#include "tests/support/rich_project.h"
#include "tests/support/test_document.h"

namespace KV_FILE_ID {
using namespace kvtest;

using Bytes = std::vector<unsigned char>;

class StableSave : public ::testing::Test {
protected:
    void SetUp() override {
        platform_message_box_set_scripted(true);
        platform_file_dialog_set_scripted(true);
        projfile_modified_flag(0);
        clock_set_fixed(1767268800);
        dir_ = kv_test_fresh_dir("stable_save");
    }
    void TearDown() override {
        clock_use_system();
        Sperre_KVO(0, "");
        projfile_modified_flag(0);
    }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    // Opens `from` through the open procedure and saves it as `to`, as a run
    // of the program of its own would: the file keeps the commands of the
    // run, which start anew.
    Bytes open_and_save(const std::string& from, const std::string& to) {
        ui2_command_history_reset();
        StartedDocument doc;
        EXPECT_EQ(projfile_open_project(doc.d, path(from).c_str(), 0), 0);
        EXPECT_EQ(doc->hatch_style_count, rich::kHatchStyles);
        EXPECT_EQ(projfile_write_project_body(doc.d, path(to).c_str()), 0);
        Sperre_KVO(0, "");
        return file_bytes(path(to));
    }

    std::string dir_;
};

TEST_F(StableSave, OpenAndSaveGiveTheSameBytesFromTheFirstSaveOn) {
    {
        StartedDocument source;
        ASSERT_TRUE(rich::build(source.d));
        ASSERT_EQ(projfile_write_project_body(source.d, path("made.kvo").c_str()), 0);
    }
    const Bytes first = open_and_save("made.kvo", "first.kvo");
    const Bytes second = open_and_save("first.kvo", "second.kvo");
    const Bytes third = open_and_save("second.kvo", "third.kvo");
    ASSERT_GT(first.size(), 10000u);
    EXPECT_TRUE(second == first) << "the second save differs from the first";
    EXPECT_TRUE(third == first) << "the third save differs from the first";
    // Name the sections whose directory entries differ.
    for (size_t e = 13; e + 30 <= std::min(first.size(), second.size()) && e < 13 + 362 * 30;
         e += 30)
        if (std::memcmp(&first[e], &second[e], 30) != 0)
            ADD_FAILURE() << "the entry of "
                          << std::string(reinterpret_cast<const char*>(&first[e]), 20).c_str()
                          << " differs";
}

}  // namespace KV_FILE_ID

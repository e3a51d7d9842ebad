// Readers of paths that come from a project, a setting or the user: a pipe,
// a folder and a device named as a material library, a texture, a sheet
// template, a hatch pattern file, a list file or an INI file each give an
// error at once. A reader that waited on the pipe is let go by the guard
// (it opens the pipe's other end) and the case fails.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "drawing2d/hatch_styles.h"
#include "drawing2d/hatch_tables.h"
#include "foundation/image_file.h"
#include "model/document.h"
#include "model/part_assignments.h"
#include "partslist/list_sections.h"
#include "platform/ini_file.h"
#include "platform/message_box.h"
#include "platform/regular_file.h"
#include "plot/sheet_import.h"
#include "projectfile/material_library.h"
#include "test_env.h"
#include "tests/support/test_document.h"

namespace KV_FILE_ID {
using namespace kvtest;

struct Reader {
    const char* what;
    // True when the reader reported an error for `path`.
    std::function<bool(const std::string& path)> fails;
};

const std::vector<Reader>& readers() {
    static const std::vector<Reader> list = {
        {"material library",
         [](const std::string& path) {
             char names[8][20] = {};
             return doc_material_library_read_names(path.c_str(), names, 8) < 0;
         }},
        {"material of a project",
         [](const std::string& path) {
             char paths[2][MATLIB_MATERIAL_PATH_SIZE] = {};
             char out[2][MATLIB_PATH_SIZE] = {};
             std::snprintf(paths[1], sizeof paths[1], "%s/Oak", path.c_str());
             return matlib_resolve_material_textures(1, out, paths) != 0;
         }},
        {"texture",
         [](const std::string& path) {
             ImageInfo info{};
             uint8_t* pixels = nullptr;
             const int rc = img_read_png(path.c_str(), &info, &pixels);
             std::free(pixels);
             return rc != 0;
         }},
        {"sheet template",
         [](const std::string& path) {
             StartedDocument doc;
             return plot_import_sheets_from_path(doc.d, path.c_str()) != 0;
         }},
        {"hatch pattern file",
         [](const std::string& path) {
             Drawing2D pattern;
             hatch_pattern_init(&pattern);
             const int rc = hatch_load_pattern_from_file(path.c_str(), &pattern);
             hatch_pattern_free(&pattern);
             return rc != 0;
         }},
        {"list file",
         [](const std::string& path) {
             StartedDocument doc;
             return pl_read_list_file(doc.d, path.c_str()) != 0;
         }},
        {"INI file",
         [](const std::string& path) {
             IniFile ini;
             return !platform_ini_load(&ini, path);
         }},
    };
    return list;
}

class OutsideFiles : public ::testing::Test {
protected:
    void SetUp() override {
        platform_message_box_set_scripted(true);
        dir_ = kv_test_fresh_dir("outside_files");
        pipe_ = dir_ + "/pipe.kvo";
        folder_ = dir_ + "/folder.kvo";
        ASSERT_EQ(mkfifo(pipe_.c_str(), 0600), 0);
        ASSERT_EQ(mkdir(folder_.c_str(), 0700), 0);
    }
    void TearDown() override { platform_message_box_clear_shown(); }

    // Runs the reader under a time limit; a reader that waits on the pipe
    // is released by a writer that opens and closes the pipe.
    void expect_error_at_once(const Reader& r, const std::string& path) {
        SCOPED_TRACE(std::string(r.what) + " at " + path);
        auto result = std::async(std::launch::async, [&] { return r.fails(path); });
        if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "the reader waits on the path";
            while (result.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
                const int fd = ::open(pipe_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) ::close(fd);
            }
            return;
        }
        EXPECT_TRUE(result.get()) << "no error";
    }

    std::string dir_, pipe_, folder_;
};

TEST_F(OutsideFiles, PipesFoldersAndDevicesGiveAnErrorAtOnce) {
    for (const Reader& r : readers())
        for (const std::string& path : {pipe_, folder_, std::string("/dev/zero")})
            expect_error_at_once(r, path);
}

TEST_F(OutsideFiles, TheHelperSaysWhy) {
    struct Case {
        std::string path;
        RegularFileFault fault;
    } cases[] = {
        {pipe_, RegularFileFault::not_regular},
        {folder_, RegularFileFault::folder},
        {"/dev/null", RegularFileFault::not_regular},
        {dir_ + "/missing", RegularFileFault::missing},
        {"", RegularFileFault::missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        RegularFileFault fault = RegularFileFault::none;
        EXPECT_EQ(platform_open_regular(c.path, "rb", &fault), nullptr);
        EXPECT_EQ(fault, c.fault);
    }
    // A regular file opens, blocking reads and all.
    const std::string file = dir_ + "/plain.txt";
    FILE* w = std::fopen(file.c_str(), "wb");
    ASSERT_NE(w, nullptr);
    std::fputs("abc", w);
    std::fclose(w);
    RegularFileFault fault = RegularFileFault::missing;
    FILE* f = platform_open_regular(file, "rb", &fault);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(fault, RegularFileFault::none);
    char text[4] = {};
    EXPECT_EQ(std::fread(text, 1, 3, f), 3u);
    EXPECT_STREQ(text, "abc");
    EXPECT_EQ(fcntl(fileno(f), F_GETFL) & O_NONBLOCK, 0);
    std::fclose(f);
}

}  // namespace KV_FILE_ID

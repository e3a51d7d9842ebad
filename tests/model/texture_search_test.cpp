/*
 * Tests of texture lookup, each in a fresh folder `root_`. `texture_find` takes a path whose file
 * is gone and keeps only its file name. It searches the user's registry folder, then the
 * machine's, then the folders a history file lists, and rewrites the path in place when it finds
 * the file. `texture_search_folder` searches one tree, and `texture_history_search` searches the
 * history folders alone. Failed paths are remembered until `texture_not_found_reset`, so every
 * test starts and ends by resetting them. Every test also starts with the registry emptied and
 * reloaded, and with `XDG_DATA_DIRS` pointing at `root_/shared`, where history files are looked
 * for.
 */
#include "model/texture_search.h"

#include "foundation/image_file.h"
#include "foundation/paths.h"
#include "platform/registry.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace KV_FILE_ID {
using namespace kvtest;

// Creates the file and any missing parent folders. The content is one byte; the tests only need
// the file to be there.
void touch(const std::string& path) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << "x";
}

class TextureSearch : public ::testing::Test {
protected:
    // The sandbox's registry folder is deleted and then reloaded, so values written by an earlier
    // test cannot redirect this one. `setenv` with overwrite 1 replaces any inherited
    // `XDG_DATA_DIRS`.
    void SetUp() override {
        texture_not_found_reset();
        paths_cleanup();
        fs::remove_all(kv_test_sandbox() + "/registry");
        platform_reg_reload();
        root_ = kv_test_fresh_dir("texsearch");
        setenv("XDG_DATA_DIRS", (root_ + "/shared").c_str(), 1);
    }
    void TearDown() override {
        texture_not_found_reset();
        paths_cleanup();
    }
    // `ASSERT_TRUE` in a void helper returns only from the helper, so a failed write is reported
    // while the test goes on.
    void set_user_folder(const std::string& folder) {
        ASSERT_TRUE(platform_reg_write_string(RegHive::CurrentUser, "SOFTWARE\\Velmora",
                                              "Texturverzeichnis", folder));
    }
    std::string root_;
};

// Only `grain.jpg` from the old Windows path is used. It is found two levels below the registry
// folder, in `wood/oak`. A found file returns 0 and replaces the path with the full path of the
// file.
TEST_F(TextureSearch, FindsTwoLevelsDeepFromARegistryFolderWithoutSeparator) {
    touch(root_ + "/tex/wood/oak/grain.jpg");
    set_user_folder(root_ + "/tex");
    std::string path = "C:\\old\\place\\grain.jpg";
    EXPECT_EQ(texture_find(path), 0);
    EXPECT_EQ(path, root_ + "/tex/wood/oak/grain.jpg");
    // With the separator the same.
    set_user_folder(root_ + "/tex/");
    path = "D:\\grain.jpg";
    EXPECT_EQ(texture_find(path), 0);
    EXPECT_EQ(path, root_ + "/tex/wood/oak/grain.jpg");
}

// The user's folder exists but is empty, so the search goes on to the machine's value
// `Texture_directory`, a different value name than the user's. The file is one level below that
// folder.
TEST_F(TextureSearch, MachineFolderIsTriedAfterTheUsersFolder) {
    touch(root_ + "/machine/a/stone.png");
    set_user_folder(root_ + "/empty");
    fs::create_directories(root_ + "/empty");
    ASSERT_TRUE(platform_reg_write_string(RegHive::LocalMachine, "SOFTWARE\\Velmora",
                                          "Texture_directory", root_ + "/machine"));
    std::string path = "stone.png";
    EXPECT_EQ(texture_find(path), 0);
    EXPECT_EQ(path, root_ + "/machine/a/stone.png");
}

// A miss returns -1 and leaves the path as it was. The second call misses even though the file now
// exists, because the failure is remembered. Only after `texture_not_found_reset` is the file
// found.
TEST_F(TextureSearch, FailedPathIsAnsweredAtOnceTheSecondTime) {
    set_user_folder(root_ + "/tex");
    fs::create_directories(root_ + "/tex");
    std::string path = "C:\\x\\late.jpg";
    EXPECT_EQ(texture_find(path), -1);
    EXPECT_EQ(path, "C:\\x\\late.jpg");
    touch(root_ + "/tex/late.jpg");  // there now, but the failure is remembered
    EXPECT_EQ(texture_find(path), -1);
    EXPECT_EQ(path, "C:\\x\\late.jpg");
    texture_not_found_reset();
    EXPECT_EQ(texture_find(path), 0);
    EXPECT_EQ(path, root_ + "/tex/late.jpg");
}

// This test shows the tree search's rules. Folders starting with a dot are not entered, so
// `dot.jpg` is not found. Names match case-sensitively, so `case.jpg` misses `Case.jpg`. A hit
// returns 1 and sets `found` to the folder, not to the file. A missing root returns 0.
TEST_F(TextureSearch, TreeSearchRules) {
    touch(root_ + "/t/.hidden/dot.jpg");
    touch(root_ + "/t/sub/Case.jpg");
    std::string found;
    EXPECT_EQ(texture_search_folder("dot.jpg", root_ + "/t", found), 0);
    EXPECT_EQ(texture_search_folder("case.jpg", root_ + "/t", found), 0);
    EXPECT_EQ(texture_search_folder("Case.jpg", root_ + "/t", found), 1);
    EXPECT_EQ(found, root_ + "/t/sub");
    EXPECT_EQ(texture_search_folder("Case.jpg", root_ + "/missing", found), 0);
    // A link back up the tree is not followed: the search ends.
    fs::create_directory_symlink(root_ + "/t", root_ + "/t/sub/loop");
    EXPECT_EQ(texture_search_folder("nothing.jpg", root_ + "/t", found), 0);
}

// The history file has blank and whitespace-only lines, leading tabs, trailing spaces and a
// trailing slash. The search still reads `first`, which has no `wall.png`, then finds the file in
// `second`, so `third` is never reached. `WALL.png` misses, because history names also match
// case-sensitively.
TEST_F(TextureSearch, HistoryFileListsFoldersInOrder) {
    touch(root_ + "/second/wall.png");
    touch(root_ + "/third/wall.png");
    fs::create_directories(root_ + "/first");
    const std::string shared = root_ + "/shared/Velmora/KAVRO22.0";
    fs::create_directories(shared);
    std::ofstream(shared + "/textur.hst")
        << "\n  \n\t" << root_ << "/first\n\n\t\t" << root_ << "/second  \n"
        << root_ << "/third/\n";
    std::string path = "C:\\a\\wall.png";
    EXPECT_EQ(texture_find(path), 0);
    EXPECT_EQ(path, root_ + "/second/wall.png");
    std::string direct;
    EXPECT_EQ(texture_history_search(direct, "WALL.png"), -1);
}

// The history file is read from the installation folder. That folder is the machine's value
// `Installationsverzeichnis` under the version key. No `textur.hst` exists under `root_/shared`
// here.
TEST_F(TextureSearch, HistoryFileFromTheInstallationFolder) {
    touch(root_ + "/lib/board.kvm");
    fs::create_directories(root_ + "/install");
    std::ofstream(root_ + "/install/textur.hst") << root_ << "/lib\n";
    ASSERT_TRUE(platform_reg_write_string(RegHive::LocalMachine, "SOFTWARE\\Velmora\\KAVRO22.0",
                                          "Installationsverzeichnis", root_ + "/install"));
    std::string path;
    EXPECT_EQ(texture_history_search(path, "board.kvm"), 0);
    EXPECT_EQ(path, root_ + "/lib/board.kvm");
}

// A 1 x 1 PNG is written three folders below the user's folder. With its second argument false,
// `img_read_file` does not search and fails on the gone path. With true it finds the file, and
// pixel byte 2 is the blue 3 that was written.
TEST_F(TextureSearch, ImageReaderSearchesOnlyWhenAsked) {
    const std::string found = root_ + "/tex/deep/er/tile.png";
    fs::create_directories(fs::path(found).parent_path());
    const uint8_t px[4] = {1, 2, 3, 255};
    ASSERT_EQ(img_write_png(found.c_str(), ImageInfo{1, 1, 0}, px, true), 0);
    set_user_folder(root_ + "/tex");
    ImageInfo info;
    uint8_t* pixels = nullptr;
    EXPECT_EQ(img_read_file("C:\\gone\\tile.png", false, &info, &pixels), -1);
    ASSERT_EQ(img_read_file("C:\\gone\\tile.png", true, &info, &pixels), 0);
    EXPECT_EQ(pixels[2], 3);
    img_free_pixels(pixels);
}

}  // namespace KV_FILE_ID

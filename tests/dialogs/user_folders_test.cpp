// Where the user's own files land on a fresh account, whatever folder the
// program was started from: a new drag-and-drop library, the names file, the
// default layer file and the paths of the layer states and parts-list
// definitions all lie below the data home's version folder, which is made
// when missing; an existing version folder is used as it stands. Nothing
// appears in the current folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QStandardPaths>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/libraries.h"
#include "foundation/paths.h"
#include "foundation/ui_texts.h"
#include "model/document.h"
#include "model/layer_files.h"
#include "model/layers.h"
#include "model/names_file.h"
#include "partslist/list_sections.h"
#include "platform/known_folders.h"
#include "test_env.h"

namespace fs = std::filesystem;

namespace KV_FILE_ID {
using namespace kvtest;

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        out.push_back(fs::relative(e.path(), folder).string());
    return out;
}

// A fresh HOME with the XDG data and state homes unset, as on a new account,
// and a fresh empty current folder.
class UserFiles : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "HOME22"})
            saved_.emplace_back(name, platform_getenv(name));
        home_ = kv_test_fresh_dir("user_files_home");
        setenv("HOME", home_.c_str(), 1);
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_STATE_HOME");
        unsetenv("HOME22");
        started_in_ = kv_test_fresh_dir("user_files_started_in");
        in_ = std::make_unique<CurrentFolderScope>(started_in_);
        paths_cleanup();
    }
    void TearDown() override {
        in_.reset();
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name, value->c_str(), 1);
            else
                unsetenv(name);
        }
        paths_cleanup();
    }

    fs::path version_folder() const { return fs::path(home_) / ".local/share/KAVRO22.0"; }

    // Makes the drag-and-drop library and saves the names as the library
    // panel's New and the names dialog's OK do, and writes the default layer
    // file; every file must lie in the version folder.
    void write_the_users_files() {
        char name[260] = "";
        ASSERT_EQ(library_create(kLibraryFolder, string_load_resource(24995, nullptr, 0), name,
                                 sizeof name),
                  0);
        EXPECT_STREQ(name, "Drag&Drop Library");
        EXPECT_TRUE(fs::is_regular_file(version_folder() / kLibraryFolder /
                                        "Drag&Drop Library.library-ms"));

        NamesList names{{"Door", "Shelf"}, 1};
        ASSERT_EQ(names_list_save(&names), 1);
        const std::string names_file = std::string("kavro_names_") + lang_code() + ".txt";
        EXPECT_EQ(slurp(version_folder() / names_file), "Door\r\nShelf\r\n");

        LayerTable table{-1, {nullptr, nullptr, nullptr}, nullptr, nullptr, nullptr};
        ASSERT_EQ(doc_reset_layer_table(&table), 0);
        EXPECT_EQ(doc_layer_default_write(&table, nullptr), 0);
        doc_layer_table_free(&table);
        EXPECT_TRUE(fs::is_regular_file(version_folder() / "kavro_layer_default.txt"));

        // The files the layer states and the parts-list definitions are read
        // from and saved to.
        struct Place {
            int (*path_of)(char*, int);
            const char* file;
        };
        for (const Place& p : {Place{doc_layer_states_default_path, "kavro_layer_states.txt"},
                               Place{pl_default_list_file_path, "kavro_plist.kavro-list"}}) {
            SCOPED_TRACE(p.file);
            char path[4096] = "";
            EXPECT_GE(p.path_of(path, sizeof path), 0);
            EXPECT_EQ(fs::path(path), version_folder() / p.file);
        }
        EXPECT_EQ(entries(started_in_), std::vector<std::string>{});
    }

    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
    std::string home_, started_in_;
    std::unique_ptr<CurrentFolderScope> in_;
};

TEST_F(UserFiles, AFreshAccountGetsItsVersionFolderBelowTheDataHome) {
    ASSERT_FALSE(fs::exists(home_ + "/.local"));
    // The data home the desktop knows for the user.
    EXPECT_EQ(
        fs::path(
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString()),
        fs::path(home_) / ".local/share");
    ASSERT_NO_FATAL_FAILURE(write_the_users_files());
    struct stat st;
    ASSERT_EQ(stat(version_folder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Started again from another folder, the library is still there.
    const std::string elsewhere = kv_test_fresh_dir("user_files_elsewhere");
    CurrentFolderScope again(elsewhere);
    paths_cleanup();
    EXPECT_EQ(library_exists(kLibraryFolder, "Drag&Drop Library"), 1);
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

TEST_F(UserFiles, AnExistingVersionFolderIsUsedAsItStands) {
    fs::create_directories(version_folder() / kLibraryFolder);
    std::ofstream(version_folder() / kLibraryFolder / "Kitchens.library-ms") << "kept";
    fs::permissions(version_folder(), fs::perms(0750));
    ASSERT_NO_FATAL_FAILURE(write_the_users_files());
    EXPECT_EQ(fs::status(version_folder()).permissions(), fs::perms(0750));
    EXPECT_EQ(slurp(version_folder() / kLibraryFolder / "Kitchens.library-ms"), "kept");
}

}  // namespace KV_FILE_ID

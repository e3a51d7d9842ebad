// The drag-and-drop library files in a fresh roaming folder: making unique
// names, listing, renaming and deleting them, refusing names that are no
// file names of the library folder, the members of a library's folders,
// the libraries of the previous version on first start, and damaged or
// hostile library files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "dialogs/libraries.h"
#include "foundation/paths.h"
#include "platform/message_box.h"
#include "test_env.h"

namespace fs = std::filesystem;

namespace KV_FILE_ID {
using namespace kvtest;

// Creates any missing parent folders first, so a test can place a file anywhere under the fresh
// root in one call.
void touch(const fs::path& p, const std::string& content = "x") {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << content;
}

// Gathers library names in the order library_list reports them. The callback returns 1 so the
// listing goes on to the next name.
std::vector<std::string> names() {
    std::vector<std::string> out;
    library_list(
        kLibraryFolder,
        [](const char* name, void* user) {
            static_cast<std::vector<std::string>*>(user)->push_back(name);
            return 1;
        },
        &out);
    return out;
}

// Gathers the paths library_members reports for "*.kvo". A nonzero return code appends "<failed>",
// so a failed call compares differently from a library whose folders hold no projects.
std::vector<std::string> members(const char* name) {
    std::vector<std::string> out;
    const int rc = library_members(
        kLibraryFolder, name, "*.kvo",
        [](const char* path, void* user) {
            static_cast<std::vector<std::string>*>(user)->push_back(path);
            return 1;
        },
        &out);
    if (rc != 0) out.push_back("<failed>");
    return out;
}

class Libraries : public testing::Test {
protected:
    // XDG_DATA_HOME is pointed at this test's own roaming folder, and paths_cleanup makes the
    // cached paths be worked out again from it. dir_ is where the library folder is expected under
    // the "KAVRO22.0" folder.
    void SetUp() override {
        root_ = kv_test_fresh_dir("libraries");
        roaming_ = root_ / "data";
        fs::create_directories(roaming_ / "KAVRO22.0");
        setenv("XDG_DATA_HOME", roaming_.c_str(), 1);
        paths_cleanup();
        dir_ = roaming_ / "KAVRO22.0" / kLibraryFolder;
    }
    // Drops the cached paths so the next test cannot reuse this test's folders.
    void TearDown() override {
        platform_message_box_set_scripted(true);
        paths_cleanup();
    }
    std::string create() {
        // Prefilled with "junk" so a test can tell whether library_create wrote the buffer;
        // failing calls are expected to leave it empty.
        char name[260] = "junk";
        EXPECT_EQ(library_create(kLibraryFolder, "Drag&Drop Library", name, sizeof name), 0);
        return name;
    }
    // Reads the folder's file names straight from disk, independently of library_list. It yields
    // an empty set while the folder does not exist yet.
    std::set<std::string> files() const {
        std::set<std::string> out;
        if (fs::exists(dir_))
            for (const auto& e : fs::directory_iterator(dir_)) out.insert(e.path().filename());
        return out;
    }

    fs::path root_, roaming_, dir_;
};

TEST_F(Libraries, CreateListRenameDelete) {
    EXPECT_EQ(library_folder_path(kLibraryFolder), dir_.string());
    EXPECT_EQ(create(), "Drag&Drop Library");
    // The first name is taken, so the second create gets the " (2)" suffix.
    EXPECT_EQ(create(), "Drag&Drop Library (2)");
    EXPECT_EQ(library_exists(kLibraryFolder, "Drag&Drop Library (2)"), 1);
    EXPECT_EQ(library_exists(kLibraryFolder, "Drag&Drop Library (3)"), 0);

    // A directory with the extension is no library; other files neither.
    fs::create_directories(dir_ / "folder.library-ms");
    touch(dir_ / "notes.txt");
    EXPECT_EQ(names(), (std::vector<std::string>{"Drag&Drop Library", "Drag&Drop Library (2)"}));

    // The callback's 0 stops the listing after that name.
    int seen = 0;
    // The callback stops the listing after the first name, so both the return value and the
    // counter come out as 1.
    EXPECT_EQ(
        library_list(
            kLibraryFolder, [](const char*, void* n) { return ++*static_cast<int*>(n), 0; }, &seen),
        1);
    EXPECT_EQ(seen, 1);

    EXPECT_EQ(library_rename(kLibraryFolder, "Drag&Drop Library", "Kitchens"), 0);
    // A taken name and a missing library are refused.
    EXPECT_EQ(library_rename(kLibraryFolder, "Kitchens", "Drag&Drop Library (2)"), -1);
    EXPECT_EQ(library_rename(kLibraryFolder, "Nothing", "Other"), -1);
    EXPECT_EQ(names(), (std::vector<std::string>{"Drag&Drop Library (2)", "Kitchens"}));

    EXPECT_EQ(library_delete(kLibraryFolder, "Kitchens"), 0);
    // The library is already gone, so the second delete fails.
    EXPECT_EQ(library_delete(kLibraryFolder, "Kitchens"), -1);
    EXPECT_EQ(names(), (std::vector<std::string>{"Drag&Drop Library (2)"}));
}

TEST_F(Libraries, NamesThatAreNoFileOfTheFolderAreRefusedAndTouchNothing) {
    create();
    // A library file placed directly beside the library folder, where a name like "../x" would
    // lead.
    touch(root_ / "data" / "KAVRO22.0" / "x.library-ms", "outside");
    const std::set<std::string> before = files();
    // With the extension added, this name is 261 characters long.
    const std::string long_name(250, 'a');
    for (const char* bad : {"../x", "a/b", "", ".", "..", long_name.c_str()}) {
        SCOPED_TRACE(bad);
        char name[260] = "junk";
        EXPECT_EQ(library_create(kLibraryFolder, bad, name, sizeof name), -1);
        EXPECT_STREQ(name, "");
        EXPECT_EQ(library_rename(kLibraryFolder, "Drag&Drop Library", bad), -1);
        EXPECT_EQ(library_delete(kLibraryFolder, bad), -1);
        EXPECT_EQ(library_exists(kLibraryFolder, bad), 0);
    }
    // The library and the file beside the folder are untouched.
    EXPECT_EQ(files(), before);
    EXPECT_TRUE(fs::exists(root_ / "data" / "KAVRO22.0" / "x.library-ms"));
    // A ".." folder argument is refused as well, and the file beside the folder survives.
    EXPECT_EQ(library_delete("..", "x"), -1);
    EXPECT_TRUE(fs::exists(root_ / "data" / "KAVRO22.0" / "x.library-ms"));
}

TEST_F(Libraries, MembersAreTheProjectsDirectlyInEachFolderOnce) {
    const fs::path a = root_ / "projects" / "Kitchens";
    const fs::path b = root_ / "projects" / "Baths";
    // Of these, only k1.kvo and k2.KVO are expected as members. The extension match ignores case,
    // and the project one folder down, the .txt file and the directory named folder.kvo are left
    // out.
    touch(a / "k1.kvo");
    touch(a / "k2.KVO");
    touch(a / "notes.txt");
    touch(a / "old" / "deep.kvo");
    fs::create_directories(a / "folder.kvo");
    touch(b / "b1.kvo");
    // Stored as a Windows path, in another case.
    std::string stored_b = "C:" + (root_ / "projects" / "BATHS").string();
    for (char& c : stored_b)
        if (c == '/') c = '\\';
    const std::string name = create();
    // The list also holds a duplicate of a with a trailing slash, a missing folder and a relative
    // folder. Together the five entries yield each of the three projects exactly once.
    ASSERT_TRUE(library_write_folders(
        dir_ / (name + kLibraryExtension),
        {a.string(), stored_b, a.string() + "/", (root_ / "missing").string(), "relative/folder"}));
    std::vector<std::string> got = members(name.c_str());
    EXPECT_EQ(got, (std::vector<std::string>{(a / "k1.kvo").string(), (a / "k2.KVO").string(),
                                             (b / "b1.kvo").string()}));
    // Nothing is saved back after resolving.
    std::vector<std::string> folders;
    ASSERT_TRUE(library_read_folders(dir_ / (name + kLibraryExtension), &folders));
    // All five stored entries read back unchanged, including the Windows form.
    EXPECT_EQ(folders.size(), 5u);
    EXPECT_EQ(folders[1], stored_b);

    // A folder path longer than 257 characters is skipped.
    fs::path deep = root_;
    while (deep.string().size() <= 257) deep /= "long_folder_name";
    // The loop stops at the first length above 257 characters. The project inside is not listed,
    // and the call still succeeds with no members.
    touch(deep / "far.kvo");
    ASSERT_TRUE(library_write_folders(dir_ / (name + kLibraryExtension), {deep.string()}));
    EXPECT_TRUE(members(name.c_str()).empty());
    EXPECT_EQ(members("missing library"), (std::vector<std::string>{"<failed>"}));
}

TEST_F(Libraries, DamagedOrHostileLibraryFilesAreNotRead) {
    const std::string name = create();
    const fs::path file = dir_ / (name + kLibraryExtension);
    const std::string secret = (root_ / "secret").string();
    touch(root_ / "secret" / "s.kvo");
    struct Case {
        const char* what;
        std::string xml;
    };
    // Each case is meant to be rejected as a whole. The entity case would bring the secret folder
    // in only through expansion, and the other-root and cut-short cases name it directly.
    const Case cases[] = {
        {"not XML", "garbage <<"},
        {"another root",
         "<other><simpleLocation><url>" + secret + "</url></simpleLocation></other>"},
        {"entity", "<?xml version=\"1.0\"?><!DOCTYPE l [<!ENTITY e \"" + secret +
                       "\">]><libraryDescription><simpleLocation><url>&e;</url></simpleLocation>"
                       "</libraryDescription>"},
        {"cut short", "<libraryDescription><simpleLocation><url>" + secret},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        touch(file, c.xml);
        // nullptr is passed as the output, since a rejected file is expected to fill nothing.
        EXPECT_FALSE(library_read_folders(file, nullptr));
        EXPECT_EQ(members(name.c_str()), (std::vector<std::string>{"<failed>"}));
    }
}

TEST_F(Libraries, ManageSavesOnOkAndReportsCancel) {
    const std::string name = create();
    platform_message_box_set_scripted(true);
    // The queued answers drive the manager: 2 gives a return of 1 and 1 gives 0. An unknown
    // library gives -1 without asking.
    platform_message_box_queue_answer(2);
    EXPECT_EQ(library_manage(kLibraryFolder, name.c_str(), nullptr), 1);
    platform_message_box_queue_answer(1);
    EXPECT_EQ(library_manage(kLibraryFolder, name.c_str(), nullptr), 0);
    EXPECT_EQ(library_manage(kLibraryFolder, "missing", nullptr), -1);
    // A library that cannot be written back fails.
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    platform_message_box_queue_answer(1);
    const int rc = library_manage(kLibraryFolder, name.c_str(), nullptr);
    // Full rights are restored before the check so that cleanup of the folder can work.
    fs::permissions(dir_, fs::perms::owner_all);
    // The check runs only when not running as root, because root is not stopped by these
    // permission bits.
    if (geteuid() != 0) {
        EXPECT_EQ(rc, -1);
    }
}

TEST_F(Libraries, FirstStartCopiesThePreviousVersionsLibraries) {
    // Libraries placed in the previous version's folder; the current library folder has not been
    // made yet.
    const fs::path previous = roaming_ / "KAVRO21.0" / kLibraryFolder;
    touch(previous / "Old Kitchens.library-ms", "<libraryDescription/>");
    touch(previous / "Baths.library-ms", "<libraryDescription/>");
    ASSERT_FALSE(fs::exists(dir_));
    // Asking whether a library exists is enough to trigger the copy from the previous version.
    EXPECT_EQ(library_exists(kLibraryFolder, "Baths"), 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"Baths", "Old Kitchens"}));
    // Only while the folder is missing: a deleted library stays deleted.
    EXPECT_EQ(library_delete(kLibraryFolder, "Baths"), 0);
    // The folder now exists, so no copy happens again and the deleted library stays gone.
    EXPECT_EQ(library_exists(kLibraryFolder, "Baths"), 0);
}

}  // namespace KV_FILE_ID

/*
 * Tests the folder and file helpers inside a sandbox. Each case points HOME and the XDG variables
 * into a fresh folder, empties the registry hives and the folder cache, and scripts the message
 * box so that questions take queued answers. Because found folders are cached, a case that changes
 * a variable calls paths_cleanup before the next lookup. Further cases cover splitting and
 * normalising paths, reading lines, guarded overwriting and copying files.
 */
#include "foundation/paths.h"

#include "platform/message_box.h"
#include "platform/registry.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace KV_FILE_ID {
using namespace kvtest;

// Reads the whole file as bytes; a file that cannot be opened reads as an empty string.
std::string read_all(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// The parent folders are created first, so a test file can be placed at any depth.
void write_file(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Every case starts with empty folder caches, no HOME22 and empty hives.
class Paths : public ::testing::Test {
protected:
    // The cache is cleared and the variables removed first, so nothing found in an earlier case is
    // reused. The sandbox registry folder is removed and reloaded so that the hives start empty.
    void SetUp() override {
        paths_cleanup();
        unsetenv("HOME22");
        unsetenv("KAVRO22.0");
        unsetenv("KAVRO21.0");
        fs::remove_all(kv_test_sandbox() + "/registry");
        platform_reg_reload();
        // Fresh XDG folders for this case.
        root_ = kv_test_fresh_dir("paths_case");
        // Only home is created, so the roaming, local and shared folders start out missing.
        setenv("HOME", (root_ + "/home").c_str(), 1);
        setenv("XDG_DATA_HOME", (root_ + "/roaming").c_str(), 1);
        setenv("XDG_STATE_HOME", (root_ + "/local").c_str(), 1);
        setenv("XDG_DATA_DIRS", (root_ + "/shared").c_str(), 1);
        fs::create_directories(root_ + "/home");
        // In scripted mode no box is shown; answers come from platform_message_box_queue_answer.
        platform_message_box_set_scripted(true);
    }
    // HOME22 is removed and the cache cleared, so no later test sees this case's folders.
    void TearDown() override {
        unsetenv("HOME22");
        paths_cleanup();
    }
    // The documents folder as the platform reports it under this case's HOME.
    std::string docs() const { return platform_known_folder(KnownFolder::Documents); }
    std::string root_;
};

// With HOME22 set, the three per-user folders resolve to it, with a trailing slash, for the
// current and the previous version alike. Program data still comes from XDG_DATA_DIRS, and the
// system temporary folder gives null here.
TEST_F(Paths, Home22ReplacesThePerUserFoldersButNotProgramData) {
    const std::string home22 = root_ + "/h22";
    fs::create_directories(home22);
    setenv("HOME22", home22.c_str(), 1);
    fs::create_directories(root_ + "/shared/Velmora/KAVRO22.0");
    for (KnownFolder f :
         {KnownFolder::RoamingData, KnownFolder::LocalData, KnownFolder::Documents}) {
        const char* p = HeimatVerzeichnis(false, false, f);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(std::string(p), home22 + "/");
        EXPECT_EQ(std::string(path_home_folder(f, true)), home22 + "/");
    }
    EXPECT_EQ(std::string(HeimatVerzeichnis(false, false, KnownFolder::ProgramData)),
              root_ + "/shared/Velmora/KAVRO22.0/");
    EXPECT_EQ(HeimatVerzeichnis(false, true, KnownFolder::ProgramData), nullptr);
    EXPECT_EQ(HeimatVerzeichnis(false, false, KnownFolder::SystemTemp), nullptr);

    // A HOME22 folder that does not exist is named as it stands, never made.
    const std::string missing = root_ + "/h22-missing";
    setenv("HOME22", missing.c_str(), 1);
    // The cache is cleared so that the new HOME22 value is read.
    paths_cleanup();
    EXPECT_EQ(std::string(path_home_folder(KnownFolder::RoamingData, false)), missing + "/");
    EXPECT_FALSE(fs::exists(missing));
}

// While the XDG folders are missing, asking for the current version's roaming or local folder
// creates both the XDG folder and the version folder below it, each with mode 0700.
TEST_F(Paths, MissingPerUserVersionFoldersAreMadeForTheUserAlone) {
    struct Made {
        KnownFolder folder;
        std::string xdg;  // the XDG folder, missing as well
    };
    for (const Made& m : {Made{KnownFolder::RoamingData, root_ + "/roaming"},
                          Made{KnownFolder::LocalData, root_ + "/local"}}) {
        SCOPED_TRACE(m.xdg);
        ASSERT_FALSE(fs::exists(m.xdg));
        const char* p = path_home_folder(m.folder, false);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(std::string(p), m.xdg + "/KAVRO22.0/");
        for (const std::string& made : {m.xdg, m.xdg + "/KAVRO22.0"}) {
            struct stat st;
            ASSERT_EQ(stat(made.c_str(), &st), 0) << made;
            EXPECT_TRUE(S_ISDIR(st.st_mode)) << made;
            // Masking with 07777 drops the file type, so only the permission bits are compared.
            EXPECT_EQ(st.st_mode & 07777, 0700u) << made;
        }
        char out[260];
        // With the flag set, a name that exists in neither folder gives 2, together with its path
        // in the version folder.
        EXPECT_EQ(file_in_user_folder(out, sizeof out, "x.txt", true, m.folder), 2);
        EXPECT_EQ(std::string(out), m.xdg + "/KAVRO22.0/x.txt");
    }
    // The previous version's folders, the documents and the program data
    // version folders are never made.
    EXPECT_EQ(path_home_folder(KnownFolder::RoamingData, true), nullptr);
    EXPECT_EQ(path_home_folder(KnownFolder::LocalData, true), nullptr);
    // Documents give null for both versions because no version folder exists below it and none is
    // made.
    EXPECT_EQ(path_home_folder(KnownFolder::Documents, false), nullptr);
    EXPECT_EQ(path_home_folder(KnownFolder::Documents, true), nullptr);
    // Program data is looked up only to show that no shared folder appears.
    path_home_folder(KnownFolder::ProgramData, false);
    for (const std::string& never :
         {root_ + "/roaming/KAVRO21.0", root_ + "/local/KAVRO21.0", docs() + "/KAVRO22.0",
          docs() + "/KAVRO21.0", root_ + "/shared"})
        EXPECT_FALSE(fs::exists(never)) << never;
    // The previous version's folder is found once it is there.
    fs::create_directories(root_ + "/roaming/KAVRO21.0");
    // Once the folder exists it is found without paths_cleanup, so the earlier null was not
    // cached.
    EXPECT_EQ(std::string(path_home_folder(KnownFolder::RoamingData, true)),
              root_ + "/roaming/KAVRO21.0/");
}

// When the version folder cannot be made, the lookup returns "./", or the documents version folder
// if that one exists. The current folder is an empty one, so anything created below "./" would
// show at the end.
TEST_F(Paths, AVersionFolderThatCannotBeMadeFallsBackToDocumentsThenDot) {
    write_file(root_ + "/plain", "a file, no folder");
    const std::string started_in = kv_test_fresh_dir("paths_started_in");
    CurrentFolderScope in(started_in);
    struct Case {
        const char* what;
        const char* variable;
        KnownFolder folder;
        std::string value;
    };
    // A path below a regular file can never be a folder, and /proc refuses new entries even for
    // the superuser, so each row fails whether or not the tests run as root.
    const Case cases[] = {
        {"below a regular file", "XDG_DATA_HOME", KnownFolder::RoamingData,
         root_ + "/plain/roaming"},
        {"below a regular file", "XDG_STATE_HOME", KnownFolder::LocalData, root_ + "/plain/local"},
        {"where not even the superuser can make a folder", "XDG_DATA_HOME",
         KnownFolder::RoamingData, "/proc/kv-roaming"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + " " + c.what);
        setenv(c.variable, c.value.c_str(), 1);
        paths_cleanup();
        // The cache is cleared before each lookup so that the fallback is worked out afresh.
        EXPECT_EQ(std::string(path_home_folder(c.folder, false)), "./");
        paths_cleanup();
        // With a documents version folder present, the same lookup now returns it.
        fs::create_directories(docs() + "/KAVRO22.0");
        EXPECT_EQ(std::string(path_home_folder(c.folder, false)), docs() + "/KAVRO22.0/");
        fs::remove_all(docs() + "/KAVRO22.0");
        unsetenv(c.variable);
    }
    // A relative home names no folder of the user's: nothing is made below
    // the current folder.
    setenv("HOME", "relative-home", 1);
    // A relative HOME would resolve below the current folder. The lookup gives "./" instead and
    // creates nothing there.
    paths_cleanup();
    EXPECT_EQ(std::string(path_home_folder(KnownFolder::RoamingData, false)), "./");
    EXPECT_EQ(std::string(path_home_folder(KnownFolder::LocalData, false)), "./");
    // HOME is set back for the rest of the case and for TearDown.
    setenv("HOME", (root_ + "/home").c_str(), 1);
    EXPECT_TRUE(fs::is_empty(started_in));
}

// The roaming version folder exists, and so does an empty documents version folder; the file lies
// only in the previous version's documents folder. Without the copy flag the call gives 2 and the
// target path. With the flag it gives 0, and the returned path then holds the old contents. A name
// found nowhere gives 2, and a 10-byte or null buffer gives -1.
TEST_F(Paths, UserFileIsCopiedInFromThePreviousDocumentsFolder) {
    fs::create_directories(root_ + "/roaming/KAVRO22.0");
    fs::create_directories(docs() + "/KAVRO22.0");  // exists, without the file
    write_file(docs() + "/KAVRO21.0/layers.txt", "old layers\n");
    char out[260];
    EXPECT_EQ(file_in_user_folder(out, sizeof out, "layers.txt", false, KnownFolder::RoamingData),
              2);
    EXPECT_EQ(std::string(out), root_ + "/roaming/KAVRO22.0/layers.txt");
    EXPECT_EQ(file_in_user_folder(out, sizeof out, "layers.txt", true, KnownFolder::RoamingData),
              0);
    EXPECT_EQ(read_all(out), "old layers\n");
    EXPECT_EQ(file_in_user_folder(out, sizeof out, "other.txt", true, KnownFolder::RoamingData), 2);
    EXPECT_EQ(file_in_user_folder(out, 10, "layers.txt", false, KnownFolder::RoamingData), -1);
    EXPECT_EQ(file_in_user_folder(nullptr, 10, "layers.txt", false, KnownFolder::RoamingData), -1);
}

// Without a registry value, the install folder comes from the previous version's variable, and
// that result is not cached: the next call returns the registry value. Only the text before the
// first ';' is kept, and a slash is added.
TEST_F(Paths, InstallFolderFromRegistryThenEnvironment) {
    setenv("KAVRO21.0", "/opt/kavro21", 1);
    EXPECT_EQ(std::string(path_install_folder()), "/opt/kavro21/");
    ASSERT_TRUE(platform_reg_write_string(RegHive::LocalMachine, "SOFTWARE\\Velmora\\KAVRO21.0",
                                          "Installation_directory", "a;b"));
    EXPECT_EQ(std::string(path_install_folder()), "a/");
    // Cached from now on, and the newer version's key wins once its cache is gone.
    ASSERT_TRUE(platform_reg_write_string(RegHive::LocalMachine, "SOFTWARE\\Velmora\\KAVRO22.0",
                                          "Installationsverzeichnis", "/opt/k22/"));
    // The registry result is cached, so the newer version's key is read only after paths_cleanup.
    EXPECT_EQ(std::string(path_install_folder()), "a/");
    paths_cleanup();
    EXPECT_EQ(std::string(path_install_folder()), "/opt/k22/");
}

TEST_F(Paths, TemporaryFolderEndsInSlash) {
    setenv("TEMP", (root_ + "/tmpdir").c_str(), 1);
    char copy[8];
    // The folder comes from TEMP with a slash added. The buffer gets at most size - 1 characters
    // and a terminator, so 8 bytes hold the first 7.
    EXPECT_EQ(std::string(path_temp_folder(copy, sizeof copy)), root_ + "/tmpdir/");
    EXPECT_EQ(std::string(copy), (root_ + "/tmpdir/").substr(0, 7));
    unsetenv("TEMP");
}

TEST_F(Paths, PathHelpers) {
    std::string folder, name;
    struct Split {
        const char* path;
        const char* folder;
        const char* name;
    };
    for (const Split& s :
         {Split{"a\\b/c\\d.txt", "a\\b/", "c\\d.txt"}, Split{"C:\\x\\y.png", "C:\\x\\", "y.png"},
          Split{"plain", "", "plain"}, Split{"/abs/f", "/abs/", "f"}}) {
        path_split(s.path, folder, name);
        EXPECT_EQ(folder, s.folder) << s.path;
        EXPECT_EQ(name, s.name) << s.path;
    }
    // The name follows the last / or \, whichever comes later.
    EXPECT_EQ(path_file_name("C:\\tex\\wood.jpg"), "wood.jpg");
    EXPECT_EQ(path_file_name("/tex/a\\wood.jpg"), "wood.jpg");
    EXPECT_EQ(path_file_name("wood.jpg"), "wood.jpg");

    std::string out;
    // A point counts as an extension only in the last component: v1.2 in a folder is not one, and
    // only .txt goes from a.b.txt. The call returns 1 only when it removed something.
    EXPECT_EQ(path_strip_extension("/data/v1.2/readme", out), 0);
    EXPECT_EQ(out, "/data/v1.2/readme");
    EXPECT_EQ(path_strip_extension("/data/v1.2/a.b.txt", out), 1);
    EXPECT_EQ(out, "/data/v1.2/a.b");
    EXPECT_EQ(path_strip_extension("C:\\v1.2\\file", out), 0);

    EXPECT_EQ(path_folder_of("/a/b/c.txt"), "/a/b/");
    // A bare name lies in "./".
    EXPECT_EQ(path_folder_of("c.txt"), "./");
    std::string p = "/a";
    EXPECT_TRUE(path_add_backslash(p));
    EXPECT_EQ(p, "/a/");
    EXPECT_FALSE(path_add_backslash(p));
    p = "C:\\a\\";
    EXPECT_FALSE(path_add_backslash(p));
    p = "C:/Tex/ÄB.PNG";
    // Only ASCII letters are lowered (Ä stays), and every / becomes \.
    path_lower_backslash(p);
    EXPECT_EQ(p, "c:\\tex\\Äb.png");
    EXPECT_TRUE(guid_differs(KnownFolder::Documents, KnownFolder::LocalData));
    EXPECT_FALSE(guid_differs(KnownFolder::Documents, KnownFolder::Documents));
}

// The full path is made from the name alone: absolute against the current
// folder, without ".", ".." or doubled separators, a symbolic link kept as
// named; with no current folder left the path stays relative.
TEST(PathFull, AbsoluteAndNormalisedByName) {
    // Back restores the starting folder at scope exit, so changing the current folder cannot leak
    // into later tests.
    const struct Back {
        fs::path saved = fs::current_path();
        ~Back() { fs::current_path(saved); }
    } back;
    // canonical resolves any links in the sandbox path itself, so the expected absolute paths
    // compare as plain text.
    const std::string here = fs::canonical(kv_test_fresh_dir("path_full")).string();
    fs::create_directories(here + "/real");
    // A canonicalising lookup would turn link/x.kvo into real/x.kvo; the case at the end of the
    // table demands the name as given.
    fs::create_directory_symlink(here + "/real", here + "/link");
    fs::current_path(here);
    const std::string parent = fs::path(here).parent_path().string();
    const struct {
        std::string path, full;
    } cases[] = {
        {"/a/b.kvo", "/a/b.kvo"},
        {"/a/./b/../c.kvo", "/a/c.kvo"},
        {"/a//b///c.kvo", "/a/b/c.kvo"},
        {"/../a.kvo", "/a.kvo"},
        {"/a/b/", "/a/b"},
        {"/a/b/..", "/a"},
        {"/", "/"},
        {"", ""},
        {"x.kvo", here + "/x.kvo"},
        {"./x.kvo", here + "/x.kvo"},
        {"sub/../x.kvo", here + "/x.kvo"},
        {"../x.kvo", parent + "/x.kvo"},
        {".", here},
        {"link/x.kvo", here + "/link/x.kvo"},
    };
    // At the root, /.. stays at the root. A trailing slash is dropped everywhere except on "/"
    // itself, and an empty path stays empty.
    for (const auto& c : cases) EXPECT_EQ(path_full(c.path), c.full) << c.path;

    // The current folder is removed while in use, so no absolute current folder can be found. A
    // relative path is then only normalised and stays relative; an absolute one is normalised as
    // before.
    fs::create_directory(here + "/gone");
    fs::current_path(here + "/gone");
    fs::remove(here + "/gone");
    EXPECT_EQ(path_full("a/../x.kvo"), "x.kvo");
    EXPECT_EQ(path_full("/a/../x.kvo"), "/x.kvo");
}

// Without keep, lines lose leading and trailing spaces, tabs and carriage returns, and blank lines
// are skipped. With keep, the blank lines come back as empty strings, still trimmed. A line over
// 2047 characters comes in pieces of 2047 even though the buffer is larger. The end of the file
// gives -1 and an empty buffer.
TEST_F(Paths, ReadLineTrimsSkipsAndSplitsLongLines) {
    const std::string path = root_ + "/lines.txt";
    const std::string long_line(3000, 'x');
    write_file(path, "   abc  \t\n\n\t\r\ndef\r\n" + long_line + "\nlast");
    struct Expect {
        bool keep;
        std::vector<std::string> lines;
    };
    for (const Expect& e :
         {Expect{false, {"abc", "def", long_line.substr(0, 2047), long_line.substr(2047), "last"}},
          Expect{
              true,
              {"abc", "", "", "def", long_line.substr(0, 2047), long_line.substr(2047), "last"}}}) {
        FILE* f = std::fopen(path.c_str(), "r");
        ASSERT_NE(f, nullptr);
        char out[4096];
        for (const std::string& want : e.lines) {
            ASSERT_EQ(file_read_line(f, out, sizeof out, e.keep), 0);
            EXPECT_EQ(std::string(out), want);
        }
        EXPECT_EQ(file_read_line(f, out, sizeof out, e.keep), -1);
        EXPECT_EQ(out[0], '\0');
        std::fclose(f);
    }
    FILE* f = std::fopen(path.c_str(), "r");
    // A three-byte buffer takes two characters and the terminator.
    char small[3];
    ASSERT_EQ(file_read_line(f, small, sizeof small, false), 0);
    EXPECT_EQ(std::string(small), "ab");
    std::fclose(f);
}

// The old file stays as it is unless the call opens the new one. A yes gives 1, or 2 when no "all"
// button is offered. No gives 7 with "all" offered, or -1 without it, and cancel gives -1. An
// answer outside these buttons is returned as it stands and the file is opened. A non-zero
// previous answer skips the question.
TEST_F(Paths, OverwriteKeepsTheOldFileUntilTheNewOneIsOpen) {
    const std::string path = root_ + "/out.txt";
    struct Case {
        int scripted;  // the answer the question box gives
        bool offer_all;
        int previous;
        int answer;  // what the open answers
        bool opened;
        bool asked;
    };
    const Case cases[] = {
        {IDYES, true, 0, 1, true, true},   {IDNO, true, 0, 7, false, true},
        {42, true, 0, 42, true, true},     {IDCANCEL, true, 0, -1, false, true},
        {IDYES, true, 42, 1, true, false}, {IDYES, false, 0, 2, true, true},
        {IDNO, false, 0, -1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scripted);
        write_file(path, "old contents");
        platform_message_box_set_scripted(true);
        platform_message_box_queue_answer(c.scripted);
        // f starts as a non-null dummy, so a null afterwards shows that the call cleared it.
        FILE* f = reinterpret_cast<FILE*>(1);
        EXPECT_EQ(file_open_for_write_checked(path.c_str(), "w", &f, c.previous, c.offer_all),
                  c.answer);
        EXPECT_EQ(platform_message_box_shown().size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(platform_message_box_shown()[0].text.substr(0, 5), "File ");
        }
        if (c.opened) {
            ASSERT_NE(f, nullptr);
            std::fputs("new", f);
            std::fclose(f);
            EXPECT_EQ(read_all(path), "new");
        } else {
            EXPECT_EQ(f, nullptr);
            EXPECT_EQ(read_all(path), "old contents");
        }
    }
    // A file that did not exist opens without a question.
    platform_message_box_set_scripted(true);
    FILE* f = nullptr;
    // A file that did not exist opens with 0 and no question.
    EXPECT_EQ(file_open_for_write_checked((root_ + "/fresh.txt").c_str(), "wb", &f, 0, true), 0);
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_TRUE(platform_message_box_shown().empty());
    // A folder that does not exist says so.
    EXPECT_EQ(file_open_for_write_checked((root_ + "/none/x.txt").c_str(), "w", &f, 0, true), 0);
    EXPECT_EQ(f, nullptr);
    ASSERT_EQ(platform_message_box_shown().size(), 1u);
    EXPECT_NE(platform_message_box_shown()[0].text.find("doesn't exist"), std::string::npos);
}

TEST_F(Paths, WriteProtectedFileIsNotReplaced) {
    // As the superuser the read-only file could be opened, so the case would prove nothing.
    if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
    const std::string path = root_ + "/ro.txt";
    write_file(path, "keep");
    chmod(path.c_str(), 0444);
    platform_message_box_queue_answer(IDYES);
    FILE* f = nullptr;
    // After the yes the open fails, the call gives 7, the contents stay, and a second message
    // reports the protection.
    EXPECT_EQ(file_open_for_write_checked(path.c_str(), "w", &f, 0, true), 7);
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(read_all(path), "keep");
    ASSERT_EQ(platform_message_box_shown().size(), 2u);
    EXPECT_NE(platform_message_box_shown()[1].text.find("write protected"), std::string::npos);
}

TEST_F(Paths, FileExistsAndCopyFolder) {
    // file_exists accepts only regular files: an empty name, a folder, a FIFO and a device all
    // give false.
    EXPECT_FALSE(file_exists(""));
    EXPECT_FALSE(file_exists(root_));  // a folder is no file
    // Nor a FIFO named like one, which would block a reader until a writer
    // comes; nor a device.
    const std::string fifo = root_ + "/texture.png";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(file_exists(fifo));
    std::string found;
    // A stored name that puts a drive prefix before the FIFO's path is not found either.
    EXPECT_FALSE(path_find_stored("C:" + fifo, found));
    EXPECT_FALSE(file_exists("/dev/null"));
    write_file(root_ + "/src/a.txt", "A");
    write_file(root_ + "/src/b.txt", "B");
    write_file(root_ + "/src/sub/c.txt", "C");
    EXPECT_TRUE(file_exists(root_ + "/src/a.txt"));
    fs::create_directories(root_ + "/dst");
    // Copies the files lying directly in the source and returns their count; with the flag false,
    // subfolders are left out. A missing source gives 0.
    EXPECT_EQ(file_copy_folder(root_ + "/src", root_ + "/dst", false), 2);
    EXPECT_EQ(read_all(root_ + "/dst/b.txt"), "B");
    EXPECT_FALSE(fs::exists(root_ + "/dst/sub"));
    EXPECT_EQ(file_copy_folder(root_ + "/missing", root_ + "/dst", false), 0);
}

}  // namespace KV_FILE_ID

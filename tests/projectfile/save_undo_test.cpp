// Saving projects and the undo snapshots: the ring of snapshot files in the
// work folder with "undo.lst", the three flags of the checkpoint, a work
// folder that cannot take a file, the "saved" prompt by name, a failed
// write, which side files a save leaves behind, links in the work folder,
// and targets a save may not replace.
#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "container_builder.h"
#include "input/prompts.h"
#include "input/snap_aux.h"
#include "model/curves.h"
#include "model/document.h"
#include "platform/message_box.h"
#include "projectfile/load_project.h"
#include "projectfile/project_writer.h"
#include "projectfile/save_project.h"
#include "projectfile/undo.h"
#include "test_env.h"
#include "tests/support/test_document.h"
#include "tools/make_sample/kitchen_model.h"

namespace KV_FILE_ID {
using namespace kvtest;

using Bytes = std::vector<unsigned char>;
using Doc = StartedDocument;  // defaults, settings, reset: two hint lines, one light

bool exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

std::string text_of(const std::string& path) {
    const Bytes b = file_bytes(path);
    return std::string(b.begin(), b.end());
}

void set_work_folder(Document* d, const std::string& folder) {
    std::snprintf(d->settings.Undo_pfad_20, sizeof d->settings.Undo_pfad_20, "%s", folder.c_str());
}

void add_model(Document* d) {
    ASSERT_GT(kitchen::add_board(d, 0, 0, 0, 600, 19, 720, 1), 0);
}

// The names of the files in a folder.
std::vector<std::string> files_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const char* n : {"undo1.kvo", "undo1.per", "undo1.hil", "undo1.kur", "undo.lst"})
        if (exists(folder + n)) names.emplace_back(n);
    return names;
}

class SaveUndo : public ::testing::Test {
protected:
    void SetUp() override {
        platform_message_box_set_scripted(true);
        platform_message_box_clear_shown();
        input_prompt2_clear();
        projfile_modified_flag(0);
        projfile_undo_snapshots_armed(1);
        work_ = kv_test_fresh_dir("save_undo") + "/";
    }
    void TearDown() override {
        projfile_set_write_stream_wrap(nullptr);
        projfile_modified_flag(0);
        projfile_fresh_document_flag(0);
        projfile_undo_snapshots_armed(1);
    }
    // A Document whose snapshots go into the test's work folder; the ring
    // starts at 1 as the program's start-up sets it.
    void prepare(Document* d) {
        set_work_folder(d, work_);
        d->undo_ring.first = 1;
    }
    const std::vector<ShownMessageBox>& shown() const { return platform_message_box_shown(); }

    std::string work_;
};

// ---- the ring ---------------------------------------------------------------------

TEST_F(SaveUndo, RingOfThreeWrapsOverTheOldestSnapshot) {
    Doc doc;
    prepare(doc.d);
    add_model(doc.d);
    doc->settings.Undo_tiefe = 3;
    for (int n : {1, 2, 3, 1, 2}) {
        SCOPED_TRACE(n);
        for (int k = 1; k <= 3; ++k)
            std::remove((work_ + "undo" + std::to_string(k) + ".kvo").c_str());
        EXPECT_EQ(projfile_undo_checkpoint(doc.d, 0), 1);
        const std::string base = work_ + "undo" + std::to_string(n);
        for (int k = 1; k <= 3; ++k)
            EXPECT_EQ(exists(work_ + "undo" + std::to_string(k) + ".kvo"), k == n) << k;
        EXPECT_EQ(std::string(doc->undo_ring.path), base + ".kvo");
        // Two hint lines and no curve: neither ".hil" nor ".kur".
        EXPECT_TRUE(exists(base + ".per"));
        EXPECT_FALSE(exists(base + ".hil"));
        EXPECT_FALSE(exists(base + ".kur"));
    }
    EXPECT_EQ(text_of(work_ + "undo.lst"), "Letztes Undo-File:\nundo2\n1\n2\n3\n3\n3\n");
    EXPECT_TRUE(shown().empty());
    EXPECT_STREQ(input_prompt_text(2), "") << "snapshots are not announced";
    EXPECT_EQ(projfile_modified_flag(-1), 1);

    // The latest snapshot is the project as it stood.
    Doc back;
    ASSERT_EQ(projfile_load_project(back.d, (work_ + "undo2.kvo").c_str(), 0), 0);
    EXPECT_EQ(back->points.count, doc->points.count);
    EXPECT_EQ(back->points.coords[4 + 3], doc->points.coords[4 + 3]);
}

TEST_F(SaveUndo, CheckpointFlags) {
    struct Case {
        const char* what;
        bool content;      // a board in the Document
        bool work_folder;  // the work folder set
        int armed, fresh;  // the flags before
        int result;
        bool written;
        int armed_after, modified_after, fresh_after;
    } cases[] = {
        {"fresh empty Document", false, true, 1, 1, 0, false, 1, 0, 1},
        {"not armed", true, true, 0, 0, 0, false, 1, 1, 0},
        {"empty work folder", true, false, 1, 1, 1, false, 1, 1, 1},
        {"fresh flag but content", true, true, 1, 1, 1, true, 1, 1, 0},
        {"empty but not fresh", false, true, 1, 0, 1, false, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        work_ = kv_test_fresh_dir("save_undo_flags") + "/";
        Doc doc;
        prepare(doc.d);
        if (!c.work_folder) set_work_folder(doc.d, "");
        if (c.content) add_model(doc.d);
        projfile_undo_snapshots_armed(c.armed);
        projfile_fresh_document_flag(c.fresh);
        projfile_modified_flag(0);
        EXPECT_EQ(projfile_undo_checkpoint(doc.d, 0), c.result);
        EXPECT_EQ(exists(work_ + "undo1.kvo"), c.written);
        EXPECT_EQ(projfile_undo_snapshots_armed(-1), c.armed_after);
        EXPECT_EQ(projfile_modified_flag(-1), c.modified_after);
        EXPECT_EQ(projfile_fresh_document_flag(-1), c.fresh_after);
        // An empty Document takes no project file, only its side files.
        if (!c.content && c.result == 1) {
            EXPECT_TRUE(exists(work_ + "undo1.per"));
            EXPECT_TRUE(exists(work_ + "undo.lst"));
        }
    }
}

TEST_F(SaveUndo, WorkFolderThatCannotTakeAFileSwitchesSnapshotsOff) {
    // A path through a regular file fails for every user, root included.
    const std::string plain = work_ + "plain";
    put_file(plain, {'x'});
    Doc doc;
    prepare(doc.d);
    set_work_folder(doc.d, plain + "/");
    add_model(doc.d);
    EXPECT_EQ(projfile_undo_checkpoint(doc.d, 0), 1);
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].text,
              "File \"" + plain + "/undo1.kvo\" for saving project cannot be written");
    EXPECT_EQ(doc->settings.Undo_flag, 0);
    EXPECT_STREQ(doc->undo_ring.path, "");
    EXPECT_EQ(text_of(plain), "x");
    EXPECT_EQ(files_in(work_), std::vector<std::string>{});

    // Off for the rest of the run: the next checkpoint neither writes nor asks.
    EXPECT_EQ(projfile_undo_checkpoint(doc.d, 0), 1);
    EXPECT_EQ(shown().size(), 1u);
}

TEST_F(SaveUndo, FailedWriteKeepsTheOlderSnapshot) {
    Doc doc;
    prepare(doc.d);
    add_model(doc.d);
    const Bytes old = {'o', 'l', 'd'};
    put_file(work_ + "undo1.kvo", old);
    projfile_set_write_stream_wrap([](FILE*) -> FILE* { return nullptr; });
    EXPECT_EQ(projfile_undo_checkpoint(doc.d, 0), 1);
    EXPECT_EQ(file_bytes(work_ + "undo1.kvo"), old) << "only a complete write replaces it";
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].text.rfind(work_ + "undo1.kvo\nError: Project could not be saved - \"", 0),
              0u)
        << shown()[0].text;
    // The failure is reported, not fatal: side files and list follow, and
    // snapshots stay on.
    EXPECT_TRUE(exists(work_ + "undo1.per"));
    EXPECT_TRUE(exists(work_ + "undo.lst"));
    EXPECT_EQ(doc->settings.Undo_flag, 1);
}

// ---- saving with messages --------------------------------------------------------

TEST_F(SaveUndo, SavedPromptDependsOnTheName) {
    const struct {
        const char* name;
        const char* prompt;
    } cases[] = {
        {"undo7", ""},
        {"system1", ""},
        {"mysystem", "Project mysystem saved"},
        {"mysystem.kvo", "Project mysystem saved"},
    };
    Doc doc;
    add_model(doc.d);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        input_prompt2_clear();
        const std::string path = work_ + c.name + ".kvo";
        EXPECT_EQ(projfile_save_with_messages(doc.d, c.name, path.c_str(), 0), 0);
        EXPECT_TRUE(exists(path));
        EXPECT_STREQ(input_prompt_text(2), c.prompt);
    }
    EXPECT_TRUE(shown().empty());
}

TEST_F(SaveUndo, FailedWriteSaysWhyAndAnswersOne) {
    Doc doc;
    add_model(doc.d);
    const std::string path = work_ + "missing/x.kvo";
    EXPECT_EQ(projfile_save_with_messages(doc.d, "x", path.c_str(), 0), 1);
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].text,
              path + "\nError: Project could not be saved - \"No such file or directory\"");
    EXPECT_STREQ(input_prompt_text(2), "");
    EXPECT_FALSE(exists(path));
}

// ---- side files -----------------------------------------------------------------------

TEST_F(SaveUndo, SideFilesAreWrittenOrRemoved) {
    struct Case {
        const char* what;
        void (*prepare)(Document*);
        int side_files;
        bool kvo, per, hil, kur;
    } cases[] = {
        {"two hint lines, no curve", [](Document* d) { add_model(d); }, 1, true, true, false,
         false},
        {"three hint lines",
         [](Document* d) {
             add_model(d);
             snap_aux_line_count(d, 3);
         },
         1, true, true, true, false},
        {"one circle",
         [](Document* d) {
             add_model(d);
             snap_aux_circle_count(d, 1);
         },
         1, true, true, true, false},
        {"one curve",
         [](Document* d) {
             add_model(d);
             const Point3 pt[1] = {{0, 0, 0}}, tg[1] = {{1, 0, 0}};
             ASSERT_EQ(doc_curve_append(d, 1, pt, pt, tg, tg, 0), 1);
         },
         1, true, true, false, true},
        {"empty Document", [](Document*) {}, 1, false, true, false, false},
        {"side files off", [](Document* d) { add_model(d); }, 0, true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        work_ = kv_test_fresh_dir("save_side_files") + "/";
        // Older side files of the name, to be removed when the Document has
        // nothing for them.
        put_file(work_ + "p.hil", {'o', 'l', 'd'});
        put_file(work_ + "p.kur", {'o', 'l', 'd'});
        Doc doc;
        prepare(doc.d);
        c.prepare(doc.d);
        EXPECT_EQ(projfile_save_project(doc.d, "p.kvo", c.side_files), 0);
        EXPECT_EQ(exists(work_ + "p.kvo"), c.kvo);
        EXPECT_EQ(exists(work_ + "p.per"), c.per);
        EXPECT_EQ(exists(work_ + "p.hil"), c.hil);
        EXPECT_EQ(exists(work_ + "p.kur"), c.kur);
        if (c.side_files && c.kur) {
            const Bytes kur = file_bytes(work_ + "p.kur");
            ASSERT_GE(kur.size(), 6u);
            EXPECT_EQ(std::memcmp(kur.data(), "KUneu", 6), 0);
        }
        // The snapshot's name puts no prompt; "p" is no snapshot and does.
        EXPECT_STREQ(input_prompt_text(2), c.kvo ? "Project p saved" : "");
        input_prompt2_clear();
    }
    EXPECT_TRUE(shown().empty());
}

// Links in the work folder named like the side files and the list are
// replaced by the files; what they pointed to stays as it was.
TEST_F(SaveUndo, LinksInTheWorkFolderAreReplacedNotFollowed) {
    const std::string outside = kv_test_fresh_dir("save_undo_outside") + "/";
    const Bytes victim = {'k', 'e', 'e', 'p'};
    const char* names[] = {"undo1.per", "undo1.hil", "undo1.kur", "undo.lst"};
    for (const char* n : names) {
        put_file(outside + n, victim);
        ASSERT_EQ(symlink((outside + n).c_str(), (work_ + n).c_str()), 0) << n;
    }
    Doc doc;
    prepare(doc.d);
    add_model(doc.d);
    snap_aux_line_count(doc.d, 3);
    const Point3 pt[1] = {{0, 0, 0}}, tg[1] = {{1, 0, 0}};
    ASSERT_EQ(doc_curve_append(doc.d, 1, pt, pt, tg, tg, 0), 1);
    EXPECT_EQ(projfile_undo_checkpoint(doc.d, 0), 1);
    for (const char* n : names) {
        SCOPED_TRACE(n);
        EXPECT_EQ(file_bytes(outside + n), victim);
        struct stat st;
        ASSERT_EQ(lstat((work_ + n).c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_GT(st.st_size, 4);
    }
    EXPECT_EQ(text_of(work_ + "undo.lst").rfind("Letztes Undo-File:\nundo1\n", 0), 0u);
    EXPECT_TRUE(shown().empty());
}

// ---- targets a save may not replace ----------------------------------------------------

// The superuser may write any file: the protected file is tried with the
// file-system identity of an ordinary user.
struct OrdinaryUser {
    bool switched = false;
    OrdinaryUser() {
        if (geteuid() == 0) {
            setfsuid(65534);
            switched = true;
        }
    }
    ~OrdinaryUser() {
        if (switched) setfsuid(0);
    }
};

TEST_F(SaveUndo, TargetsThatMayNotBeReplacedAreRefusedAndKept) {
    Doc doc;
    add_model(doc.d);
    // A folder that takes new files from anyone (on a path anyone may walk):
    // only the target itself refuses.
    char folder_template[] = "/tmp/kv_save_target_XXXXXX";
    ASSERT_NE(mkdtemp(folder_template), nullptr);
    work_ = std::string(folder_template) + "/";
    ASSERT_EQ(chmod(work_.c_str(), 0777), 0);
    struct RemoveFolder {
        std::string path;
        ~RemoveFolder() { std::filesystem::remove_all(path); }
    } remove_folder{work_};
    const std::string file = work_ + "protected.kvo", fifo = work_ + "pipe.kvo",
                      folder = work_ + "folder.kvo", device = work_ + "null.kvo",
                      link = work_ + "link.kvo";
    const Bytes old = {'o', 'l', 'd'};
    put_file(file, old);
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
    ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
    ASSERT_EQ(symlink(fifo.c_str(), link.c_str()), 0);
    const std::string loop = work_ + "loop.kvo";
    ASSERT_EQ(symlink(loop.c_str(), loop.c_str()), 0);
    // A device node of its own (the null device's numbers), where the
    // system lets the test make one.
    const bool have_device = mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    const std::string protected_text = "could not be saved: the file is write-protected.";
    const std::string irregular_text = "could not be saved: the path is not a regular file.";
    struct Case {
        std::string path;
        std::string reason;
        mode_t kind;
    };
    std::vector<Case> cases = {
        {file, protected_text, S_IFREG},
        {fifo, irregular_text, S_IFIFO},
        {folder, irregular_text, S_IFDIR},
        {link, irregular_text, S_IFLNK},
        {loop, "could not be saved: the path is a symbolic link that leads in a circle.", S_IFLNK},
    };
    if (have_device) cases.push_back({device, irregular_text, S_IFCHR});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        platform_message_box_clear_shown();
        int rc = 0;
        {
            const OrdinaryUser user;
            rc = projfile_save_with_messages(doc.d, "x", c.path.c_str(), 0);
        }
        EXPECT_EQ(rc, 1);
        ASSERT_EQ(shown().size(), 1u);
        EXPECT_NE(shown()[0].text.find("\"" + c.path + "\""), std::string::npos) << shown()[0].text;
        EXPECT_NE(shown()[0].text.find(c.reason), std::string::npos) << shown()[0].text;
        struct stat st;
        ASSERT_EQ(lstat(c.path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, c.kind);
        // The writer itself refuses as well.
        {
            const OrdinaryUser user;
            EXPECT_EQ(projfile_write_project_body(doc.d, c.path.c_str()), -1);
        }
    }
    EXPECT_EQ(file_bytes(file), old);
    EXPECT_EQ(files_in(work_), std::vector<std::string>{});
    if (!have_device) GTEST_LOG_(INFO) << "no device node: mknod is not allowed here";
    // A file the user may write is replaced.
    ASSERT_EQ(chmod(file.c_str(), 0644), 0);
    platform_message_box_clear_shown();
    EXPECT_EQ(projfile_save_with_messages(doc.d, "x", file.c_str(), 0), 0);
    EXPECT_GT(file_bytes(file).size(), 1000u);
}

TEST_F(SaveUndo, EmptyWorkFolderSavesNothing) {
    Doc doc;
    add_model(doc.d);
    set_work_folder(doc.d, "");
    EXPECT_EQ(projfile_save_project(doc.d, "p", 1), 0);
    EXPECT_FALSE(exists("p.kvo"));
    EXPECT_FALSE(exists("p.per"));
    EXPECT_TRUE(shown().empty());
}

}  // namespace KV_FILE_ID

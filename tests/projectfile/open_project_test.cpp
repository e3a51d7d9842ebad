// The open procedure: the unsaved-changes question and its answers, the
// project lock with the read-only question, projects of plot sheets only,
// background images and coordinate systems through a write and a load, and
// the settings that drop loaded tables.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/app_settings.h"
#include "app/command_exec.h"
#include "container_builder.h"
#include "foundation/clock.h"
#include "model/document.h"
#include "model/geometry_tables.h"
#include "model/scales_images.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "plot/plot_sheets.h"
#include "projectfile/load_project.h"
#include "projectfile/open_project.h"
#include "projectfile/project_reader.h"
#include "projectfile/project_writer.h"
#include "projectfile/section_container.h"
#include "projectfile/undo.h"
#include "test_env.h"
#include "tools/make_sample/kitchen_model.h"
#include "tests/support/rich_project.h"
#include "tests/support/test_document.h"

namespace KV_FILE_ID {
using namespace kvtest;

using Bytes = std::vector<unsigned char>;

using Doc = StartedDocument;

// Settings with the project lock switched on.
class LockOnProfile : public Ui2Profile {
public:
    int get_int(std::string_view section, std::string_view key, int def) override {
        return key == "KVO_sperren" ? 1 : Ui2Profile::get_int(section, key, def);
    }
    double get_double(std::string_view section, std::string_view key, double def,
                      int flag) override {
        return key == "KVO_sperren" ? 1.0 : Ui2Profile::get_double(section, key, def, flag);
    }
};

void patch_int(const std::string& path, int tag, int64_t index, int32_t value) {
    Bytes b = file_bytes(path);
    auto r = std::make_unique<ProjfileReader>();
    projfile_reader_init(r.get());
    FILE* f = fixture_open(b);
    ASSERT_EQ(projfile_read_header(f, r.get()), 0);
    std::fclose(f);
    ASSERT_GT(r->slots[tag].offset, 0) << "section " << tag;
    std::memcpy(&b[static_cast<size_t>(r->slots[tag].offset + 20 + 4 * index)], &value, 4);
    put_file(path, b);
}

// A write lock held through an open file description of the test's own.
struct ForeignLock {
    int fd = -1;
    explicit ForeignLock(const std::string& path) {
        fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        struct flock l {};
        l.l_type = F_WRLCK;
        l.l_whence = SEEK_SET;
        if (fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &l) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ~ForeignLock() {
        if (fd >= 0) ::close(fd);
    }
    ForeignLock(const ForeignLock&) = delete;
    ForeignLock& operator=(const ForeignLock&) = delete;
    bool held() const { return fd >= 0; }
};

class OpenProject : public ::testing::Test {
protected:
    void SetUp() override {
        doc_geometry_cleanup();
        doc_document_cleanup();
        platform_message_box_set_scripted(true);
        platform_file_dialog_set_scripted(true);
        projfile_modified_flag(0);
        dir_ = kv_test_fresh_dir("open_project");
    }
    void TearDown() override {
        Sperre_KVO(0, "");
        ui2_set_current_profile(nullptr);
        projfile_modified_flag(0);
    }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    std::string board_project(const std::string& name, double x = 0) {
        Doc source;
        kitchen::add_board(source.d, x, 0, 0, 10, 20, 30, 1);
        const std::string p = path(name);
        EXPECT_EQ(projfile_write_project_body(source.d, p.c_str()), 0);
        return p;
    }

    // `p` opened into a fresh Document (the setting `drop`, the read ahead
    // `ahead`), written again. The ids a run hands out and its command
    // history go into the file: each open starts from the same.
    Bytes opened_and_written(const std::string& p, int drop, ProjfileReadAhead* ahead) {
        doc_geometry_cleanup();
        doc_document_cleanup();
        ui2_command_history_reset();
        Doc doc;
        doc->settings.Masse_defekt = drop;
        EXPECT_EQ(projfile_open_project(doc.d, p.c_str(), 0, ahead), 0);
        EXPECT_EQ(doc->file_path, p);
        const std::string out = path("written.kvo");
        EXPECT_EQ(projfile_write_project_body(doc.d, out.c_str()), 0);
        return file_bytes(out);
    }

    static void make_modified(Document* d) {
        kitchen::add_board(d, 900, 900, 900, 5, 5, 5, 3);
        doc_set_file_name(d, "/old/place.kvo", nullptr);
        projfile_modified_flag(1);
    }

    static void lock_on(Document* d) {
        static LockOnProfile profile;
        ui2_set_current_profile(&profile);
        ui2_read_settings(nullptr, d);
        ASSERT_EQ(ui2_kvo_lock_switch(), 1);
    }

    std::string dir_;
};

// ---- the unsaved-changes question ---------------------------------------------

TEST_F(OpenProject, UnsavedChangesQuestion) {
    struct Case {
        const char* name;
        int answer;             // to the question
        const char* save_path;  // the save dialog's answer; null: none shown
        bool opened;
    } cases[] = {
        {"Cancel changes nothing", IDCANCEL, nullptr, false},
        {"Yes with the save dialog cancelled counts as Cancel", IDYES, "", false},
        {"Yes with a failed save counts as Cancel", IDYES, "/no/such/folder/x.kvo", false},
        {"No opens the new project", IDNO, nullptr, true},
        {"Yes with a save opens the new project", IDYES, "saved.kvo", true},
    };
    const std::string next = board_project("next.kvo", 50);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform_message_box_set_scripted(true);
        platform_file_dialog_set_scripted(true);
        Doc doc;
        make_modified(doc.d);
        platform_message_box_queue_answer(c.answer);
        if (c.save_path) {
            const std::string p =
                c.save_path[0] && c.save_path[0] != '/' ? path(c.save_path) : c.save_path;
            platform_file_dialog_queue_answer(p);
        }
        projfile_open_project_command(doc.d, next.c_str(), 0);
        ASSERT_GE(platform_message_box_shown().size(), 1u);
        EXPECT_NE(platform_message_box_shown()[0].text.find("place.kvo"), std::string::npos);
        if (c.opened) {
            EXPECT_EQ(doc->file_name, "next.kvo");
            EXPECT_EQ(doc->points.coords[4], 50.0);
            EXPECT_EQ(projfile_modified_flag(-1), 0);
        } else {
            EXPECT_EQ(doc->file_path, "/old/place.kvo");
            EXPECT_EQ(doc->points.coords[4], 900.0);
            EXPECT_EQ(projfile_modified_flag(-1), 1);
        }
        if (c.save_path && c.save_path[0] && c.save_path[0] != '/') {
            Doc back;
            EXPECT_EQ(projfile_load_project(back.d, path(c.save_path).c_str(), 0), 0);
            EXPECT_EQ(back->points.coords[4], 900.0);
        }
    }
}

// ---- the lock --------------------------------------------------------------------

TEST_F(OpenProject, OpeningASecondProjectReleasesTheFirstLock) {
    Doc doc;
    lock_on(doc.d);
    const std::string a = board_project("a.kvo"), b = board_project("b.kvo", 5);
    ASSERT_EQ(projfile_open_project(doc.d, a.c_str(), 0), 0);
    EXPECT_EQ(projfile_lock_held(), 1);
    EXPECT_FALSE(ForeignLock(a).held());
    ASSERT_EQ(projfile_open_project(doc.d, b.c_str(), 0), 0);
    EXPECT_TRUE(ForeignLock(a).held());
    EXPECT_FALSE(ForeignLock(b).held());
    EXPECT_TRUE(platform_message_box_shown().empty());
}

TEST_F(OpenProject, FileLockedElsewhereAsksToOpenReadOnly) {
    const std::string a = board_project("a.kvo"), locked = board_project("locked.kvo", 7);
    {
        Doc doc;
        lock_on(doc.d);
        ASSERT_EQ(projfile_open_project(doc.d, a.c_str(), 0), 0);
        ForeignLock other(locked);
        ASSERT_TRUE(other.held());
        platform_message_box_queue_answer(IDNO);
        EXPECT_EQ(projfile_open_project(doc.d, locked.c_str(), 0), -1);
        ASSERT_EQ(platform_message_box_shown().size(), 1u);
        EXPECT_NE(platform_message_box_shown()[0].text.find(locked), std::string::npos);
        EXPECT_EQ(doc->file_name, "a.kvo");
        EXPECT_EQ(doc->points.coords[4], 0.0);
        // The project that stays open keeps its lock.
        EXPECT_EQ(projfile_lock_held(), 1);
        EXPECT_FALSE(ForeignLock(a).held());

        platform_message_box_queue_answer(IDYES);
        EXPECT_EQ(projfile_open_project(doc.d, locked.c_str(), 0), 0);
        EXPECT_EQ(doc->file_name, "locked.kvo");
        EXPECT_EQ(doc->points.coords[4], 7.0);
        EXPECT_EQ(projfile_lock_held(), 0);
    }
    {
        // With locking off the same file opens without a question.
        Sperre_KVO(0, "");
        ui2_set_current_profile(nullptr);
        Doc doc;
        ASSERT_EQ(ui2_kvo_lock_switch(), 0);
        ForeignLock other(locked);
        ASSERT_TRUE(other.held());
        platform_message_box_clear_shown();
        EXPECT_EQ(projfile_open_project(doc.d, locked.c_str(), 0), 0);
        EXPECT_TRUE(platform_message_box_shown().empty());
    }
}

// A file that cannot be opened leaves the open project with its lock; a
// missing file is not taken for one in use by another program.
TEST_F(OpenProject, AFailedOpenKeepsTheOpenProjectsLock) {
    Doc doc;
    lock_on(doc.d);
    const std::string a = board_project("a.kvo"), bad = path("bad.kvo");
    ASSERT_EQ(projfile_open_project(doc.d, a.c_str(), 0), 0);
    put_file(bad, Bytes{'K', 'A', 'V', 'R', 'O'});
    for (const std::string& p : {bad, path("missing.kvo")}) {
        SCOPED_TRACE(p);
        platform_message_box_clear_shown();
        EXPECT_EQ(projfile_open_project(doc.d, p.c_str(), 0), -1);
        ASSERT_EQ(platform_message_box_shown().size(), 1u);
        EXPECT_EQ(platform_message_box_shown()[0].flags & MB_TYPEMASK, MB_OK);
        EXPECT_EQ(doc->file_path, a);
        EXPECT_EQ(projfile_lock_held(), 1);
        EXPECT_FALSE(ForeignLock(a).held());
        EXPECT_TRUE(ForeignLock(bad).held());
    }
    // A pipe or a device is not opened for the lock: no question whether to
    // open it read-only, the open names what it is.
    const std::string pipe = path("pipe.kvo");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    for (const std::string& p : {pipe, std::string("/dev/null")}) {
        SCOPED_TRACE(p);
        platform_message_box_clear_shown();
        EXPECT_EQ(projfile_open_project(doc.d, p.c_str(), 0), -1);
        ASSERT_EQ(platform_message_box_shown().size(), 1u);
        EXPECT_EQ(platform_message_box_shown()[0].flags & MB_TYPEMASK, MB_OK);
        EXPECT_NE(platform_message_box_shown()[0].text.find("is not a regular file but"),
                  std::string::npos)
            << platform_message_box_shown()[0].text;
        EXPECT_EQ(doc->file_path, a);
        EXPECT_EQ(projfile_lock_held(), 1);
        EXPECT_FALSE(ForeignLock(a).held());
    }
}

TEST_F(OpenProject, MissingOrReadOnlyFileCannotBeLocked) {
    Doc doc;
    lock_on(doc.d);
    EXPECT_EQ(Sperre_KVO(1, path("missing.kvo").c_str()), -1);
    const std::string p = board_project("ro.kvo");
    ::chmod(p.c_str(), 0444);
    if (::access(p.c_str(), W_OK) != 0) {
        EXPECT_EQ(Sperre_KVO(1, p.c_str()), -1);
    }
    EXPECT_EQ(projfile_lock_held(), 0);
    ::chmod(p.c_str(), 0644);
}

// ---- plot sheets, images, coordinate systems ---------------------------------------

TEST_F(OpenProject, ProjectOfPlotSheetsOnlyShowsThePlotView) {
    Doc source;
    for (int i = 0; i < 3; ++i) ASSERT_EQ(plot_create_sheet(source.d, "", 0), 1);
    const std::string p = path("sheets.kvo");
    ASSERT_EQ(projfile_write_project_body(source.d, p.c_str()), 0);
    Doc doc;
    EXPECT_EQ(projfile_open_given_command(doc.d, p.c_str()), 1);
    // The loaded sheets are the Document's own records, freed once with it.
    EXPECT_EQ(plot_sheet_count(doc.d, -1), 3);
    EXPECT_EQ(plot_highest_sheet_id(*doc), 3);
    for (int row = 1; row <= 3; ++row) EXPECT_EQ(plot_sheet_index_by_id(*doc, row), row);
    // A project with a model does not.
    const std::string board = board_project("board.kvo");
    EXPECT_EQ(projfile_open_given_command(doc.d, board.c_str()), 0);
}

TEST_F(OpenProject, BrokenDrawingSettingDropsThePlotSheets) {
    Doc source;
    kitchen::add_board(source.d, 0, 0, 0, 1, 1, 1, 1);
    ASSERT_EQ(plot_create_sheet(source.d, "", 0), 1);
    const std::string p = path("sheets.kvo");
    ASSERT_EQ(projfile_write_project_body(source.d, p.c_str()), 0);
    Doc doc;
    doc->settings.Zeichnung_defekt = 1;
    ASSERT_EQ(projfile_open_project(doc.d, p.c_str(), 0), 0);
    EXPECT_EQ(doc->plot_sheet_count, 0);
    EXPECT_EQ(doc->parts.count, 1);
}

TEST_F(OpenProject, ImagesAndCoordinateSystemsSurviveAWriteAndALoad) {
    Doc source;
    kitchen::add_board(source.d, 0, 0, 0, 1, 1, 1, 1);
    ImageTable& t = source->images;
    t.images = static_cast<ImageRecord*>(std::calloc(2, sizeof(ImageRecord)));
    ASSERT_NE(t.images, nullptr);
    t.count = 2;
    t.current = 1;
    t.value_a = 3;
    t.value_b = 4;
    t.shown = 1;
    for (int i = 0; i < 2; ++i) {
        std::snprintf(t.images[i].path, sizeof t.images[i].path, "C:\\Bilder\\wall%d.jpg", i);
        for (int k = 0; k < 14; ++k) t.images[i].placement[k] = 10.0 * i + k;
        t.images[i].value = 7 + i;
    }
    UcsState& u = source->ucs;
    u.stored_count = 2;
    ASSERT_EQ(doc_alloc_ucs_records(source.d), 0);
    u.list_flag = 5;
    for (int k = 0; k < 3; ++k) u.origin[k] = k + 1.5;
    for (int i = 1; i <= 2; ++i) {
        u.list[i].value = 20 + i;
        for (int k = 0; k < 9; ++k) {
            u.list[i].rotation[k] = i + 0.1 * k;
            u.list[i].inverse[k] = -i - 0.1 * k;
        }
        u.list[i].origin[2] = 100.0 * i;
    }
    const std::string p = path("images.kvo");
    ASSERT_EQ(projfile_write_project_body(source.d, p.c_str()), 0);

    Doc doc;
    ASSERT_EQ(projfile_open_project(doc.d, p.c_str(), 0), 0);
    ASSERT_EQ(doc->images.count, 2);
    EXPECT_EQ(doc->images.current, 1);
    EXPECT_EQ(doc->images.value_a, 3);
    EXPECT_EQ(doc->images.value_b, 4);
    EXPECT_EQ(doc->images.shown, 1);
    for (int i = 0; i < 2; ++i) {
        EXPECT_STREQ(doc->images.images[i].path, t.images[i].path);
        EXPECT_EQ(std::memcmp(doc->images.images[i].placement, t.images[i].placement,
                              sizeof t.images[i].placement),
                  0);
        EXPECT_EQ(doc->images.images[i].value, 7 + i);
    }
    ASSERT_EQ(doc->ucs.stored_count, 2);
    EXPECT_EQ(doc->ucs.list_flag, 5);
    EXPECT_EQ(doc->ucs.origin[2], 3.5);
    for (int i = 1; i <= 2; ++i) {
        EXPECT_EQ(doc->ucs.list[i].value, 20 + i);
        EXPECT_EQ(
            std::memcmp(doc->ucs.list[i].rotation, u.list[i].rotation, sizeof u.list[i].rotation),
            0);
        EXPECT_EQ(
            std::memcmp(doc->ucs.list[i].inverse, u.list[i].inverse, sizeof u.list[i].inverse), 0);
        EXPECT_EQ(doc->ucs.list[i].origin[2], 100.0 * i);
    }

    // An image table of another format version loads no images.
    patch_int(p, 260, 0, 2);
    Doc other;
    ASSERT_EQ(projfile_open_project(other.d, p.c_str(), 0), 0);
    EXPECT_EQ(other->images.count, 0);
    EXPECT_EQ(other->parts.count, 1);

    // An image count the sections cannot hold refuses the file.
    patch_int(p, 260, 0, 1);
    patch_int(p, 260, 1, 1000000);
    Doc big;
    platform_message_box_clear_shown();
    ASSERT_EQ(projfile_open_project(big.d, p.c_str(), 0), -1);
    EXPECT_EQ(big->images.count, 0);
    ASSERT_EQ(platform_message_box_shown().size(), 1u);
    EXPECT_NE(platform_message_box_shown()[0].text.find("damaged (section BG_DATA_INT)"),
              std::string::npos)
        << platform_message_box_shown()[0].text;
}

// ---- a project read ahead ---------------------------------------------------------

// A project whose model was read ahead on a thread of its own opens as the
// same Document as one that the open reads itself, with its dimensions and
// texts dropped or kept as the setting says. A read ahead of another file is
// left aside: the open reads its own file.
TEST_F(OpenProject, AProjectReadAheadOpensAsTheSameDocument) {
    // Written files carry the date: the same clock for every write.
    clock_set_fixed(1767268800);
    Doc source;
    ASSERT_TRUE(rich::build(source.d));
    const std::string rich_path = path("rich.kvo");
    ASSERT_EQ(projfile_write_project_body(source.d, rich_path.c_str()), 0);
    const std::string other = board_project("other.kvo", 500);
    // The rich project opened into a fresh Document with the setting
    // `drop`, written again.
    const auto opened = [&](int drop, const char* ahead_path) {
        std::unique_ptr<ProjfileReadAhead> ahead;
        if (ahead_path) ahead = std::make_unique<ProjfileReadAhead>(ahead_path);
        return opened_and_written(rich_path, drop, ahead.get());
    };
    Bytes plain[2];
    for (int drop : {0, 1}) {
        SCOPED_TRACE(drop ? "annotations dropped" : "annotations kept");
        plain[drop] = opened(drop, nullptr);
        EXPECT_TRUE(opened(drop, nullptr) == plain[drop]);
        EXPECT_TRUE(opened(drop, rich_path.c_str()) == plain[drop]);
        EXPECT_TRUE(opened(drop, other.c_str()) == plain[drop]);
    }
    EXPECT_FALSE(plain[0] == plain[1]) << "the setting changed nothing: the case shows nothing";
    clock_use_system();
}

// The read ahead runs well before the open takes the project's lock: a file
// that the path names differently by then (saved by another program through
// a rename, written into, or made after the thread could not find it) opens
// as that file, the same Document as a plain open of it gives.
TEST_F(OpenProject, AProjectChangedAfterItsReadAheadOpensAsTheNewFile) {
    clock_set_fixed(1767268800);
    Doc rich_doc;
    ASSERT_TRUE(rich::build(rich_doc.d));
    const std::string rich_path = path("rich.kvo");
    ASSERT_EQ(projfile_write_project_body(rich_doc.d, rich_path.c_str()), 0);
    const Bytes rich_bytes = file_bytes(rich_path);
    const std::string board_path = board_project("board.kvo", 500);
    const Bytes board_bytes = file_bytes(board_path);
    ASSERT_NE(rich_bytes.size(), board_bytes.size());

    const auto write_in_place = [](const std::string& p, const Bytes& bytes) {
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(out.good());
    };

    struct Case {
        const char* what;
        const Bytes* before;  // null: no file at the read ahead
        const Bytes* after;
        bool renamed;  // else written into the same file
    };
    const Case cases[] = {
        {"a rich project saved over by rename with a board", &rich_bytes, &board_bytes, true},
        {"a board saved over by rename with a rich project", &board_bytes, &rich_bytes, true},
        {"a rich project written over in place with a board", &rich_bytes, &board_bytes, false},
        {"a board written over in place with a rich project", &board_bytes, &rich_bytes, false},
        {"a missing file made after the read ahead", nullptr, &rich_bytes, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string p = path("project.kvo");
        std::remove(p.c_str());
        if (c.before) write_in_place(p, *c.before);
        ProjfileReadAhead ahead(p.c_str());
        ahead.wait();
        if (c.renamed) {
            const std::string saved = path("saved.tmp");
            write_in_place(saved, *c.after);
            ASSERT_EQ(std::rename(saved.c_str(), p.c_str()), 0);
        } else {
            write_in_place(p, *c.after);
        }
        const Bytes expected = opened_and_written(p, 0, nullptr);
        EXPECT_TRUE(opened_and_written(p, 0, &ahead) == expected);
    }
    clock_use_system();
}

}  // namespace KV_FILE_ID

// Files that cannot be opened: each open says in a message box which file
// and why, and the project that was open stays open, byte for byte the same
// when it is written again. The damaged files are copies of a written
// kitchen: cut at several lengths, a directory offset beyond the end, counts
// raised, lowered or set to 2^31 - 1; besides them a PNG, an empty file, a
// missing path, a folder and a file that may not be read. A project with
// every kind of table loses, one at a time, each section that something
// else in the file announces.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "container_builder.h"
#include "foundation/clock.h"
#include "model/document.h"
#include "partslist/list_defs.h"
#include "plot/plot_sheets.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "projectfile/load_project.h"
#include "projectfile/open_project.h"
#include "projectfile/project_writer.h"
#include "projectfile/section_catalogue.h"
#include "projectfile/section_container.h"
#include "projectfile/undo.h"
#include "section_probe.h"
#include "test_env.h"
#include "tests/support/rich_project.h"
#include "tests/support/test_document.h"
#include "tools/make_sample/kitchen_model.h"

namespace KV_FILE_ID {
using namespace kvtest;

using Bytes = std::vector<unsigned char>;
using Doc = StartedDocument;

// The directory entry of a section in a file of our writer (30-byte entries
// from byte 13, in declaration order); -1 when there is none.
int64_t directory_entry(const Bytes& b, int tag) {
    ProbeReader r;
    FILE* f = fixture_open(b);
    EXPECT_EQ(projfile_read_header(f, r.get()), 0);
    std::fclose(f);
    const char* name = r->slots[tag].name;
    for (size_t e = 13; e + 30 <= b.size() && e < static_cast<size_t>(r->slots[1].offset); e += 30)
        if (std::strncmp(reinterpret_cast<const char*>(&b[e]), name, 20) == 0)
            return static_cast<int64_t>(e);
    return -1;
}

// Where the data block of a section ends (the next block).
int64_t block_end(const Bytes& b, int tag) {
    ProbeReader r;
    FILE* f = fixture_open(b);
    EXPECT_EQ(projfile_read_header(f, r.get()), 0);
    std::fclose(f);
    return r->slots[tag].block_end;
}

int32_t info_word(const Bytes& b, int k) {
    return section_run<int32_t>(b, kTagInfo, PROJFILE_INT32, 19)[static_cast<size_t>(k)];
}

class FailedOpen : public ::testing::Test {
protected:
    void SetUp() override {
        doc_geometry_cleanup();
        doc_document_cleanup();
        platform_message_box_set_scripted(true);
        platform_file_dialog_set_scripted(true);
        projfile_modified_flag(0);
        // Written files carry the date: the same clock for every write.
        clock_set_fixed(1767268800);
        dir_ = kv_test_fresh_dir("failed_open");
    }
    void TearDown() override {
        clock_use_system();
        Sperre_KVO(0, "");
        projfile_modified_flag(0);
    }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    Bytes written(Document* d, const std::string& name) {
        const std::string p = path(name);
        EXPECT_EQ(projfile_write_project_body(d, p.c_str()), 0);
        return file_bytes(p);
    }

    // A project of two boards, opened through the open procedure: the
    // project a failed open must leave alone.
    void open_project(Document* doc) {
        Doc source;
        ASSERT_GT(kitchen::add_board(source.d, 0, 0, 0, 600, 19, 720, 2), 0);
        ASSERT_GT(kitchen::add_board(source.d, 700, 0, 0, 450, 19, 720, 14), 0);
        written(source.d, "open.kvo");
        ASSERT_EQ(projfile_open_project(doc, path("open.kvo").c_str(), 0), 0);
        before_ = written(doc, "before.kvo");
    }

    // The failed open left the project as it was and said why, once; so
    // does an open that takes the file's read ahead on another thread, with
    // the same words and the same fault.
    void expect_refused(Document* doc, const std::string& file, const std::string& reason) {
        std::string said[2];
        ProjfileLoadError fault[2];
        for (int ahead = 0; ahead < 2; ++ahead) {
            SCOPED_TRACE(ahead ? "read ahead" : "read by the open");
            std::unique_ptr<ProjfileReadAhead> read;
            if (ahead) read = std::make_unique<ProjfileReadAhead>(file.c_str());
            platform_message_box_clear_shown();
            EXPECT_EQ(projfile_open_project(doc, file.c_str(), 0, read.get()), -1);
            ASSERT_EQ(platform_message_box_shown().size(), 1u);
            said[ahead] = platform_message_box_shown()[0].text;
            fault[ahead] = projfile_last_load_error();
            const std::string& text = said[ahead];
            EXPECT_NE(text.find("\"" + file + "\""), std::string::npos) << text;
            EXPECT_NE(text.find(reason), std::string::npos) << text;
            EXPECT_EQ(doc->file_name, "open.kvo");
            EXPECT_EQ(doc->file_path, path("open.kvo"));
            EXPECT_EQ(projfile_modified_flag(-1), 0);
            EXPECT_EQ(doc->parts.count, 2);
            EXPECT_TRUE(written(doc, "after.kvo") == before_) << "the open project changed";
        }
        EXPECT_EQ(said[0], said[1]);
        EXPECT_EQ(fault[0].fault, fault[1].fault);
        EXPECT_EQ(fault[0].tag, fault[1].tag);
        EXPECT_EQ(fault[0].section, fault[1].section);
        EXPECT_EQ(fault[0].offset, fault[1].offset);
        EXPECT_EQ(fault[0].sys_error, fault[1].sys_error);
    }

    std::string dir_;
    Bytes before_;
};

TEST_F(FailedOpen, DamagedFilesSayWhyAndLeaveTheOpenProject) {
    Doc kitchen_doc;
    ASSERT_TRUE(kitchen::build_kitchen(kitchen_doc.d));
    const Bytes good = written(kitchen_doc.d, "kitchen.kvo");
    const int32_t P = info_word(good, 1), E = info_word(good, 2), FI = info_word(good, 4);
    ASSERT_GT(FI, 2);

    auto cut = [&](int64_t n) { return Bytes(good.begin(), good.begin() + n); };
    auto with_info = [&](int k, int32_t v) {
        Bytes b = good;
        patch_section_int(b, kTagInfo, k, v);
        return b;
    };
    // The end of the geometry: the furthest block end of its sections.
    int64_t geometry_end = 0;
    for (int tag : {kTagKanten1, kTagFlaechen, kTagPunkte, kTagMakros})
        geometry_end = std::max(geometry_end, block_end(good, tag));
    ASSERT_LT(geometry_end, static_cast<int64_t>(good.size()));
    Bytes far_directory = good;
    const int64_t entry = directory_entry(good, kTagLayname);
    ASSERT_GT(entry, 0);
    const int32_t far = static_cast<int32_t>(good.size()) + 1000;
    std::memcpy(&far_directory[static_cast<size_t>(entry + 26)], &far, 4);
    const Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D',
                       'R',  0,   0,   0,   1,    0,    0,    0,    1, 8, 6, 0,  0,   0};

    const std::string damaged = "the file is damaged";
    const struct {
        const char* id;
        Bytes bytes;
        std::string reason;
    } cases[] = {
        {"cut inside the directory", cut(13 + 30 * 10 + 7), damaged + "."},
        {"cut inside the geometry", cut(section_offset(good, kTagFlaechen) + 20 + 40),
         damaged + " (section "},
        {"cut after the geometry", cut(geometry_end), damaged + " (section "},
        {"a directory offset beyond the end", far_directory, damaged + " (section LAYNAME)"},
        {"point count raised by 1", with_info(1, P + 1), damaged + " (section PUNKTE)"},
        {"point count raised by 1000", with_info(1, P + 1000), damaged + " (section PUNKTE)"},
        {"face-index count lowered by 1", with_info(4, FI - 1), damaged + " (section FLAECHEN)"},
        {"face-index count lowered by 2", with_info(4, FI - 2), damaged + " (section FLAECHEN)"},
        {"edge count 2^31 - 1", with_info(2, 0x7fffffff), damaged + " (section KANTEN1)"},
        {"edge count lowered by 1", with_info(2, E - 1), damaged + " (section KANTEN1)"},
        {"a PNG", png, "the file is not a KAVRO project file"},
        {"an empty file", Bytes{}, "the file is not a KAVRO project file"},
    };
    Doc doc;
    open_project(doc.d);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const std::string file = path("damaged.kvo");
        put_file(file, c.bytes);
        expect_refused(doc.d, file, c.reason);
        EXPECT_EQ(projfile_last_load_error().document_reset, false);
    }
    // The good file still opens over it.
    EXPECT_EQ(projfile_open_project(doc.d, path("kitchen.kvo").c_str(), 0), 0);
    EXPECT_EQ(doc->file_name, "kitchen.kvo");
    EXPECT_EQ(doc->parts.count, kitchen_doc->parts.count);
}

// Each section that a count, a companion or a format marker of the file
// announces, gone from the directory (a byte of its name changed) or given
// another element type, makes the file damaged: the open says so and keeps
// the project. A count section given another type is damage as well.
TEST_F(FailedOpen, AnnouncedSectionsThatAreMissingOrMistypedRefuseTheFile) {
    Doc rich_doc;
    ASSERT_TRUE(rich::build(rich_doc.d));
    const Bytes good = written(rich_doc.d, "rich.kvo");
    const struct {
        int tag;
        const char* name;
        int type;  // its element type
    } announced[] = {
        // INFO's dimension count, in a file of the current dimension format.
        {95, "PLOTTERDATEN1", 4},
        {96, "NEUMASS2", 7},
        {97, "NEUMASS3", 1},
        // INFO4's sheet count, in a file with ALBUM_VERSION or ALBUM_INT1.
        {160, "ALBUM_VERSION", 4},
        {196, "ALBUM_INT1", 4},
        {80, "ALBUM_INT", 4},
        {81, "ALBUM_DOUBLE", 7},
        {79, "ALBUM_TCHAR", 1},
        // The hatch style and pattern counts.
        {177, "SCHRAFFUR_DEF_INTS1", 4},
        {178, "SCHRAFFUR_DEF_DOUBS1", 7},
        {180, "SYMBOL_SCHRA_INTS1", 4},
        {181, "SYMBOL_SCHRA_DOUBS1", 7},
        {182, "SYMBOL_SCHRA_TCHAR", 1},
        {183, "SYMBOL_SCHRA_INTS2", 4},
        {184, "SYMBOL_SCHRA_DOUBS2", 7},
        // The parts-list count.
        {335, "SL_LISTE_PID", 4},
        {336, "SL_LISTE_NAME_LANG", 4},
        {338, "SL_LISTE_FLAGS", 4},
        {339, "SL_LISTE_SPALTENZAHL", 4},
        {340, "SL_LISTE_TEXTLANG", 4},
        {342, "SL_LISTE_TEXTFLAGS", 4},
        {343, "SL_LISTE_STIFTE", 4},
        {344, "SL_LISTE_FONT_LANG", 4},
        {346, "SL_LISTE_FONT_ASCENT", 7},
        {347, "SL_LISTE_CELL_PAD", 7},
        // The geometry and group counts of INFO.
        {9, "PUNKTE", 7},
        {6, "KANTEN1", 4},
        {8, "FLAECHEN", 4},
        {10, "MAKROS", 4},
    };
    const struct {
        int tag;
        const char* name;
    } counts[] = {
        {58, "INFO4"},
        {176, "SCHRAFFUR_DEF_INTS0"},
        {179, "SYMBOL_SCHRA_INTS0"},
        {334, "SL_ANZAHL_INT"},
    };
    const std::string damaged = "the file is damaged";
    struct Case {
        std::string id;
        Bytes bytes;
        std::string reason;
    };
    std::vector<Case> cases;
    auto entry_of = [&](int tag, const char* name) {
        const int64_t e = directory_entry(good, tag);
        EXPECT_GT(e, 0) << name << " is not in the file";
        EXPECT_GT(section_offset(good, tag), 0) << name << " holds no data";
        return e;
    };
    auto with_type = [&](int64_t e, uint16_t type) {
        Bytes b = good;
        std::memcpy(&b[static_cast<size_t>(e + 20)], &type, 2);
        return b;
    };
    for (const auto& a : announced) {
        const int64_t e = entry_of(a.tag, a.name);
        if (e <= 0) continue;
        Bytes renamed = good;
        renamed[static_cast<size_t>(e + 1)] ^= 0x20;
        const uint16_t other = a.type == 7 ? 4 : 7;
        cases.push_back({std::string(a.name) + " renamed", renamed, damaged});
        cases.push_back({std::string(a.name) + " of another type", with_type(e, other),
                         damaged + " (section " + a.name + ")"});
    }
    for (const auto& c : counts) {
        const int64_t e = entry_of(c.tag, c.name);
        if (e <= 0) continue;
        cases.push_back({std::string(c.name) + " of type 0x1204", with_type(e, 0x1204),
                         damaged + " (section " + c.name + ")"});
        cases.push_back({std::string(c.name) + " of type 7", with_type(e, 7),
                         damaged + " (section " + c.name + ")"});
    }
    Doc doc;
    open_project(doc.d);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const std::string file = path("damaged.kvo");
        put_file(file, c.bytes);
        expect_refused(doc.d, file, c.reason);
        // A file that opened after all: the next case starts from the project again.
        if (doc->file_name != "open.kvo") open_project(doc.d);
    }
    // The undamaged file opens whole.
    EXPECT_EQ(projfile_open_project(doc.d, path("rich.kvo").c_str(), 0), 0);
    EXPECT_EQ(dim_count(doc.d, -1), rich::kDimensions);
    EXPECT_EQ(doc->hatch_style_count, rich::kHatchStyles);
    EXPECT_EQ(pl_list_count(*doc), 1);
    EXPECT_EQ(plot_sheet_count(doc.d, -1), 1);
}

TEST_F(FailedOpen, PathsThatHoldNoReadableFileSayWhy) {
    Doc doc;
    open_project(doc.d);
    const std::string folder = path("folder.kvo");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    expect_refused(doc.d, path("missing.kvo"), "the file does not exist");
    expect_refused(doc.d, path("no/such/folder/x.kvo"), "the file does not exist");
    expect_refused(doc.d, folder, "the path is a folder, not a project file");
    // A pipe, a device and a socket are named for what they are, at once:
    // nothing blocks on the pipe, which no one writes.
    const std::string pipe = path("pipe.kvo"), socket_path = path("socket.kvo");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    expect_refused(doc.d, pipe, "the path is not a regular file but a pipe (FIFO)");
    expect_refused(doc.d, "/dev/null", "the path is not a regular file but a device");
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socket_path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
    const bool bound = ::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (bound) expect_refused(doc.d, socket_path, "the path is not a regular file but a socket");
    ::close(s);
    // The superuser reads any file: the case needs an ordinary user.
    if (::geteuid() != 0) {
        const std::string locked = path("locked.kvo");
        put_file(locked, file_bytes(path("open.kvo")));
        ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
        expect_refused(doc.d, locked, "you have no permission to read the file");
    }
}

// Started with a file that cannot be opened, the viewer has its empty
// project and says why.
TEST_F(FailedOpen, AnEmptyProjectStaysEmptyAndUnnamed) {
    Doc doc;
    const std::string file = path("empty.kvo");
    put_file(file, Bytes{});
    platform_message_box_clear_shown();
    EXPECT_EQ(projfile_open_project(doc.d, file.c_str(), 0), -1);
    ASSERT_EQ(platform_message_box_shown().size(), 1u);
    EXPECT_NE(platform_message_box_shown()[0].text.find(file), std::string::npos);
    EXPECT_EQ(doc->file_name, "NEW.kvo");
    EXPECT_EQ(doc->file_path, "");
    EXPECT_EQ(doc->points.count, 0);
}

}  // namespace KV_FILE_ID

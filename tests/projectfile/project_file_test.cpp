// Project files written and read back: the header and count sections of a
// written board, round trips over a table of small Documents, the old
// section forms, the header rules, damaged files, a save that fails midway
// and the committed sample project.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "container_builder.h"
#include "foundation/clock.h"
#include "app/command_exec.h"
#include "drawing2d/hatch_styles.h"
#include "foundation/geometry.h"
#include "model/document.h"
#include "model/geometry_tables.h"
#include "model/layers.h"
#include "model/lights.h"
#include "model/part_table.h"
#include "model/persistent_ids.h"
#include "model/pens.h"
#include "model/ref_points.h"
#include "model/scales_images.h"
#include "model/services_used.h"
#include "platform/message_box.h"
#include "projectfile/geometry_sections.h"
#include "projectfile/project_reader.h"
#include "projectfile/project_sections.h"
#include "projectfile/project_writer.h"
#include "projectfile/section_catalogue.h"
#include "projectfile/section_container.h"
#include "test_env.h"
#include "tools/make_sample/kitchen_model.h"
#include "tests/support/test_document.h"

namespace KV_FILE_ID {
using namespace kvtest;

using Bytes = std::vector<unsigned char>;

using Doc = TestDocument;

struct Reader {
    std::unique_ptr<ProjfileReader> r = std::make_unique<ProjfileReader>();
    Reader() { projfile_reader_init(r.get()); }
    ProjfileReader* get() { return r.get(); }
    ProjfileReader* operator->() { return r.get(); }
};

std::vector<std::string> folder_entries(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

class ProjectFile : public ::testing::Test {
protected:
    void SetUp() override {
        doc_geometry_cleanup();
        doc_document_cleanup();
        platform_message_box_set_scripted(true);
        projfile_set_write_stream_wrap(nullptr);
        dir_ = kv_test_fresh_dir("project_file");
    }
    void TearDown() override { projfile_set_write_stream_wrap(nullptr); }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    std::string write(Document* doc, const std::string& name = "p.kvo") {
        const std::string p = path(name);
        EXPECT_EQ(projfile_write_project_body(doc, p.c_str()), 0);
        return p;
    }

    // Reads bytes into `into`; the result of the project reader.
    static int read_bytes(const Bytes& b, Document* into, Reader& reader,
                          double* version = nullptr) {
        FILE* f = fixture_open(b);
        const int rc = projfile_read_object_file(f, into, 0, version, reader.get());
        std::fclose(f);
        return rc;
    }

    std::string dir_;
};

// The file's data offset of section `tag`, through a fresh reader.
int64_t block_offset(const Bytes& b, int tag) {
    Reader r;
    FILE* f = fixture_open(b);
    const int rc = projfile_read_header(f, r.get());
    std::fclose(f);
    EXPECT_EQ(rc, 0);
    return r->slots[tag].offset;
}

void patch_int(Bytes& b, int tag, int64_t index, int32_t value) {
    const int64_t at = block_offset(b, tag) + 20 + 4 * index;
    ASSERT_GT(at, 20);
    std::memcpy(&b[static_cast<size_t>(at)], &value, 4);
}

template <class T>
std::vector<T> read_run(const Bytes& b, int tag, int type, int64_t n) {
    Reader r;
    std::vector<T> v(static_cast<size_t>(n));
    FILE* f = fixture_open(b);
    EXPECT_EQ(projfile_read_header(f, r.get()), 0);
    EXPECT_EQ(projfile_read_section(f, v.data(), 0, n - 1, type, tag, r.get()), 0) << tag;
    std::fclose(f);
    return v;
}

// ---- comparing Documents ------------------------------------------------------

template <class T>
void expect_column(const T* a, const T* b, int n, const char* what) {
    ASSERT_EQ(a == nullptr, b == nullptr) << what;
    if (!a) return;
    for (int i = 1; i <= n; ++i)
        EXPECT_EQ(std::memcmp(&a[i], &b[i], sizeof(T)), 0) << what << " item " << i;
}

void expect_same_tables(Document* a, Document* b) {
    const int P = a->points.count, E = a->edges.count, F = a->faces.count, M = a->parts.count;
    ASSERT_EQ(b->points.count, P);
    ASSERT_EQ(b->edges.count, E);
    ASSERT_EQ(b->faces.count, F);
    ASSERT_EQ(b->faces.index_used, a->faces.index_used);
    ASSERT_EQ(b->parts.count, M);
    for (int i = 1; i <= 3 * P; ++i)
        EXPECT_EQ(a->points.coords[i + 3], b->points.coords[i + 3]) << "coordinate " << i;
    expect_column(a->points.ids, b->points.ids, P, "point ids");
    expect_column(a->points.assoc, b->points.assoc, P, "point id pairs");
    if (E > 0) {
        expect_column(a->edges.start, b->edges.start, E, "edge starts");
        expect_column(a->edges.end, b->edges.end, E, "edge ends");
        expect_column(a->edges.face1, b->edges.face1, E, "first faces");
        expect_column(a->edges.face2, b->edges.face2, E, "second faces");
        expect_column(a->edges.linetype, b->edges.linetype, E, "line types");
        expect_column(a->edges.pen, b->edges.pen, E, "pens");
    }
    expect_column(a->edges.ids, b->edges.ids, E, "edge ids");
    expect_column(a->edges.assoc, b->edges.assoc, E, "edge id pairs");
    if (F > 0) {
        expect_column(a->faces.indices, b->faces.indices, a->faces.index_used, "face point list");
        expect_column(a->faces.records, b->faces.records, F, "face records");
    }
    expect_column(a->faces.ids, b->faces.ids, F, "face ids");
    expect_column(a->faces.assoc, b->faces.assoc, F, "face id pairs");
    if (M < 1) return;
    expect_column(a->parts.entries, b->parts.entries, M, "parts");
    for (int p = 1; p <= M; ++p) {
        const int n = doc_part_ref_point_count(*a, p);
        ASSERT_EQ(doc_part_ref_point_count(*b, p), n) << "part " << p;
        for (int j = 1; j <= n; ++j) {
            for (int k = 1; k <= 3; ++k)
                EXPECT_EQ(a->part_refpts.coords[p][3 * j + k], b->part_refpts.coords[p][3 * j + k])
                    << p << "/" << j;
            EXPECT_EQ(a->part_refpts.types[p][j], b->part_refpts.types[p][j]) << p << "/" << j;
            EXPECT_EQ(a->part_refpts.ids[p][j], b->part_refpts.ids[p][j]) << p << "/" << j;
        }
        ASSERT_NE(b->own_coos, nullptr);
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(a->own_coos[6 * p + k], b->own_coos[6 * p + k]) << "system of part " << p;
    }
}

// ---- Documents of the round-trip table ------------------------------------------

void one_board(Document* d) {
    ASSERT_GT(kitchen::add_board(d, 1, 2, 3, 600, 19, 720, 2), 0);
}

void face_with_square_hole(Document* d) {
    const double xy[8][2] = {{0, 0},   {100, 0}, {100, 100}, {0, 100},
                             {25, 25}, {75, 25}, {75, 75},   {25, 75}};
    for (const auto& p : xy) doc_add_point(d, 0, p[0], p[1], 0.0, 0);
    // The outer loop, then the hole led in by a negative entry.
    const int list[9] = {0, 1, 2, 3, 4, -5, 8, 7, 6};
    ASSERT_EQ(doc_add_face(d, 0, 8, list), 1);
}

void edges_with_pens_and_line_types(Document* d) {
    for (int i = 1; i <= 21; ++i) doc_add_point(d, 0, i, 2.0 * i, 3.0 * i, 0);
    for (int i = 1; i <= 20; ++i) {
        const int start = i % 2 ? -i : i, end = i % 3 ? i + 1 : -(i + 1);
        ASSERT_EQ(doc_add_edge(d, 0, start, end, 0, 0, (i - 1) % 10 + 1, i), i);
    }
}

void parts_with_reference_points(Document* d) {
    ASSERT_GT(kitchen::add_board(d, 0, 0, 0, 10, 20, 30, 1, 0), 0);
    ASSERT_GT(kitchen::add_board(d, 50, 0, 0, 10, 20, 30, 3, 3), 0);
    ASSERT_GT(kitchen::add_board(d, 100, 0, 0, 10, 20, 30, 4, 6), 0);
}

void persistent_ids(Document* d) {
    one_board(d);
    ASSERT_EQ(doc_points_alloc_ids(d), 0);
    ASSERT_EQ(doc_points_alloc_values(d), 0);
    ASSERT_EQ(doc_edges_alloc_ids(d), 0);
    ASSERT_EQ(doc_edges_alloc_values(d), 0);
    ASSERT_EQ(doc_faces_alloc_ids(d), 0);
    ASSERT_EQ(doc_faces_alloc_values(d), 0);
    for (int i = 1; i <= 8; ++i) {
        d->points.ids[i] = 100 + i;
        d->points.assoc[i] = AssocRecord{0xF0000000u + i, -i};
    }
    for (int i = 1; i <= 12; ++i) {
        d->edges.ids[i] = 200 + i;
        d->edges.assoc[i] = AssocRecord{0x80000000u + i, i % 3};
    }
    for (int i = 1; i <= 6; ++i) {
        d->faces.ids[i] = 300 + i;
        d->faces.assoc[i] = AssocRecord{static_cast<uint32_t>(i), 2};
    }
}

void own_coordinate_systems(Document* d) {
    one_board(d);
    ASSERT_GT(kitchen::add_board(d, 5, 5, 5, 1, 1, 1, 1), 0);
    for (int k = 0; k < 12; ++k) d->own_coos[6 + k] = 0.5 * k - 1.25;
}

// Columns longer than the reader's runs (it spreads the reference points
// through a buffer of a quarter megabyte: 32,768 coordinates or 65,536 types
// or ids): 1,500 boards with 0, 45 or 90 reference points in turn (67,500
// points), and a hatch key on every face.
void many_boards_with_reference_points(Document* d) {
    for (int i = 0; i < 1500; ++i)
        ASSERT_GT(kitchen::add_board(d, 40.0 * i, 0, 0, 10, 20, 30, 1 + i % 20, 45 * (i % 3)), 0);
    for (int p = 1; p <= d->parts.count; ++p)
        for (int j = 1; j <= doc_part_ref_point_count(*d, p); ++j)
            d->part_refpts.types[p][j] = (p + j) % 5;
    // The keys name styles 1 to 10.
    for (int k = 1; k <= 10; ++k) {
        HatchStyle s{};
        s.type = 1;
        s.angle = 9.0 * k;
        s.spacing = 1.0;
        s.lineType = 1;
        s.pen = k;
        ASSERT_EQ(hatch_style_append(d, &s), k);
    }
    ASSERT_EQ(doc_faces_alloc_hatch(d), 0);
    for (int f = 1; f <= d->faces.count; ++f) {
        d->faces.hatch[f].hatchKey = f % 7;
        d->faces.hatch[f].coveringId = f % 11;
    }
}

// The extents the reader measured are those of the points it read.
void expect_point_extents(const ProjfileGeometryFacts& f, Document* d) {
    ASSERT_TRUE(f.point_extents_known);
    double lo[3], hi[3];
    geom_points_min_max(d->points.count, d->points.coords, &lo[0], &hi[0], &lo[1], &hi[1], &lo[2],
                        &hi[2]);
    for (int a = 0; a < 3; ++a) {
        EXPECT_EQ(f.point_min[a], lo[a]) << a;
        EXPECT_EQ(f.point_max[a], hi[a]) << a;
        // Bit for bit: an extent of zero has the sign the walk gives it.
        EXPECT_EQ(std::signbit(f.point_min[a]), std::signbit(lo[a])) << a;
        EXPECT_EQ(std::signbit(f.point_max[a]), std::signbit(hi[a])) << a;
    }
}

struct RoundTripCase {
    const char* name;
    void (*build)(Document*);
};

const RoundTripCase kRoundTrips[] = {
    {"empty", [](Document*) {}},
    {"one board", one_board},
    {"face with a square hole", face_with_square_hole},
    {"edges with pens 1..20, line types 1..10, signed ends", edges_with_pens_and_line_types},
    {"parts with 0, 3 and 6 reference points", parts_with_reference_points},
    {"persistent ids with their pairs", persistent_ids},
    {"own coordinate systems", own_coordinate_systems},
    {"1,500 boards: columns longer than a read run", many_boards_with_reference_points},
};

// =============================================================================

TEST_F(ProjectFile, BoardIsWrittenWithTheCountSectionsInOrder) {
    Doc doc;
    unit_set_drawing_unit(doc.d, "mm", 0);
    ASSERT_EQ(doc_set_drawing_scale(doc.d, 1.0, 1), 0);
    one_board(doc.d);
    const Bytes b = file_bytes(write(doc.d));

    EXPECT_EQ(
        read_run<int32_t>(b, 4, PROJFILE_INT32, 19),
        (std::vector<int32_t>{19, 8, 12, 6, 24, 1, 4, 0, 0, 0, 0, 0, 0, 20, 10, 81, 60, 25, 256}));
    EXPECT_EQ(read_run<double>(b, 5, PROJFILE_DOUBLE, 2), (std::vector<double>{0.001, 1.0}));
    EXPECT_EQ(read_run<char>(b, 26, PROJFILE_CHAR, 6), (std::vector<char>{'m', 'm', 0, 0, 0, 0}));
    const auto intinfos = read_run<int32_t>(b, 61, PROJFILE_INT32, 20);
    EXPECT_EQ(intinfos[1], 4);
    EXPECT_EQ(intinfos[2], 4);
    double alpha = 0, beta = 0;
    doc_axo_angles(*doc.d, &alpha, &beta);
    const auto doubinfos = read_run<double>(b, 62, PROJFILE_DOUBLE, 20);
    EXPECT_EQ(doubinfos[4], alpha);
    EXPECT_EQ(doubinfos[5], beta);

    // No dimensions: NEUMASS1 keeps data offset 0. The blocks follow the
    // directory in the writer's order.
    Reader r;
    FILE* f = fixture_open(b);
    ASSERT_EQ(projfile_read_header(f, r.get()), 0);
    std::fclose(f);
    EXPECT_EQ(r->slots[70].offset, 0);
    EXPECT_EQ(r->slots[1].offset, 10873);
    std::vector<std::pair<int64_t, int>> blocks;
    for (int t = 1; t < PROJFILE_MAX_TAGS; ++t)
        if (r->slots[t].offset > 0) blocks.emplace_back(r->slots[t].offset, t);
    std::sort(blocks.begin(), blocks.end());
    std::vector<int> order;
    for (const auto& blk : blocks) order.push_back(blk.second);
    // The parts' layers, smoothing angles, multipliers and ids (51, 34, 303,
    // 121, and the columns the board has: 194, 229), the layer table (52 to
    // 53), the Bezier count (301), the section count (117), the relation
    // count (122), the project header
    // (134 to 136) with the project's attribute set (311), the pens (186 to
    // 188), the program version (189), the two preview sections (199, 200,
    // without previews), the command history (240) and the user coordinate
    // system (295, 297) are written for every project, and so are the
    // faces' hatch and coating keys (175, 299) and the hatch style and
    // pattern tables (176 to 184), empty as they are.
    EXPECT_EQ(order, (std::vector<int>{1,   2,   4,   5,   26,  9,   6,   7,   216, 8,   175, 299,
                                       10,  11,  12,  233, 234, 235, 332, 51,  34,  303, 121, 194,
                                       229, 52,  94,  60,  106, 53,  58,  61,  62,  176, 177, 178,
                                       179, 180, 181, 182, 183, 184, 301, 117, 122, 134, 135, 136,
                                       311, 186, 187, 188, 189, 199, 200, 240, 295, 297, 173}));
}

TEST_F(ProjectFile, DocumentsSurviveARoundTrip) {
    for (const RoundTripCase& c : kRoundTrips) {
        SCOPED_TRACE(c.name);
        Doc source, back;
        c.build(source.d);
        const std::string p = write(source.d);
        Reader r;
        EXPECT_EQ(read_bytes(file_bytes(p), back.d, r), 0);
        expect_same_tables(source.d, back.d);
        if (source->points.count > 0) expect_point_extents(r->geometry, back.d);
        if (source->faces.hatch) {
            ASSERT_NE(back->faces.hatch, nullptr);
            for (int f = 1; f <= source->faces.count; ++f) {
                EXPECT_EQ(back->faces.hatch[f].hatchKey, source->faces.hatch[f].hatchKey) << f;
                EXPECT_EQ(back->faces.hatch[f].coveringId, source->faces.hatch[f].coveringId) << f;
            }
        }
        // The counts the reader keeps of the last INFO block are the file's.
        EXPECT_EQ(projfile_info_edge_count(), source->edges.count);
        EXPECT_EQ(projfile_info_symbol_count(), source->symbol_count);
    }
}

TEST_F(ProjectFile, HeaderValuesReachTheReadDocument) {
    Doc source, back;
    unit_set_drawing_unit(source.d, "cm", 0);
    ASSERT_EQ(doc_set_drawing_scale(source.d, 50.0, 1), 0);
    source->grid_spacing[0] = 10;
    source->grid_spacing[1] = 20;
    source->grid_spacing[2] = 2.5;
    Reader r;
    ASSERT_EQ(read_bytes(file_bytes(write(source.d)), back.d, r), 0);
    EXPECT_STREQ(back->unit_name, "cm");
    EXPECT_EQ(doc_drawing_scale(*back.d), 50.0);
    EXPECT_EQ(back->grid_spacing[0], 10);
    EXPECT_EQ(back->grid_spacing[1], 20);
    EXPECT_EQ(back->grid_spacing[2], 2.5);
    EXPECT_EQ(projfile_info_is_current_format(), 1);

    // The grid switch is word 4 of INTINFOS; a file without it leaves 0.
    // Without the plotter pen sections the screen pens get their defaults.
    double defaults[40][3];
    doc_monitor_pen_colours_defaults(defaults);
    for (int shown : {1, 0}) {
        ContainerBuilder c;
        c.standard_header().section<int32_t>(
            "INFO", 4,
            std::vector<int32_t>{19, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 20, 10, 81, 60, 25, 256});
        if (shown)
            c.section<int32_t>("INTINFOS", 4, std::vector<int32_t>{0, 4, 4, 0, 1, 0, 0, 0, 0, 0,
                                                                   0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        Doc grid;
        Reader gr;
        ASSERT_EQ(read_bytes(c.bytes(), grid.d, gr), 0);
        EXPECT_EQ(grid->grid_display, shown);
        for (int pen = 0; pen <= 20; ++pen)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(grid->pens.screen[pen][c], defaults[pen][c]) << pen;
    }
}

TEST_F(ProjectFile, EmptyDocumentIsReadWithoutTouchingGeometry) {
    Doc empty, back;
    Bytes b = file_bytes(write(empty.d));
    // Take every geometry block out of the directory (offset 0): a reader
    // that looked at any of them would fail. Their blocks, which no entry
    // points to now, lose our names: a block of ours without its entry is
    // damage, a block of no name we know is not.
    const char* kGeometry[] = {"PUNKTE",   "KANTEN1", "KANTEN2",     "TAG_KANTEN2_NEU",
                               "FLAECHEN", "MAKROS",  "REF_PUNKTE1", "REF_PUNKTE2"};
    int patched = 0;
    for (size_t e = 13; e < 10873; e += 30) {
        for (const char* name : kGeometry) {
            if (std::strncmp(reinterpret_cast<const char*>(&b[e]), name, 20) != 0) continue;
            int32_t at = 0;
            std::memcpy(&at, &b[e + 26], 4);
            ASSERT_GT(at, 0) << name;
            b[static_cast<size_t>(at)] = 'z';
            const int32_t none = 0;
            std::memcpy(&b[e + 26], &none, 4);
            ++patched;
        }
    }
    ASSERT_EQ(patched, 8);
    Reader r;
    EXPECT_EQ(read_bytes(b, back.d, r), 0);
    EXPECT_EQ(back->points.coords, nullptr);
    EXPECT_EQ(back->parts.entries, nullptr);
}

// ---- old forms -------------------------------------------------------------------

std::vector<int32_t> info_block(int P, int E, int F, int FI, int M, int G = 0) {
    return {19, P, E, F, FI, M, 4, 0, 0, G, 0, 0, 0, 20, 10, 81, 60, 25, 256};
}

TEST_F(ProjectFile, OldLineTypeAndPenCharactersAreRead) {
    ContainerBuilder c;
    c.standard_header()
        .section<int32_t>("INFO", 4, info_block(2, 2, 0, 0, 0))
        .section<double>("PUNKTE", 7, {0, 0, 0, 1, 1, 1})
        .section<int32_t>("KANTEN1", 4, {1, -2, 2, 1, 0, 0, 0, 0})
        .text_section("KANTEN2", "1A2K", 4);
    Doc doc;
    Reader r;
    ASSERT_EQ(read_bytes(c.bytes(), doc.d, r), 0);
    EXPECT_EQ(doc->edges.linetype[1], 1);
    EXPECT_EQ(doc->edges.linetype[2], 10);
    EXPECT_EQ(doc->edges.pen[1], 2);
    EXPECT_EQ(doc->edges.pen[2], 20);
    EXPECT_EQ(doc->edges.start[2], -2);
}

TEST_F(ProjectFile, OldReferencePointsGiveFourPointsNumberedOverAllParts) {
    // Two parts without geometry; the first counts 6 points, the second 2.
    std::vector<double> blocks(24);
    for (size_t i = 0; i < blocks.size(); ++i) blocks[i] = 1.5 * static_cast<double>(i);
    ContainerBuilder c;
    c.standard_header()
        .section<int32_t>("INFO", 4, info_block(0, 0, 0, 0, 2))
        .section<int32_t>("MAKROS", 4, {1, 1, 0, 1, 0, 0, 0, 1, 1, 0, 1, 0, 0, 0})
        .section<int32_t>("REF_PUNKTE1", 4, {6, 2})
        .section<double>("REF_PUNKTE2", 7, blocks);
    Doc doc;
    Reader r;
    ASSERT_EQ(read_bytes(c.bytes(), doc.d, r), 0);
    ASSERT_EQ(doc_part_ref_point_count(*doc.d, 1), 4);
    ASSERT_EQ(doc_part_ref_point_count(*doc.d, 2), 2);
    int id = 0;
    for (int p = 1; p <= 2; ++p) {
        for (int j = 1; j <= doc_part_ref_point_count(*doc.d, p); ++j) {
            EXPECT_EQ(doc->part_refpts.ids[p][j], ++id);
            EXPECT_EQ(doc->part_refpts.types[p][j], 0);
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(doc->part_refpts.coords[p][3 * j + 1 + k],
                          blocks[12 * (p - 1) + 3 * (j - 1) + k]);
        }
    }
}

// The current form's three columns run over the parts' points in order: each
// part gets its own points (a part without any takes none), and a type or
// id column left out reads as zeros.
TEST_F(ProjectFile, CurrentReferencePointsLandInTheirPartsAndMissingColumnsReadAsZero) {
    const int counts[] = {2, 0, 3};
    std::vector<double> koos(15);
    for (size_t i = 0; i < koos.size(); ++i) koos[i] = 0.5 + static_cast<double>(i);
    const std::vector<int32_t> types = {7, 8, 9, 10, 11}, ids = {40, 41, 90, 42, 43};
    struct Case {
        const char* name;
        bool with_types, with_ids;
    } cases[] = {{"all columns", true, true},
                 {"no types", false, true},
                 {"no ids", true, false},
                 {"coordinates only", false, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ContainerBuilder c;
        c.standard_header()
            .section<int32_t>("INFO", 4, info_block(0, 0, 0, 0, 3))
            .section<int32_t>("MAKROS", 4,
                              {1, 1, 0, 1, 0, 0, 0, 1, 1, 0, 1, 0, 0, 0, 1, 1, 0, 1, 0, 0, 0})
            .section<int32_t>("REF_PUNKTE1", 4, {counts[0], counts[1], counts[2]})
            .section<double>("PART_REFPUNKTE_KOOS", 7, koos);
        if (k.with_types) c.section<int32_t>("PART_REFPUNKTE_TYP", 4, types);
        if (k.with_ids) c.section<int32_t>("PART_REFPUNKTE_PID", 4, ids);
        Doc doc;
        Reader r;
        ASSERT_EQ(read_bytes(c.bytes(), doc.d, r), 0);
        const RefPointTable& t = doc->part_refpts;
        EXPECT_EQ(t.coords[2], nullptr);
        int at = 0;
        for (int p = 1; p <= 3; ++p) {
            ASSERT_EQ(doc_part_ref_point_count(*doc.d, p), counts[p - 1]);
            for (int j = 1; j <= counts[p - 1]; ++j, ++at) {
                for (int k3 = 0; k3 < 3; ++k3)
                    EXPECT_EQ(t.coords[p][3 * j + 1 + k3], koos[3 * static_cast<size_t>(at) + k3]);
                EXPECT_EQ(t.types[p][j], k.with_types ? types[static_cast<size_t>(at)] : 0);
                EXPECT_EQ(t.ids[p][j], k.with_ids ? ids[static_cast<size_t>(at)] : 0);
            }
        }
        EXPECT_TRUE(r->geometry.ref_point_ids_known);
        EXPECT_EQ(r->geometry.ref_point_id_max, k.with_ids ? 90u : 0u);
        // A part that grows leaves the pool with its own points, and the
        // parts beside it keep theirs.
        ASSERT_GE(doc_part_add_ref_point(doc.d, 1, -1, -2, -3, 0), 3);
        EXPECT_EQ(t.coords[1][3 * 2 + 1], koos[3]);
        EXPECT_EQ(t.coords[1][3 * 3 + 3], -3.0);
        EXPECT_EQ(t.coords[3][3 * 1 + 1], koos[6]);
        EXPECT_EQ(t.types[3][1], k.with_types ? types[2] : 0);
    }
}

// Counts the file cannot stand for refuse it before any point is read, and
// leave every part of the table without points or arrays (the Document is
// freed as usual afterwards).
TEST_F(ProjectFile, RefusedReferencePointCountsLeaveEveryPartEmpty) {
    struct Case {
        const char* name;
        std::vector<int32_t> counts;  // empty: no REF_PUNKTE1
        int coordinates;              // doubles of PART_REFPUNKTE_KOOS
    } cases[] = {
        {"negative count", {2, -1, 3}, 15},
        {"coordinates short of the counts", {2, 0, 3}, 12},
        {"no counts", {}, 15},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ContainerBuilder c;
        c.standard_header()
            .section<int32_t>("INFO", 4, info_block(0, 0, 0, 0, 3))
            .section<int32_t>("MAKROS", 4,
                              {1, 1, 0, 1, 0, 0, 0, 1, 1, 0, 1, 0, 0, 0, 1, 1, 0, 1, 0, 0, 0});
        if (!k.counts.empty()) c.section<int32_t>("REF_PUNKTE1", 4, k.counts);
        c.section<double>("PART_REFPUNKTE_KOOS", 7,
                          std::vector<double>(static_cast<size_t>(k.coordinates), 1.0));
        Doc doc;
        Reader r;
        EXPECT_EQ(read_bytes(c.bytes(), doc.d, r), -1);
        const RefPointTable& t = doc->part_refpts;
        ASSERT_NE(t.counts, nullptr);
        for (int p = 0; p <= 3; ++p) {
            EXPECT_EQ(t.counts[p], 0) << "part " << p;
            EXPECT_EQ(t.coords[p], nullptr) << "part " << p;
            EXPECT_EQ(t.types[p], nullptr) << "part " << p;
            EXPECT_EQ(t.ids[p], nullptr) << "part " << p;
        }
        EXPECT_EQ(t.pool, nullptr);
    }
}

// The highest id of the parts' points is taken as unsigned over the whole
// id column, past the first steps of a wide pass; a negative count is
// refused at its own place, also when it comes late.
TEST_F(ProjectFile, ReferencePointIdsAndCountsAreTakenOverWholeColumns) {
    constexpr int kPoints = 40;
    struct Case {
        const char* name;
        int at;      // the id changed
        int32_t id;  // to this
        uint32_t highest;
    } cases[] = {
        {"largest id last", kPoints - 1, 1000, 1000u},
        {"largest id in the middle", 21, 777, 777u},
        {"an id read as negative", 17, -5, 0xFFFFFFFBu},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<int32_t> ids(kPoints);
        for (int i = 0; i < kPoints; ++i) ids[static_cast<size_t>(i)] = i + 1;
        ids[static_cast<size_t>(k.at)] = k.id;
        ContainerBuilder c;
        c.standard_header()
            .section<int32_t>("INFO", 4, info_block(0, 0, 0, 0, 1))
            .section<int32_t>("MAKROS", 4, {1, 1, 0, 1, 0, 0, 0})
            .section<int32_t>("REF_PUNKTE1", 4, {kPoints})
            .section<double>("PART_REFPUNKTE_KOOS", 7, std::vector<double>(3 * kPoints, 1.0))
            .section<int32_t>("PART_REFPUNKTE_PID", 4, ids);
        Doc doc;
        Reader r;
        ASSERT_EQ(read_bytes(c.bytes(), doc.d, r), 0);
        EXPECT_TRUE(r->geometry.ref_point_ids_known);
        EXPECT_EQ(r->geometry.ref_point_id_max, k.highest);
    }
    std::vector<int32_t> counts(20, 1);
    counts[17] = -1;
    counts[19] = -2;
    ContainerBuilder c;
    c.standard_header()
        .section<int32_t>("INFO", 4, info_block(0, 0, 0, 0, 20))
        .section<int32_t>("MAKROS", 4,
                          [] {
                              std::vector<int32_t> parts;
                              for (int p = 0; p < 20; ++p)
                                  parts.insert(parts.end(), {1, 1, 0, 1, 0, 0, 0});
                              return parts;
                          }())
        .section<int32_t>("REF_PUNKTE1", 4, counts)
        .section<double>("PART_REFPUNKTE_KOOS", 7, std::vector<double>(60, 1.0));
    const Bytes bytes = c.bytes();
    Doc doc;
    Reader r;
    EXPECT_EQ(read_bytes(bytes, doc.d, r), -1);
    EXPECT_EQ(r->error.what, ProjfileFailure::bad_count);
    EXPECT_EQ(r->error.tag, kTagRefPunkte1);
    EXPECT_EQ(r->error.offset, r->slots[kTagRefPunkte1].offset + 20 + 4 * 17);
}

TEST_F(ProjectFile, PartWithoutReferencePointsWritesZerosInTheOldFormOnly) {
    Doc doc;
    ASSERT_GT(kitchen::add_board(doc.d, 0, 0, 0, 1, 2, 3, 1, 3), 0);
    ASSERT_GT(kitchen::add_board(doc.d, 9, 0, 0, 1, 2, 3, 1, 0), 0);
    const Bytes b = file_bytes(write(doc.d));
    const auto old = read_run<double>(b, 12, PROJFILE_DOUBLE, 24);
    for (int k = 12; k < 24; ++k) EXPECT_EQ(old[k], 0.0) << k;
    EXPECT_EQ(old[3], 1.0);  // the first part's second point: (1, 0, 0)
    Reader r;
    FILE* f = fixture_open(b);
    ASSERT_EQ(projfile_read_header(f, r.get()), 0);
    std::fclose(f);
    EXPECT_EQ(r->slots[233].count, 9);
    EXPECT_EQ(r->slots[234].count, 3);
    EXPECT_EQ(r->slots[235].count, 3);
}

// ---- header rules ----------------------------------------------------------------

TEST_F(ProjectFile, RejectedHeadersReadNothing) {
    const auto info = info_block(2, 0, 0, 0, 0);
    const std::vector<double> points = {0, 0, 0, 1, 1, 1};
    struct Case {
        const char* name;
        std::function<void(ContainerBuilder&)> build;
    } cases[] = {
        {"wrong magic", [&](ContainerBuilder& c) { c.magic("KVMAT001").standard_header(); }},
        {"failed DATATYPES check",
         [&](ContainerBuilder& c) {
             c.section<int16_t>("DATATYPES", 3, {1, 1, 2, 4, 4, 4, 4, 2})
                 .text_section("FILETYPE", "OBJEKT", 20);
         }},
        {"unreadable FILETYPE",
         [&](ContainerBuilder& c) {
             c.section<int16_t>("DATATYPES", 3, {1, 1, 2, 4, 4, 4, 8, 2})
                 .declared("FILETYPE", 1, 20);
         }},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.name);
        ContainerBuilder c;
        k.build(c);
        c.section<int32_t>("INFO", 4, info).section<double>("PUNKTE", 7, points);
        Doc doc;
        Reader r;
        EXPECT_EQ(read_bytes(c.bytes(), doc.d, r), -1);
        EXPECT_EQ(doc->points.count, 0);
        EXPECT_EQ(doc->points.coords, nullptr);
    }
}

TEST_F(ProjectFile, NegativeGroupWordReadsAsNoGroups) {
    ContainerBuilder c;
    c.standard_header().section<int32_t>("INFO", 4, info_block(0, 0, 0, 0, 0, -3));
    Doc doc;
    Reader r;
    ASSERT_EQ(read_bytes(c.bytes(), doc.d, r), 0);
    EXPECT_EQ(doc->groups.count, 0);
}

TEST_F(ProjectFile, ProgramVersionComesFromItsSection) {
    struct Case {
        const char* text;
        double version;
    } cases[] = {
        {nullptr, 0.0},
        {"003001 22.0 2026-12-12 2015-07-08 ", 22.0},
        {"003002 22.0 2026-12-12 2015-07-08 ", 0.0},
        {"00x001 22.0 2026-12-12 2015-07-08 ", 0.0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text ? k.text : "no section");
        ContainerBuilder c;
        c.standard_header().section<int32_t>("INFO", 4, info_block(0, 0, 0, 0, 0));
        if (k.text)
            c.section<char>("DOVUD_VERSION", 2,
                            std::vector<char>(k.text, k.text + std::strlen(k.text)));
        Doc doc;
        Reader r;
        double version = -1;
        ASSERT_EQ(read_bytes(c.bytes(), doc.d, r, &version), 0);
        EXPECT_EQ(version, k.version);
    }
}

// ---- layers and layer sets ---------------------------------------------------------

void set_switches(LayerFlags& f, int layer, const char* vsc) {
    f.visible[layer] = vsc[0];
    f.selectable[layer] = vsc[1];
    f.changeable[layer] = vsc[2];
}

void expect_same_switches(const LayerFlags& a, const LayerFlags& b, const std::string& what) {
    EXPECT_EQ(std::string(a.visible + 1, kLayerCount), std::string(b.visible + 1, kLayerCount))
        << what;
    EXPECT_EQ(std::string(a.selectable + 1, kLayerCount),
              std::string(b.selectable + 1, kLayerCount))
        << what;
    EXPECT_EQ(std::string(a.changeable + 1, kLayerCount),
              std::string(b.changeable + 1, kLayerCount))
        << what;
}

// A layer table with names (one of the full 63 bytes, one not ASCII),
// switches, pens and line types of every kind, and three layer sets of which
// the middle one (-1) is not stored.
void layered(Document* d) {
    ASSERT_EQ(doc_reset_layer_table(&d->layers), 0);
    LayerTable& t = d->layers;
    std::snprintf(t.names[3], kLayerNameLength, "%s", "Küche – Fronten");
    std::memset(t.names[256], 'n', kLayerNameLength - 1);
    set_switches(t.flags, 3, "001");
    set_switches(t.flags, 200, "100");
    t.pens[3] = 7;
    t.linetypes[3] = 7;
    t.pens[4] = 25;
    t.linetypes[4] = 0;
    ASSERT_EQ(doc_layer_sets_resize(&d->layer_sets, 3), 0);
    const struct {
        int status;
        const char* name;
        int layer;
    } sets[3] = {{0, "Erdgeschoss", 5}, {-1, "nicht gespeichert", 6}, {1, "Küche ✓", 9}};
    for (int i = 1; i <= 3; ++i) {
        LayerSet& s = d->layer_sets.sets[i];
        s.status = sets[i - 1].status;
        std::snprintf(s.name, sizeof s.name, "%s", sets[i - 1].name);
        std::memset(s.flags.visible + 1, '1', kLayerCount);
        std::memset(s.flags.selectable + 1, '1', kLayerCount);
        std::memset(s.flags.changeable + 1, '0', kLayerCount);
        set_switches(s.flags, sets[i - 1].layer, "011");
    }
    d->layer_sets.current = 3;
}

TEST_F(ProjectFile, LayersAndLayerSetsSurviveARoundTrip) {
    Doc source, back;
    layered(source.d);
    const Bytes b = file_bytes(write(source.d));
    Reader r;
    ASSERT_EQ(read_bytes(b, back.d, r), 0);
    const LayerTable &a = source->layers, &t = back->layers;
    expect_same_switches(a.flags, t.flags, "layer table");
    for (int l = 1; l <= kLayerCount; ++l) {
        EXPECT_STREQ(t.names[l], a.names[l]) << "layer " << l;
        EXPECT_EQ(t.pens[l], a.pens[l]) << "layer " << l;
        EXPECT_EQ(t.linetypes[l], a.linetypes[l]) << "layer " << l;
    }
    // The set of status -1 is not stored; the others keep their order.
    ASSERT_EQ(back->layer_sets.count, 2);
    EXPECT_EQ(back->layer_sets.current, 3);
    for (const auto& [from, to] : {std::pair{1, 1}, std::pair{3, 2}}) {
        const LayerSet &x = source->layer_sets.sets[from], &y = back->layer_sets.sets[to];
        EXPECT_EQ(y.status, x.status) << "set " << to;
        EXPECT_STREQ(y.name, x.name) << "set " << to;
        expect_same_switches(x.flags, y.flags, "set " + std::to_string(to));
    }
    // The name as 64 UTF-16 units, then the three switch strings 256 times.
    EXPECT_EQ(projfile_section_count(286, r.get()), 2 * (128 + 196608));
    const auto head = read_run<int32_t>(b, 287, PROJFILE_INT32, 6);
    EXPECT_EQ(head, (std::vector<int32_t>{2, 3, 2, 256, 0, 1}));
    const auto chars = read_run<char>(b, 286, PROJFILE_CHAR, 128 + 3 * 256);
    EXPECT_EQ(std::string(chars.data(), 4), std::string("E\0r\0", 4));
    // Layer 5 of the first set is hidden and selectable.
    EXPECT_EQ(chars[128 + 4], '1') << "the selectable string comes first";
    EXPECT_EQ(chars[128 + 256 + 4], '0') << "then the visible one";
}

TEST_F(ProjectFile, DocumentsWithoutLayersWriteTheDefaultTableAndNoSets) {
    Doc source, back;
    one_board(source.d);
    const Bytes b = file_bytes(write(source.d));
    EXPECT_EQ(block_offset(b, 287), 0);
    EXPECT_EQ(block_offset(b, 286), 0);
    Reader r;
    ASSERT_EQ(read_bytes(b, back.d, r), 0);
    EXPECT_STREQ(back->layers.names[12], "012");
    EXPECT_EQ(back->layers.pens[12], 1);
    EXPECT_EQ(back->layers.flags.visible[12], '1');
    EXPECT_EQ(back->layer_sets.count, 0);
}

TEST_F(ProjectFile, DamagedLayerSetSectionsLoadNoSets) {
    Doc source;
    layered(source.d);
    const Bytes good = file_bytes(write(source.d));
    // Sets of another format or layer count are left out; a set count the
    // sections contradict refuses the whole file.
    struct Case {
        const char* name;
        int index;
        int32_t value;
        int rc;
        bool damaged;
    } cases[] = {
        {"another format", 0, 3, -1, false},
        {"another layer count", 3, 255, -66, false},
        {"more sets than the sections hold", 2, 3, -1, true},
        {"a negative set count", 2, -1, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b = good;
        patch_int(b, 287, c.index, c.value);
        Reader r;
        FILE* f = fixture_open(b);
        ASSERT_EQ(projfile_read_header(f, r.get()), 0);
        LayerSetList sets{};
        EXPECT_EQ(projfile_read_layer_sets(f, &sets, r.get()), c.rc);
        std::fclose(f);
        EXPECT_EQ(sets.count, 0);
        EXPECT_EQ(r.get()->damage.tag, c.damaged ? 287 : 0);
        doc_layer_sets_free(&sets);
        Doc back;
        Reader r2;
        ASSERT_EQ(read_bytes(b, back.d, r2), c.damaged ? -1 : 0);
        EXPECT_EQ(back->layer_sets.count, 0);
    }
}

TEST_F(ProjectFile, OldLayerNamesAreRowsOf32Characters) {
    std::string rows(256 * 32, '\0');
    rows.replace(2 * 32, 5, "Decke");
    rows.replace(255 * 32, 32, std::string(32, 'x'));
    ContainerBuilder c;
    std::vector<int32_t> info = info_block(0, 0, 0, 0, 0);
    info[18] = 255;
    c.standard_header()
        .section<int32_t>("INFO", 4, info)
        .section<char>("LAYNAME", 1, {rows.begin(), rows.end()});
    Doc doc;
    Reader r;
    ASSERT_EQ(read_bytes(c.bytes(), doc.d, r), 0);
    EXPECT_STREQ(doc->layers.names[3], "Decke");
    EXPECT_EQ(std::string(doc->layers.names[256]), std::string(32, 'x'));
    EXPECT_STREQ(doc->layers.names[4], "");
    EXPECT_EQ(doc->layers.pens[4], 1) << "the other columns keep their defaults";
}

// ---- pens, camera and lights -------------------------------------------------------

TEST_F(ProjectFile, PensCameraAndLightsSurviveARoundTrip) {
    Doc source, back;
    one_board(source.d);
    PenTable& p = source->pens;
    for (int pen = 1; pen <= 39; ++pen)
        for (int c = 0; c < 3; ++c) p.screen[pen][c] = (pen * 3 + c) / 200.0;
    for (int pen = 1; pen <= 20; ++pen) {
        p.widths[pen] = 0.05 * pen;
        for (int c = 0; c < 3; ++c) p.print[pen][c] = 1.0 - (pen * 3 + c) / 100.0;
    }
    ViewParams& cam = source->camera;
    cam = ViewParams{
        {1, 2, 3}, {4, 5, 6}, 40, 17, 1.5, 300, 200, {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}},
        6,         2,         0,  0,  1};
    ASSERT_EQ(doc_light_add(source.d, 1), 1);
    ASSERT_EQ(doc_light_add(source.d, 4), 2);
    doc_light_set_position(source.d, 2, 10, 20, 30);
    doc_light_set_colour(source.d, 2, 0.5, 0.25, 1);
    doc_light_set_direction(source.d, 2, 0, 0, -1);
    doc_light_set_cone_angle(source.d, 2, 35);
    doc_light_set_intensity(source.d, 2, 80);
    Reader r;
    ASSERT_EQ(read_bytes(file_bytes(write(source.d)), back.d, r), 0);

    // All 39 screen colours come back, besides the 20 print pens.
    for (int pen = 1; pen <= 39; ++pen)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(back->pens.screen[pen][c], p.screen[pen][c]) << "screen pen " << pen;
    for (int pen = 1; pen <= 20; ++pen) {
        EXPECT_EQ(back->pens.widths[pen], p.widths[pen]) << pen;
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(back->pens.print[pen][c], p.print[pen][c]) << "print pen " << pen;
    }
    // A read camera keeps its first integer; its second is 0 and its image
    // plane starts at 0.01.
    const ViewParams& c = back->camera;
    EXPECT_EQ(c.saved, 1);
    EXPECT_EQ(c.muster, 6);
    EXPECT_EQ(c.typ_von_abstand, 0);
    EXPECT_EQ(c.distance, 0.01);
    EXPECT_EQ(c.eye[2], 3);
    EXPECT_EQ(c.target[0], 4);
    EXPECT_EQ(c.aperture, 40);
    EXPECT_EQ(c.b_zu_h, 1.5);
    EXPECT_EQ(c.image_height, 200);
    EXPECT_EQ(c.corners[3][2], 4);
    ASSERT_EQ(doc_light_count(back.d, -1), 2);
    EXPECT_EQ(doc_light_type(*back.d, 2), 4);
    EXPECT_EQ(doc_light_intensity(*back.d, 2), 80);
    EXPECT_EQ(doc_light_cone_angle(*back.d, 2), 35);
    double x, y, z;
    doc_light_position(*back.d, 2, &x, &y, &z);
    EXPECT_EQ(z, 30);
    doc_light_colour(*back.d, 2, &x, &y, &z);
    EXPECT_EQ(y, 0.25);
    doc_light_direction(*back.d, 2, &x, &y, &z);
    EXPECT_EQ(z, -1);
}

TEST_F(ProjectFile, HeaderLinesAndProgramVersionSurviveARoundTrip) {
    Doc source, back;
    for (int i = 0; i < 12; ++i) {
        ProjectHeaderLine& line = source->project_header.lines[i];
        std::snprintf(line.text, sizeof line.text, "Zeile %d – Küche", i + 1);
        std::snprintf(line.label, sizeof line.label, "Feld %d", i + 1);
        for (int k = 0; k < 3; ++k) line.flags[k] = (i + k) % 2;
    }
    // A text longer than its 63 stored characters is cut.
    std::memset(source->project_header.lines[11].text, 't', 71);
    clock_set_fixed(1767268800);  // 2026-01-01 12:00 UTC
    const Bytes b = file_bytes(write(source.d));
    clock_use_system();
    Reader r;
    double version = 0;
    ASSERT_EQ(read_bytes(b, back.d, r, &version), 0);
    EXPECT_EQ(version, 22.0);
    for (int i = 0; i < 11; ++i) {
        const ProjectHeaderLine &a = source->project_header.lines[i],
                                &c = back->project_header.lines[i];
        EXPECT_STREQ(c.text, a.text) << "line " << i + 1;
        EXPECT_STREQ(c.label, a.label) << "line " << i + 1;
        for (int k = 0; k < 3; ++k) EXPECT_EQ(c.flags[k], a.flags[k]) << "line " << i + 1;
    }
    EXPECT_EQ(std::string(back->project_header.lines[11].text), std::string(63, 't'));
    const auto stored = read_run<char>(b, 189, PROJFILE_BYTE, 34);
    EXPECT_EQ(std::string(stored.begin(), stored.end()).substr(0, 4), "0030");
    EXPECT_EQ(std::string(stored.begin() + 4, stored.end()).substr(0, 19), "01 22.0 2026-01-01 ");
}

TEST_F(ProjectFile, CommandHistoryIsWrittenOldestFirst) {
    ui2_command_history_reset();
    Doc source;
    // Ids that name no command: the executor records them and the dispatcher
    // does nothing.
    for (int id : {7, 8, 9}) ui2_execute_command(source.d, id, nullptr);
    const Bytes b = file_bytes(write(source.d));
    ui2_command_history_reset();
    const auto words = read_run<int32_t>(b, 240, PROJFILE_INT32, 7);
    EXPECT_EQ(words[0], 1);
    EXPECT_EQ(words[1], 3);
    EXPECT_EQ(words[3], 3);
    EXPECT_EQ(std::vector<int32_t>(words.begin() + 4, words.end()),
              (std::vector<int32_t>{7, 8, 9}));
}

TEST_F(ProjectFile, WithoutLightsOrASavedCameraNeitherIsWritten) {
    Doc source;
    one_board(source.d);
    const Bytes b = file_bytes(write(source.d));
    for (int tag : {241, 242, 243, 244}) EXPECT_EQ(block_offset(b, tag), 0) << tag;
    EXPECT_GT(block_offset(b, 186), 0) << "the pens are always written";
}

// ---- damaged files ----------------------------------------------------------------

TEST_F(ProjectFile, DamagedFilesFailWithADetailRecord) {
    Doc board;
    one_board(board.d);
    const Bytes good = file_bytes(write(board.d));
    // Element positions: FLAECHEN holds the 24 point entries, then
    // {start, count} per face; KANTEN1 runs of 12; MAKROS the seven words.
    struct Case {
        const char* name;
        int tag;
        int64_t index;
        int32_t value;
        int detail_tag;
        ProjfileFailure what;
    } cases[] = {
        {"face record with a negative start", 8, 24 + 2 * 2, -1, 8, ProjfileFailure::bad_reference},
        {"face record running past FI", 8, 24 + 2 * 5, 22, 8, ProjfileFailure::bad_reference},
        {"face point beyond P", 8, 7, 9, 8, ProjfileFailure::bad_reference},
        {"edge end beyond P", 6, 12 + 4, -9, 6, ProjfileFailure::bad_reference},
        {"edge face beyond F", 6, 36 + 1, 7, 6, ProjfileFailure::bad_reference},
        {"part range past its table", 10, 4, 7, 10, ProjfileFailure::bad_reference},
        {"point count larger than the file holds", 4, 1, 100000, 9, ProjfileFailure::bad_count},
        {"negative edge count", 4, 2, -1, 4, ProjfileFailure::bad_count},
        {"negative reference point count", 11, 0, -2, 11, ProjfileFailure::bad_count},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Bytes b = good;
        patch_int(b, k.tag, k.index, k.value);
        Doc doc;
        Reader r;
        EXPECT_EQ(read_bytes(b, doc.d, r), -1);
        EXPECT_EQ(r->error.what, k.what);
        EXPECT_EQ(r->error.tag, k.detail_tag);
        EXPECT_GT(r->error.offset, 0);
    }
}

// Values the reader accepts but a load would look at once more: the reader
// says which kinds it saw, so that the load skips only what is known.
TEST_F(ProjectFile, GeometryReadTellsWhatItsChecksFound) {
    Doc board;
    one_board(board.d);
    const Bytes good = file_bytes(write(board.d));
    // One board: FLAECHEN the 24 entries, then {start, count} per face;
    // KANTEN1 runs of 12; the new pen section 12 line types, then 12 pens.
    struct Facts {
        bool references_valid, face_runs_valid, face_entries_positive, edge_pens_in_range,
            ref_point_ids_known;
        uint32_t ref_point_id_max;
        bool parts_compact;
    };
    struct Case {
        const char* name;
        int tag;
        int64_t index;
        int32_t value;
        Facts facts;
        bool refused = false;
    } cases[] = {
        {"as written", 0, 0, 0, {true, true, true, true, true, 0, true}},
        {"a pen of 0", kTagTagKanten2Neu, 12 + 3, 0, {true, true, true, false, true, 0, true}},
        {"a line type of 21", kTagTagKanten2Neu, 5, 21, {true, true, true, false, true, 0, true}},
        // What the compaction after the read would drop, and with it more
        // faces and edges, refuses the file at the word that shows it.
        {"an edge end of 0", kTagKanten1, 12 + 4, 0, {}, true},
        {"an edge face below 0", kTagKanten1, 36 + 1, -1, {}, true},
        {"a face entry of 0", kTagFlaechen, 7, 0, {}, true},
        {"a loop closed on another point", kTagFlaechen, 7, -3, {}, true},
        {"a face without entries", kTagFlaechen, 24 + 2 * 5 + 1, 0, {}, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Bytes b = good;
        if (k.tag) patch_int(b, k.tag, k.index, k.value);
        Doc doc;
        Reader r;
        if (k.refused) {
            EXPECT_NE(read_bytes(b, doc.d, r), 0);
            EXPECT_EQ(r->damage.what, ProjfileFailure::bad_reference);
            EXPECT_EQ(r->damage.tag, k.tag);
            continue;
        }
        ASSERT_EQ(read_bytes(b, doc.d, r), 0);
        const ProjfileGeometryFacts& f = r->geometry;
        EXPECT_EQ(f.references_valid, k.facts.references_valid);
        EXPECT_EQ(f.face_runs_valid, k.facts.face_runs_valid);
        EXPECT_EQ(f.face_entries_positive, k.facts.face_entries_positive);
        EXPECT_EQ(f.edge_pens_in_range, k.facts.edge_pens_in_range);
        EXPECT_EQ(f.parts_compact, k.facts.parts_compact);
        EXPECT_TRUE(f.ref_point_ids_known);
        EXPECT_EQ(static_cast<int>(f.ref_point_id_max), doc_ref_point_id_max(*doc.d));
        expect_point_extents(f, doc.d);
        // The values themselves are read as they are.
        if (k.tag == kTagFlaechen && k.index < 24) {
            EXPECT_EQ(doc->faces.indices[k.index + 1], k.value);
        }
    }
}

// A large table is read and checked a piece at a time: damage just before
// or just after any place where a piece may end (every power of two of
// elements from 2^16 on) is found as it is anywhere else. Boards of 8
// points, 12 edges and 6 faces of 4 entries each; a reference into another
// board (which the compaction would drop) and a run that leaves the point
// list refuse it.
TEST_F(ProjectFile, DamageWhereAPieceOfALargeTableEndsIsFound) {
    constexpr int kBoards = 21846;  // 131,076 faces, 262,152 edges, 524,304 entries
    Doc source;
    for (int i = 0; i < kBoards; ++i)
        ASSERT_GT(kitchen::add_board(source.d, 700.0 * (i % 100), 700.0 * (i / 100), 0, 600, 19,
                                     720, 1 + i % 20),
                  0);
    const int E = source->edges.count, F = source->faces.count, FI = source->faces.index_used;
    ASSERT_EQ(F, 6 * kBoards);
    // Read from the file itself, as a project is opened: large columns go
    // past the stream's buffer.
    const std::string file = write(source.d);
    auto read_model = [&file](Reader& r) {
        Doc doc;
        int32_t info[PROJFILE_INFO_BLOCK];
        FILE* f = std::fopen(file.c_str(), "rb");
        const int rc = projfile_read_model_tables(f, doc.d, info, nullptr, r.get());
        std::fclose(f);
        return rc;
    };
    // The data offset of a section, and one value of the file put in place.
    auto data_offset = [&file](int tag) {
        Reader r;
        FILE* f = std::fopen(file.c_str(), "rb");
        EXPECT_EQ(projfile_read_header(f, r.get()), 0);
        std::fclose(f);
        return r->slots[tag].offset;
    };
    auto put_value = [&file](int64_t at, int32_t value) {
        FILE* f = std::fopen(file.c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fseek(f, static_cast<long>(at), SEEK_SET), 0);
        ASSERT_EQ(std::fwrite(&value, 4, 1, f), 1u);
        std::fclose(f);
    };
    const int64_t faces_at = data_offset(kTagFlaechen), edges_at = data_offset(kTagKanten1);
    {
        Reader r;
        ASSERT_EQ(read_model(r), 0);
        ASSERT_TRUE(r->geometry.parts_compact);
    }
    enum Kind { edge_end_elsewhere, entry_elsewhere, run_longer, run_start_negative };
    struct Case {
        const char* name;
        Kind kind;
        int first, last;  // the elements around each piece's end
    } cases[] = {
        {"an edge's end in the first board", edge_end_elsewhere, 1, E},
        {"a face entry in the first board", entry_elsewhere, 1, FI},
        // The next face's run no longer starts where this one ends.
        {"a face's run one entry longer", run_longer, 1, F - 1},
        {"a face's run starting below 0", run_start_negative, 1, F},
    };
    for (const Case& k : cases) {
        for (int64_t end = int64_t{1} << 16; end < k.last; end *= 2) {
            for (int64_t at = end; at <= end + 1; ++at) {
                if (at < k.first || at > k.last) continue;
                SCOPED_TRACE(std::string(k.name) + ", element " + std::to_string(at));
                // FLAECHEN: the FI entries, then {start, count} per face;
                // KANTEN1: runs of E starts, ends, first and second faces.
                int tag = kTagFlaechen;
                int64_t index = 0;
                int32_t value = 0, was = 0;
                switch (k.kind) {
                    case edge_end_elsewhere:
                        tag = kTagKanten1;
                        index = E + at - 1;
                        value = 1;
                        was = source->edges.end[at];
                        break;
                    case entry_elsewhere:
                        index = at - 1;
                        value = 1;
                        was = source->faces.indices[at];
                        break;
                    case run_longer:
                        index = FI + 2 * (at - 1) + 1;
                        was = source->faces.records[at].count;
                        value = was + 1;
                        break;
                    case run_start_negative:
                        index = FI + 2 * (at - 1);
                        was = source->faces.records[at].start;
                        value = -1;
                        break;
                }
                const int64_t place = (tag == kTagKanten1 ? edges_at : faces_at) + 20 + 4 * index;
                put_value(place, value);
                Reader r;
                EXPECT_EQ(read_model(r), -1);
                EXPECT_EQ(r->error.what, ProjfileFailure::bad_reference);
                EXPECT_EQ(r->error.tag, tag);
                // A longer run is found where it takes the next face's
                // first entry (or reaches the next board's points).
                if (k.kind != run_longer) {
                    EXPECT_EQ(r->error.offset, place);
                }
                put_value(place, was);
            }
        }
    }
}

// Coordinates that are not finite stay out of the measured extents, in the
// pairs of points taken together and in the point left over alike.
TEST_F(ProjectFile, PointExtentsLeaveOutCoordinatesThatAreNotFinite) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double xyz[7][3] = {{1, 2, 3},    {nan, -5, inf}, {-inf, 8, 9},    {4, nan, -2},
                              {0, 0, -0.0}, {6, 1, 1},      {inf, -inf, nan}};
    Doc source, back;
    for (const auto& c : xyz) doc_add_point(source.d, 0, c[0], c[1], c[2], 0);
    Reader r;
    ASSERT_EQ(read_bytes(file_bytes(write(source.d)), back.d, r), 0);
    expect_point_extents(r->geometry, back.d);
    EXPECT_EQ(r->geometry.point_min[0], 0);
    EXPECT_EQ(r->geometry.point_max[1], 8);
    EXPECT_EQ(r->geometry.point_max[2], 9);
}

// Many points are taken several at a time in wide lanes, the rest two at a
// time and the last one alone: an extreme or a value that is not finite in
// each of those places counts as it does alone.
TEST_F(ProjectFile, PointExtentsOfManyPointsAreThoseOfEachPoint) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    Doc source, back;
    for (int i = 0; i < 19; ++i) {
        double xyz[3] = {1.0 * i, -1.0 * i, 2.0 * i};
        if (i == 3) xyz[0] = nan;
        if (i == 5) xyz[1] = inf;
        if (i == 10) xyz[2] = -inf;
        if (i == 12) xyz[0] = 1e300;   // in the wide lanes
        if (i == 17) xyz[1] = -1e300;  // two at a time
        if (i == 18) xyz[2] = 1e299;   // alone
        doc_add_point(source.d, 0, xyz[0], xyz[1], xyz[2], 0);
    }
    Reader r;
    ASSERT_EQ(read_bytes(file_bytes(write(source.d)), back.d, r), 0);
    expect_point_extents(r->geometry, back.d);
    EXPECT_EQ(r->geometry.point_max[0], 1e300);
    EXPECT_EQ(r->geometry.point_min[1], -1e300);
    EXPECT_EQ(r->geometry.point_max[2], 1e299);
    EXPECT_EQ(r->geometry.point_min[2], 0);
}

// An extent of zero takes the sign of the first zero on its axis, as a walk
// point by point gives it, wherever the zeros of either sign fall: in the
// wide lanes, in the pairs, in the point left over, or across those.
TEST_F(ProjectFile, PointExtentsOfZeroKeepTheFirstZerosSign) {
    struct Set {
        int point, axis;
        double value;
    };
    struct Case {
        const char* name;
        int points;
        double base;  // every coordinate not set
        std::vector<Set> set;
        int axis;  // the axis whose extents are zero or touch zero
        bool min_negative, max_negative;
    };
    const Case cases[] = {
        {"nine at the origin, the ninth x -0", 9, 0.0, {{8, 0, -0.0}}, 0, false, false},
        {"nine at the origin, the first x -0", 9, 0.0, {{0, 0, -0.0}}, 0, true, true},
        {"pairs: +0 in the second point, -0 in the third",
         3,
         1.0,
         {{1, 0, 0.0}, {2, 0, -0.0}},
         0,
         false,
         false},
        {"pairs: -0 in the second point, +0 in the third",
         3,
         1.0,
         {{1, 0, -0.0}, {2, 0, 0.0}},
         0,
         true,
         false},
        {"wide lanes: +0 at point 9, -0 at point 16",
         19,
         1.0,
         {{9, 1, 0.0}, {16, 1, -0.0}},
         1,
         false,
         false},
        {"wide lanes: -0 at point 1, +0 at point 8",
         19,
         1.0,
         {{1, 1, -0.0}, {8, 1, 0.0}},
         1,
         true,
         false},
        {"wide lanes, pairs, last: +0 at point 3, -0 at 17 and 18",
         19,
         1.0,
         {{3, 2, 0.0}, {17, 2, -0.0}, {18, 2, -0.0}},
         2,
         false,
         false},
        {"maximum zero: +0 at point 19, -0 at point 20 in the next pair",
         23,
         -1.0,
         {{19, 2, 0.0}, {20, 2, -0.0}},
         2,
         true,
         false},
        {"maximum zero: +0 in the last point, -0 in the wide lanes",
         17,
         -1.0,
         {{16, 0, 0.0}, {7, 0, -0.0}},
         0,
         true,
         true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<std::array<double, 3>> xyz(k.points, {k.base, k.base, k.base});
        for (const Set& c : k.set) xyz[c.point][c.axis] = c.value;
        Doc source, back;
        for (const auto& c : xyz) doc_add_point(source.d, 0, c[0], c[1], c[2], 0);
        Reader r;
        ASSERT_EQ(read_bytes(file_bytes(write(source.d)), back.d, r), 0);
        expect_point_extents(r->geometry, back.d);
        EXPECT_EQ(std::signbit(r->geometry.point_min[k.axis]), k.min_negative);
        EXPECT_EQ(std::signbit(r->geometry.point_max[k.axis]), k.max_negative);
    }
}

TEST_F(ProjectFile, BadFaceRecordIsTheFaceReadersOwnCode) {
    ContainerBuilder c;
    c.standard_header().section<int32_t>("FLAECHEN", 4, {1, 2, 3, 4, 1, 4, 3, 5});
    Reader r;
    const Bytes bytes = c.bytes();
    FILE* f = fixture_open(bytes);
    ASSERT_EQ(projfile_read_header(f, r.get()), 0);
    int* list = nullptr;
    FaceRecord* records = nullptr;
    EXPECT_EQ(projfile_read_faces(f, 2, 4, &list, &records, r.get()), -5);
    EXPECT_EQ(r->error.tag, 8);
    EXPECT_EQ(projfile_read_faces(f, -1, 4, &list, &records, r.get()), -1);
    std::free(list);
    std::free(records);
    std::fclose(f);
}

TEST_F(ProjectFile, TruncatedPointsFail) {
    std::vector<double> points(23, 1.0);
    ContainerBuilder c;
    c.standard_header()
        .section<int32_t>("INFO", 4, info_block(8, 0, 0, 0, 0))
        .section<double>("PUNKTE", 7, points)
        .count(24);
    Doc doc;
    Reader r;
    EXPECT_EQ(read_bytes(c.bytes(), doc.d, r), -1);
    EXPECT_EQ(r->error.tag, 9);
}

// ---- saving ------------------------------------------------------------------------

// A stream over a file that fails once `budget` bytes have passed.
struct FailingSink {
    FILE* file;
    long budget;
};

ssize_t sink_write(void* cookie, const char* buf, size_t size) {
    auto* s = static_cast<FailingSink*>(cookie);
    if (static_cast<long>(size) > s->budget) return -1;
    s->budget -= static_cast<long>(size);
    return static_cast<ssize_t>(std::fwrite(buf, 1, size, s->file));
}

int sink_seek(void* cookie, off64_t* offset, int whence) {
    auto* s = static_cast<FailingSink*>(cookie);
    if (fseeko(s->file, *offset, whence) != 0) return -1;
    *offset = ftello(s->file);
    return 0;
}

int sink_close(void* cookie) {
    auto* s = static_cast<FailingSink*>(cookie);
    const int rc = std::fclose(s->file);
    delete s;
    return rc;
}

long g_budget = 0;

FILE* failing_wrap(FILE* file) {
    cookie_io_functions_t io{nullptr, sink_write, sink_seek, sink_close};
    FILE* f = fopencookie(new FailingSink{file, g_budget}, "wb", io);
    if (f) setvbuf(f, nullptr, _IONBF, 0);
    return f;
}

TEST_F(ProjectFile, FailedSaveLeavesTheOldProject) {
    Doc doc;
    for (int i = 0; i < 20; ++i)
        ASSERT_GT(kitchen::add_board(doc.d, i * 100.0, 0, 0, 19, 560, 720, 2), 0);
    const std::string target = path("kitchen.kvo");
    const Bytes old = {'o', 'l', 'd', ' ', 'p', 'r', 'o', 'j', 'e', 'c', 't'};
    for (long budget : {0L, 100L, 5000L, 11000L, 20000L}) {
        SCOPED_TRACE(budget);
        put_file(target, old);
        g_budget = budget;
        projfile_set_write_stream_wrap(failing_wrap);
        EXPECT_NE(projfile_write_project_body(doc.d, target.c_str()), 0);
        projfile_set_write_stream_wrap(nullptr);
        EXPECT_EQ(file_bytes(target), old);
        EXPECT_EQ(folder_entries(dir_), std::vector<std::string>{"kitchen.kvo"});
    }
    // The same save without the failure replaces the old file.
    EXPECT_EQ(projfile_write_project_body(doc.d, target.c_str()), 0);
    EXPECT_GT(file_bytes(target).size(), 20000u);
    EXPECT_EQ(folder_entries(dir_), std::vector<std::string>{"kitchen.kvo"});
}

// A stream over a file on which one seek, the n-th, fails. A failed seek
// leaves no error on the stream, so only the writers' results can tell.
struct OneFailedSeek {
    FILE* file;
    long seeks_left;
};

ssize_t one_seek_write(void* cookie, const char* buf, size_t size) {
    return static_cast<ssize_t>(
        std::fwrite(buf, 1, size, static_cast<OneFailedSeek*>(cookie)->file));
}

int one_seek_seek(void* cookie, off64_t* offset, int whence) {
    auto* s = static_cast<OneFailedSeek*>(cookie);
    if (s->seeks_left-- == 0) return -1;
    if (fseeko(s->file, *offset, whence) != 0) return -1;
    *offset = ftello(s->file);
    return 0;
}

int one_seek_close(void* cookie) {
    auto* s = static_cast<OneFailedSeek*>(cookie);
    const int rc = std::fclose(s->file);
    delete s;
    return rc;
}

long g_failing_seek = 0;

FILE* one_failed_seek_wrap(FILE* file) {
    cookie_io_functions_t io{nullptr, one_seek_write, one_seek_seek, one_seek_close};
    FILE* f = fopencookie(new OneFailedSeek{file, g_failing_seek}, "wb", io);
    if (f) setvbuf(f, nullptr, _IONBF, 0);
    return f;
}

// Whatever step fails, a save either answers 0 with the whole project in
// place or answers an error with the old file untouched: never an error
// over a replaced file, nor success over the old one.
TEST_F(ProjectFile, EverySaveThatFailsKeepsTheOldFile) {
    Doc doc;
    for (int i = 0; i < 3; ++i)
        ASSERT_GT(kitchen::add_board(doc.d, i * 100.0, 0, 0, 19, 560, 720, 2), 0);
    const Bytes good = file_bytes(write(doc.d, "good.kvo"));
    const std::string target = path("kitchen.kvo");
    const Bytes old = {'o', 'l', 'd'};
    // Count the seeks of a whole save.
    g_failing_seek = -1;
    projfile_set_write_stream_wrap(one_failed_seek_wrap);
    ASSERT_EQ(projfile_write_project_body(doc.d, target.c_str()), 0);
    EXPECT_EQ(file_bytes(target), good);
    int failed = 0;
    for (long n = 0;; ++n) {
        put_file(target, old);
        g_failing_seek = n;
        const int rc = projfile_write_project_body(doc.d, target.c_str());
        const Bytes now = file_bytes(target);
        if (rc == 0) {
            // Past the last seek: the save went through.
            EXPECT_EQ(now, good) << "seek " << n;
            break;
        }
        ++failed;
        EXPECT_EQ(now, old) << "seek " << n << " answered " << rc;
        EXPECT_EQ(folder_entries(dir_).size(), 2u) << "seek " << n;
        ASSERT_LT(n, 100000) << "the save never ended";
    }
    projfile_set_write_stream_wrap(nullptr);
    EXPECT_GT(failed, 100);
}

TEST_F(ProjectFile, SaveThroughALinkReplacesTheLinkedProject) {
    Doc doc;
    one_board(doc.d);
    const std::string real = path("real.kvo"), link = path("link.kvo");
    put_file(real, {'o', 'l', 'd'});
    ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
    EXPECT_EQ(projfile_write_project_body(doc.d, link.c_str()), 0);
    struct stat st;
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(file_bytes(real), file_bytes(write(doc.d, "direct.kvo")));
}

// A link that names no file yet is kept and the project is written where
// it points, as editors do, through any number of links and relative ones;
// where the folder it names is missing nothing is written. Links that lead
// in a circle are refused and kept.
TEST_F(ProjectFile, SaveThroughADanglingLinkWritesItsTargetAndALoopIsRefused) {
    Doc doc;
    one_board(doc.d);
    const Bytes direct = file_bytes(write(doc.d, "direct.kvo"));
    ASSERT_EQ(mkdir(path("sub").c_str(), 0755), 0);
    struct Case {
        const char* id;
        std::vector<std::pair<std::string, std::string>> links;  // name, what it names
        std::string written;                                     // "" when refused
    };
    const std::vector<Case> cases = {
        {"relative", {{"a.kvo", "new.kvo"}}, "new.kvo"},
        {"absolute", {{"a.kvo", path("new.kvo")}}, "new.kvo"},
        {"into a folder", {{"a.kvo", "sub/new.kvo"}}, "sub/new.kvo"},
        {"two links", {{"a.kvo", "sub/b.kvo"}, {"sub/b.kvo", "../new.kvo"}}, "new.kvo"},
        {"a missing folder", {{"a.kvo", "nowhere/new.kvo"}}, ""},
        {"itself", {{"a.kvo", "a.kvo"}}, ""},
        {"a circle of two", {{"a.kvo", "b.kvo"}, {"b.kvo", "a.kvo"}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        for (const auto& [name, to] : c.links)
            ASSERT_EQ(symlink(to.c_str(), path(name).c_str()), 0);
        errno = 0;
        const int rc = projfile_write_project_body(doc.d, path("a.kvo").c_str());
        const int error = errno;
        for (const auto& [name, to] : c.links) {
            struct stat st;
            ASSERT_EQ(lstat(path(name).c_str(), &st), 0) << name;
            EXPECT_TRUE(S_ISLNK(st.st_mode)) << name;
        }
        if (c.written.empty()) {
            EXPECT_EQ(rc, -1);
            const bool loop = c.links.back().second != "nowhere/new.kvo";
            EXPECT_EQ(projfile_save_target_fault(path("a.kvo").c_str()),
                      loop ? ProjfileSaveFault::link_loop : ProjfileSaveFault::none);
            EXPECT_EQ(error, loop ? ELOOP : ENOENT);
        } else {
            EXPECT_EQ(rc, 0);
            EXPECT_EQ(file_bytes(path(c.written)), direct);
            EXPECT_EQ(file_bytes(path("a.kvo")), direct);
            std::remove(path(c.written).c_str());
        }
        for (const auto& [name, to] : c.links) std::remove(path(name).c_str());
        // Nothing else was left behind.
        std::vector<std::string> left = folder_entries(dir_), sub = folder_entries(path("sub"));
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"direct.kvo", "sub"}));
        EXPECT_TRUE(sub.empty());
    }
}

TEST_F(ProjectFile, PathThatCannotBeCreatedLeavesNoFile) {
    Doc doc;
    one_board(doc.d);
    EXPECT_EQ(projfile_write_project_body(doc.d, path("missing/p.kvo").c_str()), -1);
    EXPECT_TRUE(folder_entries(dir_).empty());
}

// ---- the sample --------------------------------------------------------------------

TEST_F(ProjectFile, SampleProjectReadsBackAsTheKitchen) {
    const std::string sample = std::string(KV_SOURCE_DIR) + "/examples/sample.kvo";
    Doc kitchen_doc, back;
    ASSERT_TRUE(kitchen::build_kitchen(kitchen_doc.d));
    EXPECT_EQ(kitchen_doc->groups.count,
              5);  // one a cabinet; groups reach the file with their sections
    Reader r;
    ASSERT_EQ(read_bytes(file_bytes(sample), back.d, r), 0);
    EXPECT_EQ(back->parts.count, 27);
    EXPECT_EQ(back->points.count, 27 * 8);
    EXPECT_EQ(back->faces.count, 27 * 6);
    expect_same_tables(kitchen_doc.d, back.d);
    EXPECT_STREQ(back->unit_name, "mm");
}

}  // namespace KV_FILE_ID

// Loading projects into the open Document: the sample and written projects
// over a modified Document, the fix-ups of layers, current values, faces and
// the view, background images and coordinate systems, the settings that
// drop loaded tables, and files that fail.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/app_settings.h"
#include "container_builder.h"
#include "drawing2d/hatch_styles.h"
#include "model/attribute_columns.h"
#include "model/compaction.h"
#include "model/document.h"
#include "model/geometry_tables.h"
#include "model/layers.h"
#include "model/part_info_columns.h"
#include "model/part_slots.h"
#include "model/part_table.h"
#include "model/pens.h"
#include "model/ref_points.h"
#include "model/scales_images.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "plot/plot_sheets.h"
#include "projectfile/load_project.h"
#include "projectfile/open_project.h"
#include "projectfile/project_reader.h"
#include "projectfile/project_writer.h"
#include "projectfile/section_catalogue.h"
#include "projectfile/section_container.h"
#include "projectfile/undo.h"
#include "section_probe.h"
#include "test_env.h"
#include "tools/make_sample/kitchen_model.h"
#include "views/view_services.h"
#include "tests/support/test_document.h"

namespace KV_FILE_ID {
using namespace kvtest;

using Bytes = std::vector<unsigned char>;

using Doc = StartedDocument;

// Overwrites int `index` of section `tag` in a written file.
void patch_int(const std::string& path, int tag, int64_t index, int32_t value) {
    Bytes b = file_bytes(path);
    auto r = std::make_unique<ProjfileReader>();
    projfile_reader_init(r.get());
    FILE* f = fixture_open(b);
    ASSERT_EQ(projfile_read_header(f, r.get()), 0);
    std::fclose(f);
    const int64_t at = r->slots[tag].offset + 20 + 4 * index;
    ASSERT_GT(r->slots[tag].offset, 0) << "section " << tag;
    std::memcpy(&b[static_cast<size_t>(at)], &value, 4);
    put_file(path, b);
}

std::string sample_path() {
    return std::string(KV_SOURCE_DIR) + "/examples/sample.kvo";
}

void expect_same_geometry(Document* a, Document* b) {
    ASSERT_EQ(b->points.count, a->points.count);
    ASSERT_EQ(b->edges.count, a->edges.count);
    ASSERT_EQ(b->faces.count, a->faces.count);
    ASSERT_EQ(b->faces.index_used, a->faces.index_used);
    ASSERT_EQ(b->parts.count, a->parts.count);
    for (int i = 4; i <= 3 * a->points.count + 3; ++i)
        EXPECT_EQ(a->points.coords[i], b->points.coords[i]) << i;
    for (int e = 1; e <= a->edges.count; ++e) {
        EXPECT_EQ(a->edges.start[e], b->edges.start[e]) << e;
        EXPECT_EQ(a->edges.end[e], b->edges.end[e]) << e;
        EXPECT_EQ(a->edges.face1[e], b->edges.face1[e]) << e;
        EXPECT_EQ(a->edges.face2[e], b->edges.face2[e]) << e;
        EXPECT_EQ(a->edges.pen[e], b->edges.pen[e]) << e;
        EXPECT_EQ(a->edges.linetype[e], b->edges.linetype[e]) << e;
    }
    for (int i = 1; i <= a->faces.index_used; ++i)
        EXPECT_EQ(a->faces.indices[i], b->faces.indices[i]) << i;
    for (int f = 1; f <= a->faces.count; ++f) {
        EXPECT_EQ(a->faces.records[f].count, b->faces.records[f].count) << f;
        EXPECT_EQ(a->faces.records[f].start, b->faces.records[f].start) << f;
    }
    for (int p = 1; p <= a->parts.count; ++p) {
        EXPECT_EQ(std::memcmp(&a->parts.entries[p], &b->parts.entries[p], sizeof(PartEntry)), 0)
            << "part " << p;
        const int n = doc_part_ref_point_count(*a, p);
        ASSERT_EQ(doc_part_ref_point_count(*b, p), n) << "part " << p;
        for (int j = 1; j <= n; ++j)
            for (int k = 1; k <= 3; ++k)
                EXPECT_EQ(a->part_refpts.coords[p][3 * j + k], b->part_refpts.coords[p][3 * j + k])
                    << p << "/" << j;
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(a->own_coos[6 * p + k], b->own_coos[6 * p + k]) << "system of part " << p;
        if (n < 1) continue;
        ASSERT_NE(b->part_refpts.types[p], nullptr) << "part " << p;
        ASSERT_NE(b->part_refpts.ids[p], nullptr) << "part " << p;
        for (int j = 1; j <= n; ++j) {
            EXPECT_EQ(a->part_refpts.types[p][j], b->part_refpts.types[p][j]) << p << "/" << j;
            EXPECT_EQ(a->part_refpts.ids[p][j], b->part_refpts.ids[p][j]) << p << "/" << j;
        }
    }
}

class LoadProject : public ::testing::Test {
protected:
    void SetUp() override {
        doc_geometry_cleanup();
        doc_document_cleanup();
        platform_message_box_set_scripted(true);
        platform_file_dialog_set_scripted(true);
        projfile_modified_flag(0);
        view_selected_type(0);
        dir_ = kv_test_fresh_dir("load_project");
    }
    void TearDown() override {
        Sperre_KVO(0, "");
        ui2_set_current_profile(nullptr);
        projfile_modified_flag(0);
    }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    std::string write(Document* doc, const std::string& name = "p.kvo") {
        const std::string p = path(name);
        EXPECT_EQ(projfile_write_project_body(doc, p.c_str()), 0);
        return p;
    }

    // A Document that the open must replace: one board, a name, modified.
    static void make_modified(Document* d) {
        kitchen::add_board(d, 900, 900, 900, 5, 5, 5, 3);
        doc_set_file_name(d, "/old/place.kvo", nullptr);
        projfile_modified_flag(1);
    }

    std::string dir_;
};

// =============================================================================

TEST_F(LoadProject, SampleLoadsOverAModifiedDocument) {
    Doc kitchen_doc, doc;
    ASSERT_TRUE(kitchen::build_kitchen(kitchen_doc.d));
    make_modified(doc.d);
    const std::string sample = sample_path();
    platform_message_box_queue_answer(IDNO);  // do not save the changes
    projfile_open_project_command(doc.d, sample.c_str(), 0);
    ASSERT_EQ(platform_message_box_shown().size(), 1u);
    EXPECT_EQ(doc->parts.count, 27);
    expect_same_geometry(kitchen_doc.d, doc.d);
    // The kitchen's named layers with their pens.
    for (int l = 1; l <= 256; ++l) {
        EXPECT_STREQ(doc->layers.names[l], kitchen_doc->layers.names[l]) << "layer " << l;
        EXPECT_EQ(doc_layer_pen(*doc.d, l), doc_layer_pen(*kitchen_doc.d, l)) << "layer " << l;
    }
    EXPECT_STREQ(doc->unit_name, "mm");
    EXPECT_EQ(projfile_modified_flag(-1), 0);
    EXPECT_EQ(doc->file_name, "sample.kvo");
    EXPECT_EQ(doc->file_path, sample);
    EXPECT_GE(doc->lights.count, 1);
    // The sample carries the default pens: pens of zero would draw its model black.
    double screen[40][3], print[20][3], widths[20];
    doc_monitor_pen_colours_defaults(screen);
    doc_plot_pens_defaults(widths, print);
    for (int pen = 1; pen <= 20; ++pen) {
        EXPECT_DOUBLE_EQ(doc->pens.widths[pen], widths[pen - 1]) << "pen " << pen;
        for (int c = 0; c < 3; ++c) {
            EXPECT_DOUBLE_EQ(doc->pens.screen[pen][c], screen[pen][c]) << "pen " << pen;
            EXPECT_DOUBLE_EQ(doc->pens.print[pen][c], print[pen - 1][c]) << "pen " << pen;
        }
    }
}

TEST_F(LoadProject, WrittenProjectComesBackWithItsTables) {
    Doc source, doc;
    ASSERT_GT(kitchen::add_board(source.d, 0, 0, 0, 10, 20, 30, 1, 3), 0);
    ASSERT_GT(kitchen::add_board(source.d, 50, 0, 0, 10, 20, 30, 4, 6), 0);
    for (int k = 0; k < 12; ++k) source->own_coos[6 + k] = 0.25 * k;
    doc_set_current_layer(source.d, 5);
    doc_set_current_pen(source.d, 9);
    doc_set_current_linetype(source.d, 2);
    const std::string p = write(source.d);

    make_modified(doc.d);
    platform_message_box_queue_answer(IDNO);
    projfile_open_project_command(doc.d, p.c_str(), 0);
    expect_same_geometry(source.d, doc.d);
    EXPECT_EQ(doc_current_layer(*doc.d), 5);
    EXPECT_EQ(doc_current_pen(*doc.d), 9);
    EXPECT_EQ(doc_current_linetype(*doc.d), 2);
    EXPECT_EQ(doc->file_name, "p.kvo");
    EXPECT_EQ(projfile_modified_flag(-1), 0);
}

// The reader checks each part's entries and edges as it reads them and
// the load leaves out the compaction only when it found nothing to do: an
// edge whose only face sits in its second place is still repaired as the
// compaction of the read tables repairs it. An element that reaches into
// another part would be dropped there, and the edges of its faces with it:
// that file is refused, naming the section of the element.
TEST_F(LoadProject, ElementsOutsideTheirPartsAreRepairedAsBefore) {
    // Two boards of 8 points, 6 faces (24 entries) and 12 edges each:
    // KANTEN1 holds the 24 edges' starts, then ends, first and second faces.
    struct Case {
        const char* name;
        int tag;
        int64_t index;
        int32_t value;
        bool refused = false;
    } cases[] = {
        {"as written", 0, 0, 0},
        {"an edge keeps its face in the second place only", kTagKanten1, 48 + 4, 0},
        {"a face entry names the other board's point", kTagFlaechen, 5, 9, true},
        {"an edge end names the other board's point", kTagKanten1, 24 + 3, -10, true},
        {"an edge names the other board's face", kTagKanten1, 48 + 2, 7, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Doc source, loaded, expected;
        ASSERT_GT(kitchen::add_board(source.d, 0, 0, 0, 10, 20, 30, 1, 3), 0);
        ASSERT_GT(kitchen::add_board(source.d, 50, 0, 0, 10, 20, 30, 4, 6), 0);
        const std::string p = write(source.d);
        if (k.tag) patch_int(p, k.tag, k.index, k.value);
        // The read tables, repaired and compacted on their own.
        auto reader = std::make_unique<ProjfileReader>();
        projfile_reader_init(reader.get());
        FILE* f = std::fopen(p.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        if (k.refused) {
            EXPECT_NE(projfile_read_object_file(f, expected.d, 0, nullptr, reader.get()), 0);
            std::fclose(f);
            EXPECT_EQ(reader->damage.what, ProjfileFailure::bad_reference);
            EXPECT_EQ(reader->damage.tag, k.tag);
            EXPECT_NE(projfile_load_project(loaded.d, p.c_str(), 0), 0);
            continue;
        }
        ASSERT_EQ(projfile_read_object_file(f, expected.d, 0, nullptr, reader.get()), 0);
        std::fclose(f);
        EXPECT_EQ(reader->geometry.parts_compact, k.tag == 0);
        doc_repair_and_compact(expected.d);

        ASSERT_EQ(projfile_load_project(loaded.d, p.c_str(), 0), 0);
        expect_same_geometry(expected.d, loaded.d);
        if (k.tag == 0) expect_same_geometry(source.d, loaded.d);
    }
}

// Elements of no part are kept when they hang together: the second
// board's points, faces and edges without a part entry open in a part of
// their own, every element there. A face of no part on the first board's
// points would be dropped: that file is refused, naming the part table.
TEST_F(LoadProject, ElementsOfNoPartOpenInAPartOfTheirOwn) {
    Doc source, loaded;
    ASSERT_GT(kitchen::add_board(source.d, 0, 0, 0, 10, 20, 30, 1, 3), 0);
    ASSERT_GT(kitchen::add_board(source.d, 50, 0, 0, 10, 20, 30, 4, 6), 0);
    source->parts.count = 1;
    const std::string p = write(source.d);
    source->parts.count = 2;
    ASSERT_EQ(projfile_load_project(loaded.d, p.c_str(), 0), 0);
    EXPECT_EQ(loaded->points.count, 16);
    EXPECT_EQ(loaded->faces.count, 12);
    EXPECT_EQ(loaded->edges.count, 24);
    ASSERT_EQ(loaded->parts.count, 2);
    EXPECT_EQ(doc_part_type(*loaded.d, 2), 67);
    EXPECT_EQ(doc_part_first_face(*loaded.d, 2), 7);
    EXPECT_EQ(doc_part_last_edge(*loaded.d, 2), 24);

    // Face 7 (the second board's first) on a point of the first board.
    patch_int(p, kTagFlaechen, 24, 1);
    Doc refused;
    EXPECT_NE(projfile_load_project(refused.d, p.c_str(), 0), 0);
    EXPECT_EQ(projfile_last_load_error().section, "MAKROS");
}

// The faces' hatch entries and the parts' attribute columns come back as
// written; the Document keeps no hatch entries when no face of the file has
// any, and the faces before the first keyed one hold empty entries.
TEST_F(LoadProject, HatchEntriesAndPartAttributesComeBack) {
    for (const bool keyed : {true, false}) {
        SCOPED_TRACE(keyed ? "keyed faces" : "no keyed face");
        Doc source, doc;
        for (int k = 0; k < 3; ++k)
            ASSERT_GT(kitchen::add_board(source.d, 50.0 * k, 0, 0, 10, 20, 30, 1 + k), 0);
        ASSERT_EQ(doc_faces_alloc_hatch(source.d), 0);
        int key = 0;
        if (keyed) {
            HatchStyle style{};
            style.type = 1;
            style.angle = 30;
            style.spacing = 2.5;
            style.pen = 4;
            const int slot = hatch_style_append(source.d, &style);
            ASSERT_GT(slot, 0);
            key = source->hatch_styles[slot].key;
            hatch_set_face_hatch_key(source.d, 8, key);
            hatch_set_face_hatch_key(source.d, 15, key);
        }
        ASSERT_EQ(doc_part_set_name(source.d, 2, "second"), 0);
        ASSERT_EQ(doc_part_set_multiplier(source.d, 3, 2.5), 0);
        ASSERT_EQ(doc_part_set_gamma(source.d, 1, 0.75, 0), 0);
        const std::string p = write(source.d);

        make_modified(doc.d);
        ASSERT_EQ(projfile_load_project(doc.d, p.c_str(), 0), 0);
        ASSERT_EQ(doc->faces.count, 18);
        if (!keyed) {
            EXPECT_EQ(doc->faces.hatch, nullptr);
        } else {
            ASSERT_NE(doc->faces.hatch, nullptr);
            for (int f = 1; f <= 18; ++f) {
                SCOPED_TRACE(f);
                const FaceHatchEntry& e = doc->faces.hatch[f];
                EXPECT_EQ(e.hatchKey, f == 8 || f == 15 ? key : 0);
                EXPECT_EQ(e.coveringId, 0);
                EXPECT_EQ(e.edgeSlot, 0);
            }
        }
        for (int part = 1; part <= 3; ++part) {
            SCOPED_TRACE(part);
            EXPECT_STREQ(doc_part_name(*doc.d, part), part == 2 ? "second" : "");
            ASSERT_NE(doc->part_attributes.multiplier, nullptr);
            EXPECT_EQ(doc->part_attributes.multiplier[part], part == 3 ? 2.5 : 1.0);
            EXPECT_EQ(doc_part_gamma(*doc.d, part),
                      part == 1 ? 0.75 : doc_part_gamma(*source.d, part));
            EXPECT_EQ(doc_part_layer_of(*doc.d, part), doc_part_layer_of(*source.d, part));
        }
    }
}

// The parts a load replaces take their numbers with them: the loaded parts
// are numbered on from the counter alone, and the highest number in use is
// theirs, however high the parts before them went.
TEST_F(LoadProject, LoadedPartsAreNumberedOnFromTheCounterAlone) {
    Doc source, doc;
    for (int k = 0; k < 2; ++k)
        ASSERT_GT(kitchen::add_board(source.d, 50.0 * k, 0, 0, 10, 20, 30, 1), 0);
    const std::string p = write(source.d);
    for (int k = 0; k < 4; ++k) {
        const int part = kitchen::add_board(doc.d, 50.0 * k, 0, 0, 10, 20, 30, 1);
        ASSERT_GT(part, 0);
        doc_part_set_persistent_number(doc.d, part, 1000 * (k + 1));
    }
    const int counter = doc_persistent_counter();
    const int increment = doc_persistent_increment();
    doc_set_persistent_increment(doc.d, 2);
    doc_set_persistent_counter(doc.d, 0);
    EXPECT_EQ(doc_part_persistent_number_max(*doc.d), 4000) << "the parts before the load";

    ASSERT_EQ(projfile_load_project(doc.d, p.c_str(), 0), 0);
    ASSERT_EQ(doc.d->parts.count, 2);
    EXPECT_EQ(doc_part_persistent_number(*doc.d, 1), 2);
    EXPECT_EQ(doc_part_persistent_number(*doc.d, 2), 4);
    EXPECT_EQ(doc_persistent_counter(), 4) << "the counter ends at the last number handed out";
    doc_set_persistent_counter(doc.d, 0);
    EXPECT_EQ(doc_part_persistent_number_max(*doc.d), 4);
    doc_set_persistent_counter(doc.d, counter);
    doc_set_persistent_increment(doc.d, increment);
}

// The scratch's tables move into tables that the reset emptied, whether the
// caller emptied the Document or the load did once the file was read. Either
// way the written geometry and its ids come back, and the tables grow on
// from there.
TEST_F(LoadProject, GeometryComesBackIntoEmptiedAndFilledTables) {
    Doc source;
    ASSERT_GT(kitchen::add_board(source.d, 0, 0, 0, 10, 20, 30, 1, 3), 0);
    ASSERT_GT(kitchen::add_board(source.d, 50, 0, 0, 10, 20, 30, 4, 6), 0);
    ASSERT_EQ(doc_faces_alloc_ids(source.d), 0);
    ASSERT_EQ(doc_edges_alloc_ids(source.d), 0);
    for (int f = 1; f <= source->faces.count; ++f) source->faces.ids[f] = 3000 + f;
    for (int e = 1; e <= source->edges.count; ++e) source->edges.ids[e] = 2000 + e;
    const std::string p = write(source.d);
    for (const bool reset : {true, false}) {
        SCOPED_TRACE(reset ? "emptied tables" : "filled tables");
        Doc doc;
        make_modified(doc.d);
        if (reset) doc_reset(doc.d);
        ASSERT_EQ(projfile_load_project(doc.d, p.c_str(), 0), 0);
        expect_same_geometry(source.d, doc.d);
        ASSERT_NE(doc->faces.ids, nullptr);
        ASSERT_NE(doc->edges.ids, nullptr);
        for (int f = 1; f <= source->faces.count; ++f) EXPECT_EQ(doc->faces.ids[f], 3000 + f);
        for (int e = 1; e <= source->edges.count; ++e) EXPECT_EQ(doc->edges.ids[e], 2000 + e);
        const int faces = doc->faces.count;
        for (int k = 0; k < 3; ++k)
            ASSERT_GT(kitchen::add_board(doc.d, 100.0 * k, 300, 0, 10, 10, 10, 1), 0);
        EXPECT_EQ(doc->faces.count, faces + 18);
        EXPECT_EQ(doc_part_count(*doc.d), 5);
    }
}

// A load keeps the parts' reference points in one block (the table's pool),
// whether the table changes hands whole or item by item (a file without own
// coordinate systems). Edits afterwards move a growing item out of it, free
// the items around it, and a later load or the end of the Document frees the
// block once: the sanitizers catch a freed item inside it or a leak.
TEST_F(LoadProject, ReferencePointsShareOneBlockThroughEditsAndLoads) {
    for (const bool own_systems : {true, false}) {
        SCOPED_TRACE(own_systems ? "with own systems" : "without own systems");
        Doc source, doc;
        const int counts[] = {3, 0, 5, 2};
        for (int k = 0; k < 4; ++k)
            ASSERT_GT(kitchen::add_board(source.d, 50.0 * k, 0, 0, 10, 20, 30, 1, counts[k]), 0);
        if (!own_systems) {
            std::free(source->own_coos);
            source->own_coos = nullptr;
        }
        const std::string p = write(source.d);
        if (!own_systems) {
            ASSERT_EQ(doc_resize_own_coos(5, &source->own_coos), 0);
        }
        make_modified(doc.d);
        ASSERT_EQ(projfile_load_project(doc.d, p.c_str(), 0), 0);
        expect_same_geometry(source.d, doc.d);
        RefPointTable* t = &doc->part_refpts;
        ASSERT_NE(t->pool, nullptr);
        const auto in_pool = [t](const void* a) {
            const auto* b = static_cast<const unsigned char*>(a);
            return b >= t->pool && b < t->pool + t->pool_bytes;
        };
        for (int part : {1, 3, 4}) {
            EXPECT_TRUE(in_pool(t->coords[part]) && in_pool(t->types[part]) &&
                        in_pool(t->ids[part]))
                << "part " << part;
        }
        EXPECT_EQ(t->coords[2], nullptr);

        // A pooled item that grows moves out with its points.
        const int id3 = t->ids[1][3];
        ASSERT_EQ(doc_part_add_ref_point(doc.d, 1, 7, 8, 9, 0), 4);
        EXPECT_FALSE(in_pool(t->coords[1]));
        EXPECT_EQ(t->ids[1][3], id3);
        EXPECT_EQ(t->coords[1][3 * 3 + 1], source->part_refpts.coords[1][3 * 3 + 1]);
        EXPECT_EQ(t->coords[1][3 * 4 + 3], 9.0);
        // Copies over pooled items, removal of a pooled part, a move.
        doc_refpts_copy_item(3, 1, t);
        EXPECT_EQ(t->counts[3], 4);
        EXPECT_EQ(t->coords[3][3 * 4 + 2], 8.0);
        EXPECT_EQ(doc_remove_last_part(doc.d), 3);
        doc_part_release(doc.d, 2);
        doc_part_move(doc.d, 2, 3);
        EXPECT_EQ(t->counts[2], 4);

        // Loaded again over the edited Document, and the last load is freed
        // with the Document.
        ASSERT_EQ(projfile_load_project(doc.d, p.c_str(), 0), 0);
        expect_same_geometry(source.d, doc.d);
    }
}

// ---- fix-ups ------------------------------------------------------------------

TEST_F(LoadProject, FixUps) {
    struct Case {
        const char* name;
        void (*build)(Document*);
        void (*patch)(const std::string&);
        void (*check)(Document*, int pen_before, int linetype_before);
    } cases[] = {
        {"layer pens and line types 1..20 stay; others become the current ones",
         [](Document* d) {
             kitchen::add_board(d, 0, 0, 0, 1, 1, 1, 1);
             ASSERT_EQ(doc_reset_layer_table(&d->layers), 0);
             d->layers.pens[3] = 7;
             d->layers.linetypes[3] = 7;
             d->layers.pens[4] = 25;
             d->layers.linetypes[4] = 0;
             d->layers.pens[5] = 20;
             d->layers.linetypes[5] = 21;
         },
         nullptr,
         [](Document* d, int pen, int linetype) {
             EXPECT_EQ(doc_layer_pen(*d, 3), 7);
             EXPECT_EQ(doc_layer_linetype(*d, 3), 7);
             EXPECT_EQ(doc_layer_pen(*d, 4), pen);
             EXPECT_EQ(doc_layer_linetype(*d, 4), linetype);
             EXPECT_EQ(doc_layer_pen(*d, 5), 20);
             EXPECT_EQ(doc_layer_linetype(*d, 5), linetype);
         }},
        {"a stored line type of 53 becomes 5; a stored pen of 0 leaves the current pen",
         [](Document* d) { kitchen::add_board(d, 0, 0, 0, 1, 1, 1, 1); },
         [](const std::string& p) {
             patch_int(p, 61, 5, 0);  // no current layer, so the layer sets nothing
             patch_int(p, 61, 6, 53);
             patch_int(p, 61, 7, 0);
         },
         [](Document* d, int pen, int) {
             EXPECT_EQ(doc_current_linetype(*d), 5);
             EXPECT_EQ(doc_current_pen(*d), pen);
         }},
        {"a stored view type selects that view",
         [](Document* d) { kitchen::add_board(d, 0, 0, 0, 1, 1, 1, 1); },
         [](const std::string& p) { patch_int(p, 61, 8, 2); },
         [](Document*, int, int) { EXPECT_EQ(view_selected_type(-1), 2); }},
        {"without a stored view a model flat in z selects the top view",
         [](Document* d) { kitchen::add_board(d, 0, 0, 3, 10, 10, 0, 1); },
         [](const std::string& p) { patch_int(p, 61, 8, 0); },
         [](Document*, int, int) { EXPECT_EQ(view_selected_type(-1), 1); }},
        {"without a stored view a model flat in y selects view 2",
         [](Document* d) {
             kitchen::add_board(d, 0, 4, 3, 10, 0, 10, 1);
             kitchen::add_board(d, -20, 4, 8, 5, 0, 50, 2);
         },
         [](const std::string& p) { patch_int(p, 61, 8, 0); },
         [](Document*, int, int) { EXPECT_EQ(view_selected_type(-1), 2); }},
        {"without a stored view a model flat in x selects view 3",
         [](Document* d) {
             kitchen::add_board(d, -7, 0, 3, 0, 10, 10, 1);
             kitchen::add_board(d, -7, 30, -8, 0, 5, 50, 2);
         },
         [](const std::string& p) { patch_int(p, 61, 8, 0); },
         [](Document*, int, int) { EXPECT_EQ(view_selected_type(-1), 3); }},
        {"faces with fewer than 6 indices end with all of them positive",
         [](Document* d) {
             const double xy[8][2] = {{0, 0},   {100, 0}, {100, 100}, {0, 100},
                                      {25, 25}, {75, 25}, {75, 75},   {25, 75}};
             for (const auto& q : xy) doc_add_point(d, 0, q[0], q[1], 0.0, 0);
             const int quad[5] = {0, 1, -2, 3, 4};
             ASSERT_EQ(doc_add_face(d, 0, 4, quad), 1);
             const int holed[9] = {0, 1, 2, 3, 4, -5, 8, 7, 6};
             ASSERT_EQ(doc_add_face(d, 0, 8, holed), 2);
         },
         nullptr,
         [](Document* d, int, int) {
             const FaceRecord q = d->faces.records[1];
             for (int k = 0; k < q.count; ++k) EXPECT_GT(d->faces.indices[q.start + k], 0) << k;
             // A face of 6 indices or more keeps its loop marks.
             const FaceRecord h = d->faces.records[2];
             int negative = 0;
             for (int k = 0; k < h.count; ++k) negative += d->faces.indices[h.start + k] < 0;
             EXPECT_EQ(negative, 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Doc source;
        c.build(source.d);
        const std::string p = write(source.d, "fixup.kvo");
        if (c.patch) c.patch(p);
        Doc doc;
        view_selected_type(0);
        const int pen = doc_current_pen(*doc.d), linetype = doc_current_linetype(*doc.d);
        ASSERT_EQ(projfile_load_project(doc.d, p.c_str(), 0), 0);
        c.check(doc.d, pen, linetype);
    }
}

// ---- failures -------------------------------------------------------------------

TEST_F(LoadProject, MissingFileLeavesTheDocumentUntouched) {
    Doc doc;
    make_modified(doc.d);
    const int points = doc->points.count;
    EXPECT_EQ(projfile_load_project(doc.d, path("missing.kvo").c_str(), 0), -1);
    EXPECT_EQ(projfile_last_load_error().fault, ProjfileLoadFault::not_found);
    EXPECT_EQ(doc->points.count, points);
    EXPECT_EQ(doc->file_path, "/old/place.kvo");
    EXPECT_EQ(projfile_modified_flag(-1), 1);
}

// Stored references outside their tables and counts the file cannot hold:
// the open refuses the file, says which section is damaged, and the open
// project, modified as it was, stays.
TEST_F(LoadProject, CorruptFilesLeaveTheOpenProject) {
    Doc board;
    ASSERT_GT(kitchen::add_board(board.d, 1, 2, 3, 600, 19, 720, 2), 0);
    const std::string good = write(board.d, "good.kvo");
    struct Case {
        const char* name;
        int tag;
        int64_t index;
        int32_t value;
        const char* section;  // named by the message
    } cases[] = {
        {"face record with a negative start", 8, 24 + 2 * 2, -1, "FLAECHEN"},
        {"face point beyond P", 8, 7, 9, "FLAECHEN"},
        {"edge end beyond P", 6, 12 + 4, -9, "KANTEN1"},
        {"edge face beyond F", 6, 36 + 1, 7, "KANTEN1"},
        {"part range past its table", 10, 4, 7, "MAKROS"},
        {"point count larger than the file holds", 4, 1, 100000, "PUNKTE"},
        {"negative edge count", 4, 2, -1, "INFO"},
        {"negative reference point count", 11, 0, -2, "REF_PUNKTE1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string p = path("bad.kvo");
        put_file(p, file_bytes(good));
        patch_int(p, c.tag, c.index, c.value);
        Doc doc;
        make_modified(doc.d);
        const int points = doc->points.count;
        platform_message_box_clear_shown();
        EXPECT_EQ(projfile_open_project(doc.d, p.c_str(), 0), -1);
        ASSERT_EQ(platform_message_box_shown().size(), 1u);
        EXPECT_NE(platform_message_box_shown()[0].text.find(std::string("damaged (section ") +
                                                            c.section + ")"),
                  std::string::npos)
            << platform_message_box_shown()[0].text;
        EXPECT_EQ(doc->points.count, points);
        EXPECT_EQ(doc->parts.count, 1);
        EXPECT_EQ(doc->file_path, "/old/place.kvo");
        EXPECT_EQ(projfile_modified_flag(-1), 1);
    }
}

TEST_F(LoadProject, FileThatIsNoProjectFails) {
    const std::string p = path("text.kvo");
    put_file(p, Bytes{'h', 'e', 'l', 'l', 'o'});
    Doc doc;
    make_modified(doc.d);
    EXPECT_EQ(projfile_open_project(doc.d, p.c_str(), 0), -1);
    EXPECT_EQ(projfile_last_load_error().fault, ProjfileLoadFault::not_project);
    EXPECT_EQ(doc->file_path, "/old/place.kvo");
}

// Edges keep their pens 1..20 and line types 1..10 through a write, a load
// and a write: both files hold the same edge sections.
TEST_F(LoadProject, EdgePensAndLineTypesRoundTrip) {
    Doc source;
    for (int i = 0; i < 4; ++i)
        ASSERT_GT(kitchen::add_board(source.d, 700.0 * i, 0, 0, 600, 19, 720, 1 + i), 0);
    ASSERT_GE(source->edges.count, 20);
    for (int e = 1; e <= source->edges.count; ++e) {
        source->edges.pen[e] = 1 + (e - 1) % 20;
        source->edges.linetype[e] = 1 + (e - 1) % 10;
    }
    const std::string first = write(source.d, "first.kvo");
    Doc doc;
    ASSERT_EQ(projfile_load_project(doc.d, first.c_str(), 0), 0);
    ASSERT_EQ(doc->edges.count, source->edges.count);
    for (int e = 1; e <= doc->edges.count; ++e) {
        EXPECT_EQ(doc->edges.pen[e], 1 + (e - 1) % 20) << e;
        EXPECT_EQ(doc->edges.linetype[e], 1 + (e - 1) % 10) << e;
    }
    const Bytes a = file_bytes(first), b = file_bytes(write(doc.d, "second.kvo"));
    const int64_t E = source->edges.count;
    EXPECT_EQ(section_run<int32_t>(a, kTagTagKanten2Neu, PROJFILE_INT32, 2 * E),
              section_run<int32_t>(b, kTagTagKanten2Neu, PROJFILE_INT32, 2 * E));
    EXPECT_EQ(section_run<char>(a, kTagKanten2, PROJFILE_CHAR, 2 * E),
              section_run<char>(b, kTagKanten2, PROJFILE_CHAR, 2 * E));
    EXPECT_EQ(section_run<int32_t>(a, kTagKanten1, PROJFILE_INT32, 4 * E),
              section_run<int32_t>(b, kTagKanten1, PROJFILE_INT32, 4 * E));
}

}  // namespace KV_FILE_ID

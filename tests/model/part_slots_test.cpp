// Part slot life cycle: every per-part table follows a slot through
// clearing, release, copy, move and freeing. One table of rows, one row per
// per-part table: each row can give a slot contents that own memory (tag
// n), and read back the tag a slot holds (0 for an empty slot).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/attribute_columns.h"
#include "model/bvh.h"
#include "model/edge_chains.h"
#include "model/face_centres.h"
#include "model/normals.h"
#include "model/part_boxes.h"
#include "model/part_info_columns.h"
#include "model/part_slots.h"
#include "model/part_table.h"
#include "model/part_thickness.h"
#include "model/scales_images.h"
#include "tests/model/model_fixture.h"
#include "tests/model/part_fixture.h"

namespace KV_FILE_ID {
using namespace kvtest;

int* tag_block(int tag) {
    int* block = static_cast<int*>(std::malloc(2 * sizeof(int)));
    block[0] = tag;
    block[1] = -tag;
    return block;
}

int tag_of(const void* block) {
    return block ? static_cast<const int*>(block)[0] : 0;
}

struct Row {
    const char* table;
    void (*fill)(Document* doc, int part, int tag);
    int (*read)(const Document& doc, int part);
    // A moved-from slot keeps its value in these tables (columns and boxes).
    bool source_keeps_on_move;
    // Copying onto a slot carries the value (part data), or leaves the
    // target empty (derived caches).
    bool copied;
};

const Row kRows[] = {
    {"reference points",
     [](Document* doc, int part, int tag) {
         doc->part_refpts.counts[part] = 1;
         doc->part_refpts.coords[part] = static_cast<double*>(std::calloc(12, sizeof(double)));
         doc->part_refpts.coords[part][4] = tag;
         doc->part_refpts.types[part] = static_cast<int*>(std::calloc(2, sizeof(int)));
         doc->part_refpts.ids[part] = tag_block(tag);
     },
     [](const Document& doc, int part) {
         if (doc.part_refpts.counts[part] == 0) return 0;
         return static_cast<int>(doc.part_refpts.coords[part][4]);
     },
     false, true},
    {"own coordinate system",
     [](Document* doc, int part, int tag) { doc->own_coos[6 * part + 5] = tag; },
     [](const Document& doc, int part) { return static_cast<int>(doc.own_coos[6 * part + 5]); },
     false, true},
    {"attribute columns",
     [](Document* doc, int part, int tag) {
         doc_part_set_designation(doc, part, std::to_string(tag).c_str());
     },
     [](const Document& doc, int part) { return std::atoi(doc_part_designation(doc, part)); }, true,
     true},
    {"info columns",
     [](Document* doc, int part, int tag) {
         doc_part_set_material(doc, part, std::to_string(tag).c_str(), 0);
         doc_part_set_hidden(doc, part, tag, 0);
     },
     [](const Document& doc, int part) {
         const int hidden = doc_part_is_hidden(doc, part);
         return std::atoi(doc_part_material(doc, part)) == hidden ? hidden : -1;
     },
     true, true},
    {"pair link",
     [](Document* doc, int part, int tag) { doc->part_pair_links[4 * part + 2] = tag; },
     [](const Document& doc, int part) { return doc.part_pair_links[4 * part + 2]; }, false, false},
    {"box caches",
     [](Document* doc, int part, int tag) {
         doc->box_cache[part] = BoxCacheEntry{double(tag), 0, 0, 0, 0, 0, 1};
         doc->box_cache_2[part] = BoxCacheEntry{double(tag), 0, 0, 0, 0, 0, 1};
     },
     [](const Document& doc, int part) {
         return doc.box_cache[part].flags ? static_cast<int>(doc.box_cache[part].min_x) : 0;
     },
     true, true},
    {"triangle cache",
     [](Document* doc, int part, int tag) {
         doc->triangles[part] = TriangleCache{1, tag_block(tag), 1, tag_block(tag)};
     },
     [](const Document& doc, int part) { return tag_of(doc.triangles[part].corners); }, false,
     false},
    {"normal cache",
     [](Document* doc, int part, int tag) {
         doc->normals[part] = PartNormalCache{};
         doc->normals[part].flags = 3;
         doc->normals[part].face_normals = reinterpret_cast<double*>(tag_block(tag));
     },
     [](const Document& doc, int part) { return tag_of(doc.normals[part].face_normals); }, false,
     false},
    {"face centres",
     [](Document* doc, int part, int tag) {
         doc->face_centres[part] = FaceCentreCache{1, reinterpret_cast<double*>(tag_block(tag))};
     },
     [](const Document& doc, int part) { return tag_of(doc.face_centres[part].centres); }, false,
     false},
    {"edge lengths",
     [](Document* doc, int part, int tag) {
         doc->edge_lengths[part] = EdgeLengthCache{1, reinterpret_cast<double*>(tag_block(tag))};
     },
     [](const Document& doc, int part) { return tag_of(doc.edge_lengths[part].lengths); }, false,
     false},
    {"adjacency",
     [](Document* doc, int part, int tag) {
         doc->adjacency[part] = EdgeAdjacencyTable{3, reinterpret_cast<uint32_t*>(tag_block(tag)),
                                                   tag_block(tag), nullptr};
     },
     [](const Document& doc, int part) { return tag_of(doc.adjacency[part].hash); }, false, false},
    {"GPU cache",
     [](Document* doc, int part, int tag) { doc->gpu_caches[part].dominant_linetype = tag; },
     [](const Document& doc, int part) { return doc.gpu_caches[part].dominant_linetype; }, false,
     false},
    {"hierarchy",
     [](Document* doc, int part, int tag) {
         doc->part_bvhs[part] =
             PartBvh{1, reinterpret_cast<BvhNode*>(tag_block(tag)), tag_block(tag), 1, 1};
         doc->part_bvhs_built = 1;  // as the hierarchy build marks it
     },
     [](const Document& doc, int part) { return tag_of(doc.part_bvhs[part].nodes); }, false, false},
    {"thickness",
     [](Document* doc, int part, int tag) {
         PartThicknessCache& e = doc->thickness[part];
         std::free(e.areas);  // a target may own areas that it keeps
         e = PartThicknessCache{};
         e.areas_valid = e.pair_searched = e.thickness_valid = 1;
         e.areas = reinterpret_cast<double*>(tag_block(tag));
     },
     [](const Document& doc, int part) {
         const PartThicknessCache& e = doc.thickness[part];
         return e.thickness_valid ? tag_of(e.areas) : 0;
     },
     false, false},
};

// A document of `parts` parts (part k of type -k) with the pair table and
// the thickness cache in use, so that every row has its array.
struct SlotDocument {
    OwnedDocument owned;
    Document* doc = owned.doc;
    explicit SlotDocument(int parts) {
        doc_part_pair_count(doc, 1);
        for (int k = 1; k <= parts; ++k) {
            if (k == 1) {
                EXPECT_EQ(doc_add_part(doc, 0), 1);
                // The pair links and thickness entries exist once pairs and
                // thickness are in use; here they are made by hand.
                const size_t room = static_cast<size_t>(doc->parts.capacity) + 4;
                doc->part_pair_links = static_cast<int*>(std::calloc(4 * room, sizeof(int)));
                doc->thickness =
                    static_cast<PartThicknessCache*>(std::calloc(room, sizeof(PartThicknessCache)));
                EXPECT_EQ(doc_part_gpu_caches_make(doc), 0);
            } else {
                EXPECT_EQ(doc_add_part(doc, 0), k);
            }
            doc_part_set_entry(doc, k, -k, 10 * k, 10 * k + 1, 10 * k, 10 * k, 10 * k, 10 * k + 2);
        }
    }
    void fill(int part, int tag) const {
        for (const Row& row : kRows) row.fill(doc, part, tag);
    }
};

void expect_all(const Document& doc, int part, int tag, const char* when) {
    for (const Row& row : kRows) EXPECT_EQ(row.read(doc, part), tag) << row.table << ", " << when;
}

using PartSlots = ModelTest;

TEST_F(PartSlots, AReleasedSlotTakenAgainReadsEmptyInEveryTable) {
    SlotDocument s(3);
    s.fill(3, 3);
    s.fill(2, 2);
    expect_all(*s.doc, 3, 3, "filled");
    EXPECT_EQ(doc_remove_last_part(s.doc), 2);
    // The slot's memory was freed (AddressSanitizer's leak check at exit);
    // leave stale words in it as a reused slot may hold them.
    s.doc->gpu_caches[3].dominant_linetype = 77;
    s.doc->own_coos[6 * 3 + 5] = 77;
    EXPECT_EQ(doc_add_part(s.doc, 0), 3);
    expect_all(*s.doc, 3, 0, "taken again");
    expect_all(*s.doc, 2, 2, "neighbour");
}

TEST_F(PartSlots, ASlotFreshFromGrowthReadsEmptyAndNothingStaleIsFreed) {
    SlotDocument s(1);
    // Stale words in slot 2, as growth leaves them: pointers that were never
    // allocated. Clearing must forget them, never free them.
    void* const stale = reinterpret_cast<void*>(uintptr_t{0x1000});
    s.doc->part_refpts.counts[2] = 5;
    s.doc->part_refpts.coords[2] = static_cast<double*>(stale);
    s.doc->triangles[2].corners = static_cast<int*>(stale);
    s.doc->normals[2].face_normals = static_cast<double*>(stale);
    s.doc->face_centres[2].centres = static_cast<double*>(stale);
    s.doc->edge_lengths[2].lengths = static_cast<double*>(stale);
    s.doc->adjacency[2].hash = static_cast<uint32_t*>(stale);
    s.doc->part_bvhs[2].nodes = static_cast<BvhNode*>(stale);
    s.doc->thickness[2].areas = static_cast<double*>(stale);
    s.doc->thickness[2].thickness_valid = 1;
    s.doc->box_cache[2].flags = 1;
    s.doc->gpu_caches[2].dominant_linetype = 9;
    s.doc->part_pair_links[4 * 2 + 2] = 9;
    ASSERT_EQ(doc_add_part(s.doc, 0), 2);
    expect_all(*s.doc, 2, 0, "fresh slot");
    EXPECT_EQ(s.doc->thickness[2].areas, nullptr);
}

TEST_F(PartSlots, MoveCarriesEverySlotTableRowByRow) {
    SlotDocument s(9);
    for (int k = 1; k <= 9; ++k) s.fill(k, k);
    doc_part_release(s.doc, 5);  // compaction moves into released slots
    doc_part_move(s.doc, 5, 9);
    for (const Row& row : kRows) {
        EXPECT_EQ(row.read(*s.doc, 5), 9) << row.table << ": slot 5 holds what 9 held";
        EXPECT_EQ(row.read(*s.doc, 9), row.source_keeps_on_move ? 9 : 0)
            << row.table << ": slot 9 after the move";
    }
    // The runs of both entries stay; the type word of 5 is the kind of 9.
    const PartEntry& e5 = s.doc->parts.entries[5];
    const PartEntry& e9 = s.doc->parts.entries[9];
    EXPECT_EQ(e5.type, 9);
    EXPECT_EQ(e5.first_point, 50);
    EXPECT_EQ(e5.last_edge, 52);
    EXPECT_EQ(e9.type, -9);
    EXPECT_EQ(e9.first_point, 90);
    EXPECT_EQ(e9.last_edge, 92);
    // Slot 9 owns no memory: releasing it frees nothing twice.
    EXPECT_EQ(doc_remove_last_part(s.doc), 8);
}

TEST_F(PartSlots, MoveOntoItselfChangesNothing) {
    SlotDocument s(4);
    s.fill(4, 4);
    doc_part_move(s.doc, 4, 4);
    expect_all(*s.doc, 4, 4, "after move(4, 4)");
    EXPECT_EQ(s.doc->parts.entries[4].type, -4);
}

TEST_F(PartSlots, CopyDataCarriesPartDataAndLeavesTheTargetsCachesEmpty) {
    SlotDocument s(3);
    s.fill(1, 1);
    kRows[0].fill(s.doc, 3, 3);  // the target's own reference points are replaced
    doc_part_copy_data(s.doc, 3, 1, 0, 0, 0);
    for (const Row& row : kRows) {
        EXPECT_EQ(row.read(*s.doc, 3), row.copied ? 1 : 0) << row.table << ": target";
        EXPECT_EQ(row.read(*s.doc, 1), 1) << row.table << ": the source keeps its data";
    }
    EXPECT_EQ(s.doc->parts.entries[3].type, 1) << "the kind of a type -1 part";
    EXPECT_NE(s.doc->part_refpts.coords[3], s.doc->part_refpts.coords[1]) << "a deep copy";
}

TEST_F(PartSlots, CopyDataKeepsReferencePointsWhenAskedAndMovesThePairWithTheFlag) {
    SlotDocument s(3);
    s.fill(1, 1);
    kRows[0].fill(s.doc, 3, 3);
    doc_part_copy_data(s.doc, 3, 1, 0, 1, 1);
    EXPECT_EQ(kRows[0].read(*s.doc, 3), 3) << "reference points kept";
    EXPECT_EQ(kRows[4].read(*s.doc, 3), 1) << "pair link moved";
    EXPECT_EQ(kRows[4].read(*s.doc, 1), 0);
}

TEST_F(PartSlots, CopyDataFromANegativeTypeGivesThePositiveKind) {
    SlotDocument s(2);
    doc_part_set_type(s.doc, 1, -8);
    doc_part_copy_data(s.doc, 2, 1, 0, 0, 0);
    EXPECT_EQ(doc_part_type_signed(*s.doc, 2), 8);
    EXPECT_EQ(doc_part_type_signed(*s.doc, 1), -8);
}

// Records the part count seen by the observer when it is told of a removal.
struct RemovalSeen {
    int count_during = -1;
    std::vector<int> elements;
    uint32_t mask = 0;
    static void record(const IntList* elements, uint32_t m1, uint32_t, uint32_t, uint32_t, uint32_t,
                       void* user) {
        auto* seen = static_cast<RemovalSeen*>(user);
        seen->count_during = doc_part_count(theDocument);
        seen->elements = list_values(*elements);
        seen->mask = m1;
    }
};

TEST_F(PartSlots, RemoveLastPartAnnouncesWhileThePartIsStillCounted) {
    TheDocumentGuard guard;
    RemovalSeen seen;
    for (int k = 1; k <= 3; ++k) ASSERT_EQ(doc_add_part(&theDocument, 0), k);
    ASSERT_EQ(doc_observer_add(0x800, 0, 0, 0, 0, RemovalSeen::record, &seen), 0);
    EXPECT_EQ(doc_remove_last_part(&theDocument), 2);
    EXPECT_EQ(seen.count_during, 3);
    EXPECT_EQ(seen.elements, std::vector<int>{3});
    EXPECT_EQ(seen.mask, 0x800u);
    EXPECT_EQ(doc_part_count(theDocument), 2);
}

// Opening slots in a Document without parts: with the tables of released
// parts still there, every slot is cleared of what it held (stale words
// included); in a reset Document the cache arrays come zero-filled and read
// empty without a slot being cleared.
TEST_F(PartSlots, OpenedSlotsReadEmptyInEveryTable) {
    SlotDocument s(3);
    for (int k = 1; k <= 3; ++k) s.fill(k, k);
    for (int k = 3; k >= 1; --k) doc_part_release(s.doc, k);
    s.doc->parts.count = 0;
    s.doc->gpu_caches[2].dominant_linetype = 77;
    s.doc->box_cache[3].flags = 1;
    s.doc->own_coos[6 * 3 + 5] = 77;
    ASSERT_EQ(doc_parts_open_slots(s.doc, 3), 0);
    for (int k = 1; k <= 3; ++k) expect_all(*s.doc, k, 0, "released slots opened");

    OwnedDocument fresh;
    ASSERT_EQ(doc_parts_open_slots(fresh.doc, 1000), 0);
    EXPECT_EQ(fresh->parts.count, 1000);
    EXPECT_GE(fresh->parts.capacity, 1000);
    // Nor a GPU cache array: it is made when a part's display cache is first
    // asked for, zero-filled for the whole room.
    EXPECT_EQ(fresh->gpu_caches, nullptr);
    for (const Row& row : kRows) {
        // A new Document has no pair table and no thickness cache.
        if (row.fill == kRows[4].fill || row.fill == kRows[std::size(kRows) - 1].fill ||
            std::string_view(row.table) == "GPU cache")
            continue;
        for (int k : {1, 500, 1000})
            EXPECT_EQ(row.read(*fresh, k), 0) << row.table << ", slot " << k;
    }
    ASSERT_EQ(doc_part_gpu_caches_make(fresh.doc), 0);
    for (int k : {1, 1000, fresh->parts.capacity + 3}) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&fresh->gpu_caches[k]);
        EXPECT_TRUE(std::all_of(bytes, bytes + sizeof(PartGpuCache),
                                [](unsigned char b) { return b == 0; }))
            << "GPU cache of slot " << k;
    }
}

// The renderer may make its cache array before any part exists. Opening a
// project's slots from the scratch Document still takes the scratch's
// blocks over whole, and the array is made again, all empty, when asked.
TEST_F(PartSlots, SlotsOpenedFromAScratchChangeHandsAfterTheRendererMadeItsArray) {
    OwnedDocument scratch;
    ASSERT_EQ(doc_parts_open_slots(scratch.doc, 3), 0);
    ASSERT_EQ(scratch->parts.capacity, 3);
    scratch->own_coos[6 * 2 + 5] = 77;
    for (int p = 1; p <= 3; ++p) {
        scratch->parts.entries[p].first_face = 10 * p;
        scratch->parts.entries[p].last_face = 10 * p + 4;
    }
    OwnedDocument opened;
    ASSERT_EQ(doc_part_gpu_caches_make(opened.doc), 0);

    EXPECT_EQ(doc_parts_open_slots_from(opened.doc, 3, scratch.doc), 1);
    EXPECT_EQ(opened->parts.count, 3);
    EXPECT_EQ(scratch->own_coos, nullptr);
    EXPECT_EQ(opened->own_coos[6 * 2 + 5], 77);
    // The part entries change hands with their values.
    EXPECT_EQ(scratch->parts.entries, nullptr);
    for (int p = 1; p <= 3; ++p) EXPECT_EQ(doc_part_face_count(*opened.doc, p), 5) << "part " << p;
    EXPECT_EQ(opened->gpu_caches, nullptr);
    ASSERT_EQ(doc_part_gpu_caches_make(opened.doc), 0);
    for (int k = 1; k <= opened->parts.capacity + 3; ++k) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&opened->gpu_caches[k]);
        EXPECT_TRUE(std::all_of(bytes, bytes + sizeof(PartGpuCache),
                                [](unsigned char b) { return b == 0; }))
            << "GPU cache of slot " << k;
    }
}

// The scratch's info and attribute columns change hands with the slots:
// each part keeps its row, a column the scratch lacks reads as a cleared
// row, and the persistent numbers, which the load hands out anew, stay
// with the scratch while the Document's read 0.
TEST_F(PartSlots, SlotsOpenedFromAScratchTakeItsColumnsButTheNumbers) {
    OwnedDocument scratch;
    ASSERT_EQ(doc_parts_open_slots(scratch.doc, 3), 0);
    ASSERT_EQ(scratch->parts.capacity, 3);
    ASSERT_EQ(doc_part_set_designation(scratch.doc, 2, "door"), 0);
    ASSERT_EQ(doc_part_set_multiplier(scratch.doc, 3, 2.5), 0);
    ASSERT_EQ(doc_part_set_gamma(scratch.doc, 1, 0.75, 0), 0);
    ASSERT_EQ(doc_part_set_persistent_number(scratch.doc, 2, 77), 0);
    // The layer and smoothing-angle columns are made by every growth:
    // dropped here, they are the columns the scratch lacks.
    std::free(std::exchange(scratch->part_info.layer, nullptr));
    std::free(std::exchange(scratch->part_info.smoothing_angle, nullptr));
    int32_t* numbers = scratch->part_info.persistent_number;

    OwnedDocument opened;
    doc_set_current_layer(opened.doc, 7);
    ASSERT_EQ(doc_parts_open_slots_from(opened.doc, 3, scratch.doc), 1);
    EXPECT_TRUE(doc_attr_empty(scratch->part_attributes));
    EXPECT_EQ(scratch->part_info.gamma, nullptr);
    EXPECT_EQ(scratch->part_info.persistent_number, numbers);
    for (int p = 1; p <= 3; ++p) {
        SCOPED_TRACE(p);
        EXPECT_STREQ(doc_part_designation(*opened.doc, p), p == 2 ? "door" : "");
        EXPECT_EQ(opened->part_attributes.multiplier[p], p == 3 ? 2.5 : 1.0);
        EXPECT_EQ(doc_part_gamma(*opened.doc, p), p == 1 ? 0.75 : 0.0);
        EXPECT_EQ(doc_part_layer_of(*opened.doc, p), 7);
        EXPECT_EQ(doc_part_smoothing_angle(*opened.doc, p), kInfoDefaultSmoothingAngle);
        EXPECT_EQ(doc_part_persistent_number(*opened.doc, p), 0);
        EXPECT_EQ(doc_part_id(*opened.doc, p), 0);
    }
    EXPECT_EQ(numbers[2], 77);
    // The taken columns grow with the part table.
    const int part = doc_add_part(opened.doc, 0);
    ASSERT_EQ(part, 4);
    EXPECT_STREQ(doc_part_designation(*opened.doc, part), "");
    EXPECT_EQ(opened->part_attributes.multiplier[part], 1.0);
    EXPECT_EQ(doc_part_gamma(*opened.doc, part), 0.0);

    // A Document that still holds a column of its own takes none: its
    // slots are opened and cleared, and the caller copies the rows.
    OwnedDocument other;
    ASSERT_EQ(doc_info_grow_gamma(&other->part_info, 4), 0);
    OwnedDocument second;
    ASSERT_EQ(doc_parts_open_slots(second.doc, 3), 0);
    ASSERT_EQ(doc_part_set_designation(second.doc, 1, "new"), 0);
    EXPECT_EQ(doc_parts_open_slots_from(other.doc, 3, second.doc), 0);
    EXPECT_STREQ(doc_part_designation(*other.doc, 1), "");
    EXPECT_STREQ(doc_part_designation(*second.doc, 1), "new");
}

// Stale words in every table of a slot beyond the count, as a slot that was
// in use before may hold them: pointers that are not its own. Opening the
// slot must forget them, never free them.
void leave_stale_words(Document* doc, int part) {
    void* const stale = reinterpret_cast<void*>(uintptr_t{0x1000});
    doc->part_refpts.counts[part] = 5;
    doc->part_refpts.coords[part] = static_cast<double*>(stale);
    doc->own_coos[6 * part + 5] = 77;
    doc->triangles[part].corners = static_cast<int*>(stale);
    doc->normals[part].face_normals = static_cast<double*>(stale);
    doc->face_centres[part].centres = static_cast<double*>(stale);
    doc->edge_lengths[part].lengths = static_cast<double*>(stale);
    doc->adjacency[part].hash = static_cast<uint32_t*>(stale);
    doc->part_bvhs[part].nodes = static_cast<BvhNode*>(stale);
    doc->thickness[part].areas = static_cast<double*>(stale);
    doc->thickness[part].thickness_valid = 1;
    doc->box_cache[part].flags = 1;
    doc->gpu_caches[part].dominant_linetype = 9;
    doc->part_pair_links[4 * part + 2] = 9;
}

// Slots appended behind the parts in one go read empty in every table,
// whether they come fresh from a growth or were in use before (a growth
// answers above them); a growth keeps what every live slot holds.
TEST_F(PartSlots, AppendedSlotsReadEmptyAndGrowthKeepsTheLiveSlots) {
    struct Case {
        const char* name;
        void (*before)(SlotDocument& s);  // parts 1 and 2 filled, 3 counted
        int grow;                         // slots grown by before the append
    };
    const Case cases[] = {
        {"fresh from growth", [](SlotDocument&) {}, 6000},
        {"within the room", [](SlotDocument&) {}, 0},
        {"last part released",
         [](SlotDocument& s) {
             s.fill(3, 3);
             doc_remove_last_part(s.doc);
             leave_stale_words(s.doc, 3);
         },
         0},
        {"last part released, then grown",
         [](SlotDocument& s) {
             s.fill(3, 3);
             doc_remove_last_part(s.doc);
             leave_stale_words(s.doc, 3);
         },
         6000},
        {"count raised and lowered by hand",
         [](SlotDocument& s) {
             doc_part_count(s.doc, 5);
             leave_stale_words(s.doc, 4);
             leave_stale_words(s.doc, 5);
             doc_part_count(s.doc, 3);
         },
         6000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SlotDocument s(3);
        s.fill(1, 1);
        s.fill(2, 2);
        c.before(s);
        const int count = s.doc->parts.count;
        const int capacity = s.doc->parts.capacity;
        int zero_from = 0;
        if (c.grow > 0) {
            ASSERT_EQ(doc_grow_parts_zeroed(s.doc, c.grow, count, &zero_from), 0);
            EXPECT_EQ(s.doc->parts.capacity, capacity + c.grow);
        }
        ASSERT_EQ(doc_parts_append_slots(s.doc, 4, zero_from), 0);
        EXPECT_EQ(s.doc->parts.count, count + 4);
        expect_all(*s.doc, 1, 1, "live slot");
        expect_all(*s.doc, 2, 2, "live slot");
        for (int k = count + 1; k <= count + 4; ++k) expect_all(*s.doc, k, 0, "appended slot");
    }
}

TEST_F(PartSlots, FreeingTablesWhoseCacheArraysWereNeverMade) {
    // A reader's document: the entries alone, no cache array.
    d->parts.count = 2;
    d->parts.capacity = 2;
    d->parts.entries = static_cast<PartEntry*>(std::calloc(6, sizeof(PartEntry)));
    d->part_id_max = 7;
    d->refpoint_id_max = 3;
    doc_free_part_tables(d.doc);
    EXPECT_EQ(d->parts.count, 0);
    EXPECT_EQ(d->parts.capacity, 0);
    EXPECT_EQ(d->part_id_max, 0);
    EXPECT_EQ(d->refpoint_id_max, 0);
    EXPECT_EQ(d->parts.entries, nullptr);
}

TEST_F(PartSlots, FreeingTablesReleasesEverySlotsMemory) {
    SlotDocument s(4);
    for (int k = 1; k <= 4; ++k) s.fill(k, k);
    doc_free_part_tables(s.doc);  // AddressSanitizer reports anything left
    EXPECT_EQ(s.doc->parts.count, 0);
    EXPECT_EQ(s.doc->triangles, nullptr);
    EXPECT_EQ(s.doc->thickness, nullptr);
    EXPECT_EQ(s.doc->part_bvhs, nullptr);
}

TEST_F(PartSlots, FreeCachesKeepsTheArraysAndEmptiesEveryCacheEntry) {
    SlotDocument s(2);
    s.fill(1, 1);
    s.fill(2, 2);
    doc_parts_free_caches(s.doc);
    for (const Row& row : kRows) {
        if (row.copied || row.fill == kRows[4].fill) continue;  // part data, not caches
        EXPECT_EQ(row.read(*s.doc, 1), 0) << row.table;
        EXPECT_EQ(row.read(*s.doc, 2), 0) << row.table;
    }
    EXPECT_NE(s.doc->triangles, nullptr);
}

// ---- caches of a merged project -----------------------------------------------------

TEST_F(PartSlots, CopyPartCachesDeepCopiesTrianglesAndNormals) {
    SlotDocument source(2);
    // Part 1: two faces, one triangle (more faces than triangles); part 2:
    // no triangles at all.
    doc_part_set_entry(source.doc, 1, 1, 1, 3, 1, 2, 0, 0);
    TriangleCache& t = source.doc->triangles[1];
    t.valid = 1;
    t.count = 1;
    t.face_triangles = static_cast<int*>(std::calloc(6, sizeof(int)));
    t.face_triangles[2] = 1;
    t.face_triangles[4] = 2;
    t.corners = static_cast<int*>(std::calloc(6, sizeof(int)));
    t.corners[3] = 1;
    t.corners[5] = 3;
    PartNormalCache& n = source.doc->normals[1];
    n = PartNormalCache{};
    n.flags = 3;
    n.face_count = 2;
    n.triangle_count = 1;
    n.face_normals = static_cast<double*>(std::calloc(9, sizeof(double)));
    n.face_normals[8] = 0.5;
    n.corner_normals = static_cast<double*>(std::calloc(18, sizeof(double)));
    n.corner_normals[17] = 0.25;
    n.extra[8] = 4.0;
    source.doc->triangles[2] = TriangleCache{1, nullptr, 0, nullptr};
    source.doc->normals[2] = PartNormalCache{};

    SlotDocument target(5);
    doc_copy_part_caches(3, *source.doc, target.doc->triangles, target.doc->normals);
    const TriangleCache& tt = target.doc->triangles[4];
    EXPECT_EQ(tt.valid, 1);
    EXPECT_EQ(tt.count, 1);
    ASSERT_NE(tt.face_triangles, nullptr);
    EXPECT_NE(tt.face_triangles, t.face_triangles);
    EXPECT_EQ(tt.face_triangles[4], 2);
    EXPECT_EQ(tt.corners[5], 3);
    const PartNormalCache& tn = target.doc->normals[4];
    EXPECT_EQ(tn.flags, 3);
    EXPECT_EQ(tn.face_normals[8], 0.5);
    EXPECT_EQ(tn.corner_normals[17], 0.25);
    EXPECT_EQ(tn.extra[8], 4.0);
    EXPECT_EQ(target.doc->triangles[5].count, 0);
    EXPECT_EQ(target.doc->triangles[5].face_triangles, nullptr);
}

}  // namespace KV_FILE_ID

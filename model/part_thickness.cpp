// Per-part face areas and thickness. See part_thickness.h.
#include "model/part_thickness.h"

#include <cmath>
#include <cstdlib>

#include "foundation/large_blocks.h"
#include "model/geometry_tables.h"
#include "model/model_queries.h"
#include "model/normals.h"
#include "model/part_frame.h"
#include "model/part_info_columns.h"
#include "model/part_table.h"

namespace {

// Entries are indexed directly by part number (slot 0 unused), so this answers null both when the
// array is absent and when the part lies outside 1..capacity.
PartThicknessCache* entry_of(Document* doc, int part) {
    if (doc->thickness == nullptr || part < 1 || part > doc->parts.capacity) return nullptr;
    return &doc->thickness[part];
}

constexpr int kWorkshopLaidFlat = 0x4000;
constexpr int kWorkshopNested = 0x8000;

}  // namespace

// Zero-filled, so every entry starts with all flags 0 and a null areas block. The capacity + 1
// entries let a part number index the array directly. An existing array is kept as it is and
// answers 0.
int doc_alloc_thickness_cache(Document* doc) {
    if (doc->thickness != nullptr) return 0;
    const size_t entries = static_cast<size_t>(doc->parts.capacity) + 1;
    doc->thickness =
        static_cast<PartThicknessCache*>(std::calloc(entries, sizeof(PartThicknessCache)));
    return doc->thickness != nullptr ? 0 : -1;
}

int doc_part_face_areas_build(Document* doc, int part) {
    if (doc_alloc_thickness_cache(doc) != 0) return -1;
    PartThicknessCache* e = entry_of(doc, part);
    if (e == nullptr) return -1;
    if (e->areas_valid) return 0;
    // Freeing the whole entry also clears pair_searched and thickness_valid, so new areas never
    // sit beside a thickness worked out from old ones.
    doc_part_thickness_entry_free(doc, part);
    const int count = doc_part_has_no_faces(*doc, part) ? 0 : doc_part_face_count(*doc, part);
    // Two spare doubles, so even a part without faces (count 0) gets a block and ends with
    // areas_valid set. For faces 10..13, count is 4 and areas[1]..areas[4] hold faces 10..13.
    e->areas = static_cast<double*>(std::calloc(static_cast<size_t>(count) + 2, sizeof(double)));
    if (e->areas == nullptr) return -1;
    doc_part_face_normals_build(doc, part);  // the areas read the cached normals
    const int first = doc_part_first_face(*doc, part);
    for (int k = 1; k <= count; ++k) e->areas[k] = doc_face_area(doc, part, first + k - 1);
    e->areas_valid = 1;
    return 0;
}

double doc_part_face_area_cached(Document* doc, int part, int face) {
    if (part == 0 || face == 0) return 0.0;
    const int first = doc_part_first_face(*doc, part);
    // A face outside the part's run has no entry in the array.
    if (face < first || face > doc_part_last_face(*doc, part)) return 0.0;
    // When the cache cannot be built, the area is computed directly, so callers still get a value.
    if (doc_part_face_areas_build(doc, part) != 0) return doc_face_area(doc, part, face);
    // face - first + 1 matches the k used when building: face 12 of run 10..13 reads areas[3].
    return doc->thickness[part].areas[face - first + 1];
}

int doc_part_thickness(Document* doc, int part) {
    if (doc_alloc_thickness_cache(doc) != 0) return -1;
    PartThicknessCache* e = entry_of(doc, part);
    if (e == nullptr) return -1;
    // Run first so that a rebuild, which zeroes the entry, happens before the flags below are
    // tested.
    doc_part_face_areas_build(doc, part);
    if (e->thickness_valid && e->pair_searched) return 0;
    doc_part_largest_opposite_faces(doc, part, &e->first_face, &e->second_face, 0);
    e->pair_searched = 1;
    e->thickness = 0.0;
    // Without a pair the thickness stays not valid: every call searches again.
    if (e->first_face == 0 || e->second_face == 0) return 0;
    int n = 0;
    const int* list = doc_face_index_list_and_count(*doc, 0, e->second_face, &n);
    if (list == nullptr || n < 1) return 0;
    Point3 normal{0.0, 0.0, 1.0};
    // The normal stays +Z when no normal is written.
    doc_face_normal_of_part(doc, part, e->first_face, &normal);
    e->thickness =
        std::fabs(doc_point_face_plane_distance(doc, std::abs(list[0]), e->first_face, &normal));
    e->thickness_valid = 1;
    // Workshop parts take the thickness as their CAM depth, unless laid flat
    // (0x4000) or nested (0x8000), which keep their own.
    const int flags = doc_part_workshop_flags(*doc, part);
    if ((flags & (kWorkshopLaidFlat | kWorkshopNested)) == 0 && flags == 1)
        doc_part_set_cam_depth(doc, part, e->thickness, 0);
    return 0;
}

int doc_part_thickness_faces(Document* doc, int part, int* first_face, int* second_face) {
    *first_face = 0;
    *second_face = 0;
    // The outputs are zeroed first, so every early return leaves both faces 0.
    if (part == 0) return 0;
    PartThicknessCache* e = entry_of(doc, part);
    if (e == nullptr || !e->thickness_valid) {
        if (doc_part_thickness(doc, part) != 0) return 0;
        // Looked up again because the entry may have been null until doc_part_thickness created
        // the array.
        e = entry_of(doc, part);
        if (e == nullptr) return 0;
    }
    *first_face = e->first_face;
    *second_face = e->second_face;
    return 0;
}

double doc_part_thickness_cached(const Document& doc, int part) {
    if (doc.thickness == nullptr || part < 1 || part > doc.parts.capacity) return 0.0;
    const PartThicknessCache& e = doc.thickness[part];
    return e.thickness_valid ? e.thickness : 0.0;
}

void doc_part_thickness_invalidate(Document* doc, int part) {
    if (PartThicknessCache* e = entry_of(doc, part)) {
        // The areas block is kept; the next build frees it through the entry free before
        // refilling.
        e->areas_valid = 0;
        e->pair_searched = 0;
        e->thickness_valid = 0;
    }
}

void doc_part_thickness_entry_free(Document* doc, int part) {
    if (PartThicknessCache* e = entry_of(doc, part)) {
        std::free(e->areas);
        *e = PartThicknessCache{};
    }
}

void doc_part_thickness_entry_move(PartThicknessCache* target, PartThicknessCache* source) {
    *target = *source;
    source->areas_valid = 0;
    source->pair_searched = 0;
    source->thickness_valid = 0;
    source->areas = nullptr;
}

void doc_thickness_caches_free_all(Document* doc) {
    if (doc->thickness == nullptr) return;
    // Only parts 1..count are freed, from the last to the first.
    for (int p = doc->parts.count; p >= 1; --p) doc_part_thickness_entry_free(doc, p);
    block_mapped_free(doc->thickness);
    doc->thickness = nullptr;
}

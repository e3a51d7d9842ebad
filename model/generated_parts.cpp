// Parts made by generators: face copies, merging trailing parts, the layer
// of a new drawing, axis-plane points.
#include "model/generated_parts.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "foundation/grow_array.h"
#include "foundation/return_codes.h"
#include "model/geometry_tables.h"
#include "model/layers.h"
#include "model/part_info_columns.h"
#include "model/part_slots.h"
#include "model/part_table.h"

namespace {

// Removes what one failed copy appended: points and faces above the counts
// it started from.
void undo_copy(Document* doc, int points, int faces, int index_used) {
    // Passing a count instead of -1 (which the callers use to read) sets the table back to that
    // count; the face index pool is cut back to its earlier level too, so the entries of the
    // dropped faces go with them.
    doc_point_count(doc, points);
    doc_face_count(doc, faces);
    doc_face_index_used(doc, index_used);
}

}  // namespace

int doc_copy_faces_multiple(Document* doc, const IntList* faces, int copies, double dx, double dy,
                            double dz) {
    // A null list or fewer than one copy makes nothing and returns 0, as does a list with no valid
    // face.
    if (!faces || !faces->items || copies < 1) return 0;
    std::vector<int> chosen;
    const int face_count = doc_face_count(doc, -1);
    // The list is 1-based; signs are dropped and numbers outside 1..face count are skipped, but a
    // face listed twice is copied twice.
    for (int k = 1; k <= faces->count; ++k) {
        const int f = std::abs(faces->items[k]);
        if (f >= 1 && f <= face_count) chosen.push_back(f);
    }
    if (chosen.empty()) return 0;

    // The points the faces use, in ascending order, so that the copy keeps
    // their order.
    std::vector<int> used;
    for (int f : chosen) {
        const int n = doc_face_index_count(*doc, 0, f);
        const int* list = doc_face_index_list(*doc, 0, f);
        for (int j = 0; list && j < n; ++j) used.push_back(std::abs(list[j]));
    }
    // Sorted and deduplicated: faces using points 7, 3, 7, 5 give 3, 5, 7, which become
    // consecutive new points in that order.
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());

    int last = 0;
    for (int c = 1; c <= copies; ++c) {
        // These are the counts before this copy, so a failure removes only this copy; parts made
        // by earlier copies stay.
        const int points0 = doc_point_count(doc, -1);
        const int faces0 = doc_face_count(doc, -1);
        const int index0 = doc_face_index_used(doc, -1);
        std::unordered_map<int, int> to_new;
        bool ok = true;
        for (int p : used) {
            double x, y, z;
            doc_point(*doc, 0, p, &x, &y, &z);
            // Copy c moves by c times the offset: with dx 10, copy 2 lands 20 further along x.
            const int q = doc_add_point_xyz(doc, 0, x + c * dx, y + c * dy, z + c * dz);
            if (q < 1) {
                ok = false;
                break;
            }
            to_new[p] = q;
        }
        std::vector<int> entries;
        for (int f : chosen) {
            if (!ok) break;
            const int n = doc_face_index_count(*doc, 0, f);
            const int* list = doc_face_index_list(*doc, 0, f);
            // Slot 0 holds 0, and the mapped entries follow from 1 in the list's order.
            entries.assign(1, 0);
            for (int j = 0; list && j < n; ++j) {
                // Every point of a chosen face is in used, so the lookup always finds its copy;
                // the sign is carried over so loop and hole marks survive.
                const int q = to_new[std::abs(list[j])];
                entries.push_back(list[j] < 0 ? -q : q);
            }
            ok = doc_add_face(doc, 0, n, entries.data()) >= 1;
        }
        // The new part spans exactly the points and faces this copy appended, with no edge run.
        const int part = ok ? doc_add_part_with_entry(doc, 0, kPartKindCutFaces, points0 + 1,
                                                      doc_point_count(doc, -1), faces0 + 1,
                                                      doc_face_count(doc, -1), 0, 0)
                            : KV_FAIL;
        if (part < 1) {
            undo_copy(doc, points0, faces0, index0);
            return KV_FAIL;
        }
        last = part;
    }
    return last;
}

void doc_parts_merge_trailing(Document* doc, int first) {
    const int count = doc_part_count(*doc);
    if (first < 1 || first >= count) return;
    // This starts from first's own entry, so its other fields are kept; only the three ranges are
    // overwritten.
    PartEntry merged = doc->parts.entries[first];
    // A run widens to the lowest first and highest last number of the
    // parts whose run is not empty.
    auto widen = [](int32_t& lo, int32_t& hi, int f, int l, bool& seen) {
        // Example: points 10..15, then an empty part (0..0), then 16..20 widen to 10..20; when
        // every run is empty, first's own values stay.
        if (l < f || (f == 0 && l == 0)) return;
        if (!seen) {
            lo = f, hi = l, seen = true;
            return;
        }
        lo = std::min<int32_t>(lo, f);
        hi = std::max<int32_t>(hi, l);
    };
    bool points = false, face_run = false, edges = false;
    for (int p = first; p <= count; ++p) {
        const PartEntry& e = doc->parts.entries[p];
        widen(merged.first_point, merged.last_point, e.first_point, e.last_point, points);
        widen(merged.first_face, merged.last_face, e.first_face, e.last_face, face_run);
        widen(merged.first_edge, merged.last_edge, e.first_edge, e.last_edge, edges);
    }
    doc->parts.entries[first] = merged;
    // The later parts go without their elements: release each slot and
    // drop it from the end.
    for (int p = count; p > first; --p) doc_remove_last_part(doc);
    // The merged part's ranges changed, so its cached data is dropped.
    doc_part_invalidate_caches(doc, first);
}

int doc_next_free_layer(const Document& doc, std::span<const int> skip) {
    const int max_layer = doc_layer_count_max();
    const int parts = doc_part_count(doc);
    // There are two extra slots so index max_layer fits; layers out of range are not marked but
    // still raise highest.
    std::vector<bool> used(static_cast<size_t>(max_layer) + 2, false);
    int highest = 0;
    for (int p = 1; p <= parts; ++p) {
        if (std::find(skip.begin(), skip.end(), p) != skip.end()) continue;
        const int layer = doc_part_layer_of(doc, p);
        if (layer >= 1 && layer <= max_layer) used[static_cast<size_t>(layer)] = true;
        highest = std::max(highest, layer);
    }
    // Example: parts on layers 2 and 5 with 10 layers give 6; when the highest is at 10, the
    // lowest unmarked layer is taken.
    if (highest + 1 <= max_layer) return highest + 1;
    for (int layer = 1; layer <= max_layer; ++layer)
        if (!used[static_cast<size_t>(layer)]) return layer;
    return doc_current_layer(doc);
}

int plane_points_for_view_type(int code, double depth, Point3 out[3]) {
    const double s = code < 0 ? -1.0 : 1.0;
    const double d = depth;
    // Example, code -1 at depth 2: (0,0,2), (-1,0,2), (0,1,2) give (-1,0,0) x (0,1,0) = (0,0,-1).
    switch (code < 0 ? -code : code) {
        case 1:
            out[0] = {0, 0, d}, out[1] = {s, 0, d}, out[2] = {0, 1, d};
            return KV_OK;
        case 2:
            out[0] = {s, d, 0}, out[1] = {0, d, 0}, out[2] = {0, d, 1};
            return KV_OK;
        case 3:
            out[0] = {d, 0, 0}, out[1] = {d, 1, 0}, out[2] = {d, 0, s};
            return KV_OK;
        default:
            return KV_BAD_ARG;
    }
}

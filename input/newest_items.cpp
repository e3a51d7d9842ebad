// The newest items. See newest_items.h.
#include "input/newest_items.h"

#include <algorithm>

#include "model/document.h"
#include "model/model_queries.h"

namespace {

// Newest-items mode: only pick_newest_set_parts and pick_newest_set_faces change it, and only when
// their set_mode is nonzero; clear and free reset it to kNewestNone.
int g_mode = kNewestNone;
IntList g_lists[7]{};  // 1..6; slot 0 unused

// No bounds check; callers pass a kNewest constant or an index already checked to lie in 1..6.
IntList& list(int n) {
    return g_lists[n];
}

// A null source, or one without items, empties out instead of copying.
void copy_into(IntList* out, const IntList* source) {
    if (!out) return;
    if (source && source->items) {
        array_int_copy(out, source);
    } else {
        out->count = 0;
    }
}

}  // namespace

void pick_newest_set_parts(Document* doc, const IntList* parts, int set_mode, int parts_only) {
    if (!doc) return;
    if (set_mode != 0) g_mode = kNewestParts;
    copy_into(&list(kNewestPartList), parts);
    // Unlike the face version, set_mode does not gate this: faces, edges and points are re-derived
    // from the stored part list unless parts_only is set.
    if (parts_only != 0) return;
    const IntList* newest = &list(kNewestPartList);
    doc_parts_collect_faces(*doc, newest, &list(kNewestFaceList));
    doc_parts_collect_edges(*doc, newest, &list(kNewestEdges));
    doc_parts_collect_points(*doc, newest, &list(kNewestPoints));
}

void pick_newest_set_faces(Document* doc, const IntList* faces, int set_mode, int faces_only) {
    if (!doc) return;
    if (set_mode != 0) g_mode = kNewestFaces;
    copy_into(&list(kNewestFaceList), faces);
    // Edges and points are re-derived only when the mode is being set and faces_only is zero.
    if (set_mode == 0 || faces_only != 0) return;
    const IntList& newest = list(kNewestFaceList);
    list(kNewestEdges).count = 0;
    doc_faces_collect_edges(doc, newest.count, newest.items, &list(kNewestEdges));
    doc_faces_collect_points_unique(*doc, newest.count, newest.items, &list(kNewestPoints));
}

void pick_newest_parts_from(Document* doc, int first) {
    if (!doc || first > doc->parts.count) return;
    IntList parts{};
    // A first below 1 is clamped: first 0 with 5 parts selects parts 1..5.
    array_int_fill_range(std::max(first, 1), doc->parts.count, &parts);
    pick_newest_set_parts(doc, &parts, 1, 0);
    array_free(&parts);
}

void pick_newest_faces_range(Document* doc, int first, int last, int set_mode) {
    IntList faces{};
    // The temporary list is freed after the call, since the set function copies it.
    array_int_fill_range(std::max(first, 1), last, &faces);
    pick_newest_set_faces(doc, &faces, set_mode, 0);
    array_free(&faces);
}

void pick_newest_parts_get(IntList* out) {
    copy_into(out, &list(kNewestPartList));
}

void pick_newest_extra_get(IntList* out) {
    copy_into(out, &list(kNewestExtra));
}

void pick_newest_extra_clear() {
    list(kNewestExtra).count = 0;
}

int pick_newest_exists() {
    return g_mode != kNewestNone ? 1 : 0;
}

int pick_newest_mode() {
    return g_mode;
}

const IntList* pick_newest_list(int n) {
    return n >= 1 && n <= 6 ? &list(n) : nullptr;
}

void pick_newest_clear() {
    g_mode = kNewestNone;
    // Keeps the lists' storage and only zeroes their counts, unlike pick_newest_free.
    for (int n = 1; n <= 6; ++n) list(n).count = 0;
}

void pick_newest_free() {
    g_mode = kNewestNone;
    for (IntList& l : g_lists) array_free(&l);
}

void pick_free_highlights() {
    pick_newest_free();
}

void pick_free_work_lists() {
    pick_newest_free();
}

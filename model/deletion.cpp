// Deletion of parts and points.
#include "model/deletion.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "foundation/grow_array.h"
#include "foundation/ui_texts.h"
#include "model/change_notify.h"
#include "model/element_moves.h"
#include "model/geometry_tables.h"
#include "model/groups.h"
#include "model/part_slots.h"
#include "model/part_table.h"
#include "model/point_merge.h"
#include "model/relations.h"
#include "model/services_used.h"

namespace {

// Zero counts as positive. It is never renumbered anyway, since only magnitudes of at least the
// first deleted point are changed.
int sign_of(int v) {
    return v < 0 ? -1 : 1;
}

// The part number is not range-checked.
const PartEntry& entry(const Document& doc, int part) {
    return doc.parts.entries[part];
}

// Parts h and h + 1 have their elements one after the other and both have faces.
bool contiguous(const Document& doc, int h) {
    // doc_part_range_delete uses this to gather parts into runs whose points, edges and faces form
    // one block that is removed at once.
    const PartEntry& a = entry(doc, h);
    const PartEntry& b = entry(doc, h + 1);
    return a.last_point + 1 == b.first_point && a.last_edge + 1 == b.first_edge &&
           a.last_face + 1 == b.first_face && a.last_face != 0 && b.last_face != 0;
}

// Without a hatch table, or for a face outside 1..capacity, nothing happens.
void clear_hatch(Document* doc, int face) {
    if (doc->faces.hatch && face >= 1 && face <= doc->faces.capacity)
        doc->faces.hatch[face] = FaceHatchEntry{};
}

// The edges of parts f..g are taken as one block fe..le. When that block is the tail of the edge
// table, the count is cut back: with 100 edges and a block 91..100 the count becomes 90, the slots
// are reset, dimension angle references learn of the 10 removed edges and every run part's edge
// range becomes 0..0. Otherwise doc_edges_delete_range removes the block.
void remove_run_edges(Document* doc, int f, int g, int section_key) {
    // The run's edges: from the first part that has any to the last one.
    int fe = 0, le = 0;
    for (int p = f; p <= g; ++p) {
        if (doc_part_has_no_edges(*doc, p)) continue;
        if (fe == 0) fe = doc_part_first_edge(*doc, p);
        le = doc_part_last_edge(*doc, p);
    }
    if (fe < 1) return;
    const int count = doc_edge_count(doc, -1);
    if (count != 0 && le == count) {
        const int removed = le - fe + 1;
        if (removed < 1 || fe < 1) return;
        doc_edge_count(doc, fe - 1);
        for (int e = fe; e <= le; ++e) doc_edge_reset_slot(doc, e);
        if (dim_used_count(doc) > 0) dim_angle_refs_removed(doc, fe, le, removed, section_key);
        for (int p = f; p <= g; ++p) {
            doc_part_set_first_edge(doc, p, 0);
            doc_part_set_last_edge(doc, p, 0);
        }
    } else {
        doc_edges_delete_range(doc, fe, le, nullptr);
    }
}

// Removes the faces ff..lf of parts f..g and their index entries, which are taken as one stretch
// from ff's start to the end of lf's run.
void remove_run_faces(Document* doc, int f, int g) {
    FaceTable& t = doc->faces;
    const int ff = doc_part_first_face(*doc, f);
    const int lf = doc_part_last_face(*doc, g);
    const int c = lf - ff + 1;
    if (c < 1 || ff < 1 || lf > t.count || t.records == nullptr) return;
    // Faces of later parts move down: so do the edges' face numbers.
    for (int e = 1; e <= doc->edges.count; ++e) {
        if (doc->edges.face1[e] >= ff) doc->edges.face1[e] -= c;
        if (doc->edges.face2[e] >= ff) doc->edges.face2[e] -= c;
    }
    const int start = t.records[ff].start;
    // m counts the run's index entries: if ff starts at 40 and lf starts at 52 with 4 entries, m
    // is 16.
    const int m = t.records[lf].start + t.records[lf].count - start;
    if (m < 0) return;
    // When lf is the last face, only the count is cut and the hatch entries are cleared. Otherwise
    // later runs' starts, the index entries, the face records and later parts' face ranges all
    // move down.
    if (t.count == lf) {
        for (int k = ff; k <= lf; ++k) clear_hatch(doc, k);
        t.count = ff - 1;
    } else {
        for (int k = 1; k <= t.count; ++k)
            if (t.records[k].start > start) t.records[k].start -= m;
        // Index entries after the stretch are copied down by m in ascending order, so no entry is
        // overwritten before it is read.
        for (int k = start + m; k <= t.index_used; ++k) t.indices[k - m] = t.indices[k];
        const int count = t.count;
        // Each later face is carried down c slots and its old slot's hatch is cleared; a slot
        // cleared here is refilled when its successor is carried.
        for (int k = lf + 1; k <= count; ++k) {
            doc_face_carry(doc, k - c, k);
            clear_hatch(doc, k);
        }
        t.count -= c;
        for (int p = 1; p <= doc->parts.count; ++p) {
            // Parts with no faces, or with faces at or below lf, keep their range; this covers the
            // earlier parts and the run itself.
            if (doc_part_has_no_faces(*doc, p) || doc_part_first_face(*doc, p) <= lf) continue;
            doc_part_set_first_face(doc, p, doc_part_first_face(*doc, p) - c);
            doc_part_set_last_face(doc, p, doc_part_last_face(*doc, p) - c);
        }
    }
    t.index_used -= m;
    // The run's parts are left with the empty face range 1..0.
    for (int p = f; p <= g; ++p) {
        doc_part_set_first_face(doc, p, 1);
        doc_part_set_last_face(doc, p, 0);
    }
}

}  // namespace

// Negative counts become 0, and a negative part count also sets the camera's block flag. No faces
// means no index entries and no parts means no groups; the dimensions are compacted last.
void doc_counts_normalize(Document* doc) {
    if (doc->points.count < 0) doc->points.count = 0;
    if (doc->faces.count < 0) doc->faces.count = 0;
    if (doc->edges.count < 0) doc->edges.count = 0;
    if (doc->faces.index_used < 0) doc->faces.index_used = 0;
    if (doc->dims.count < 0) doc->dims.count = 0;
    if (doc->parts.count < 0) {
        doc->parts.count = 0;
        view_camera_block_flag(&doc->camera, 1);
    }
    if (doc->faces.count == 0) doc->faces.index_used = 0;
    if (doc->parts.count == 0) doc->groups.count = 0;
    dim_compact(doc);
}

void doc_sections_clear_owner_in_range(Document* doc, int first, int last) {
    const int n = section_count(doc, -1);
    for (int s = 1; s <= n; ++s) {
        const int p = section_part(*doc, s);
        // p != 0 keeps sections without an owner out when first is 0 or below.
        if (p >= first && p <= last && p != 0) section_set_part(doc, s, 0);
    }
}

void doc_point_range_delete(PointRangeDelete r) {
    Document* doc = r.doc;
    const int s = r.first, e = r.last, n = e - s + 1;
    int emptied = 0;
    // A part of type 62 whose points are exactly s..e is noted before anything changes, so it can
    // be deleted once its points are gone.
    const int owner = doc_part_of_point(*doc, s);
    if (owner != 0 && owner == doc_part_of_point(*doc, e) &&
        n == doc_part_point_count(*doc, owner) && doc_part_type(*doc, owner) == 62)
        emptied = owner;
    if (n < 1 || s < 1) return;
    const int count = doc_point_count(doc, -1);
    if (r.with_dimensions && dim_used_count(doc) > 0)
        dim_renumber_references(doc, s, e, n, r.section_key);
    // Points after e move down n slots; dimension references were renumbered before this move.
    for (int i = e + 1; i <= count; ++i) doc_point_carry(doc, i - n, i);
    // Part ranges shrink by the deleted points they held: deleting 10..14 turns 12..20 into
    // 10..15, 5..12 into 5..9 and 11..13 into the empty range 10..9.
    for (int p = 1; p <= doc->parts.count; ++p) {
        PartEntry& pe = doc->parts.entries[p];
        const int old_first = pe.first_point;
        if (pe.first_point >= s) pe.first_point = std::max(s, pe.first_point - n);
        if (pe.last_point >= s && pe.last_point <= e) {
            // A part wholly inside keeps no point: its range becomes empty.
            pe.last_point = old_first >= s ? pe.first_point - 1 : std::max(pe.first_point, s - 1);
        } else if (pe.last_point > e) {
            pe.last_point = std::max(s - 1, pe.last_point - n);
        }
    }
    EdgeTable& et = doc->edges;
    // Edge ends and face entries keep their sign; those whose magnitude is at least s lose n.
    for (int k = 1; k <= et.count; ++k) {
        if (std::abs(et.start[k]) >= s)
            et.start[k] = sign_of(et.start[k]) * (std::abs(et.start[k]) - n);
        if (std::abs(et.end[k]) >= s) et.end[k] = sign_of(et.end[k]) * (std::abs(et.end[k]) - n);
    }
    FaceTable& ft = doc->faces;
    for (int k = 1; ft.indices && k <= ft.index_used; ++k)
        if (std::abs(ft.indices[k]) >= s)
            ft.indices[k] = sign_of(ft.indices[k]) * (std::abs(ft.indices[k]) - n);
    doc_point_count(doc, count - n);
    section_model_changed(1);
    // The emptied part is deleted with keep_geometry set, since its points are already gone;
    // keep_emptied_part suppresses this deletion.
    if (emptied != 0 && !r.keep_emptied_part)
        doc_part_range_delete(doc, emptied, emptied, 1, 1, 0, 1);
    doc_counts_normalize(doc);
}

void doc_part_range_delete_geometry(Document* doc, int f, int g, int keep_geometry, int section_key,
                                    int delete_texts) {
    // Geometry is removed in the order texts, edges, faces, points. An fp of 0 (the first part has
    // no points) stops everything, texts included.
    const int fp = doc_part_first_point(*doc, f);
    const int lp = doc_part_last_point(*doc, g);
    if (fp == 0) return;
    if (delete_texts) {
        text2d_delete_for_groups(doc, f, g);
        text2d_elements_removed(doc, fp, lp);
    }
    if (!keep_geometry) {
        remove_run_edges(doc, f, g, section_key);
        // Faces are removed only when the last part of the run has faces.
        if (doc_part_last_face(*doc, g) != 0) remove_run_faces(doc, f, g);
        const int count = doc_point_count(doc, -1);
        // Points that form the table's tail are cut off after the dimension references are
        // renumbered; any other run goes through doc_point_range_delete.
        if (lp == count) {
            if (dim_used_count(doc) > 0)
                dim_renumber_references(doc, fp, count, lp - fp + 1, section_key);
            if (fp >= 1 && fp - 1 <= count) doc_point_count(doc, fp - 1);
        } else {
            doc_point_range_delete(PointRangeDelete{doc, fp, lp, 1, 1, section_key});
        }
    }
    // Even with keep_geometry set, the dimensions and each part's notification are updated.
    dim_parts_removed(doc, f, g);
    for (int p = f; p <= g; ++p) doc_part_update_and_notify(doc, p, 0x800, 0, 0, 0, 0, 0, 0);
    doc_counts_normalize(doc);
}

void doc_part_range_delete(Document* doc, int f0, int l0, int refresh_groups, int keep_geometry,
                           int section_key, int delete_texts) {
    if (l0 < f0 || f0 < 1 || l0 > doc_part_count(*doc)) return;
    // Parts are handled from l0 downward in runs: h falls while parts h - 1 and h are contiguous.
    // With f0 = 3, l0 = 7 and only 5-6 and 6-7 contiguous, the runs are 5..7, then 4, then 3.
    for (int g = l0; g >= f0;) {
        int h = g;
        while (h > f0 && contiguous(*doc, h - 1)) --h;
        doc_foop_parts_deleted(doc, h, g);
        plot_remove_deleted_object_views(doc, h, g);
        doc_part_range_delete_geometry(doc, h, g, keep_geometry, section_key, delete_texts);
        doc_sections_clear_owner_in_range(doc, h, g);
        g = h - 1;
    }
    for (int p = f0; p <= l0; ++p) doc_part_release(doc, p);
    const int n = l0 - f0 + 1;
    const int count = doc_part_count(*doc);
    // Entries after l0 move down n slots along with their slot data; the last n parts are then
    // removed.
    for (int j = l0 + 1; j <= count; ++j) {
        doc->parts.entries[j - n] = doc->parts.entries[j];
        doc_part_move(doc, j - n, j);
        doc_part_clear_slot(doc, j);
    }
    for (int k = 0; k < n; ++k) doc_remove_last_part(doc);
    if (refresh_groups) doc_groups_remove_empty(doc);
}

void doc_part_range_delete_with_groups(Document* doc, int first, int last) {
    doc_part_range_delete(doc, first, last, 1, 0, 0, 1);
}

void doc_part_delete(Document* doc, int part, int refresh_groups) {
    doc_part_range_delete(doc, part, part, refresh_groups, 0, 0, 1);
}

int doc_part_list_delete_runs(Document* doc, const IntList* parts, int show_progress,
                              int delete_texts) {
    if (parts == nullptr || parts->items == nullptr || parts->count < 1) return 0;
    // items is 1-based. Parts are sorted from highest down, so deleting a run never renumbers the
    // parts still to come, which all lie lower.
    std::vector<int> list(parts->items + 1, parts->items + 1 + parts->count);
    std::sort(list.begin(), list.end(), [](int a, int b) { return a > b; });
    // A part listed twice would otherwise be deleted twice.
    list.erase(std::unique(list.begin(), list.end()), list.end());
    std::size_t i = 0;
    while (i < list.size()) {
        const int high = list[i];
        std::size_t j = i;
        while (j + 1 < list.size() && list[j + 1] == list[j] - 1) ++j;
        const int low = list[j];
        if (show_progress) {
            char text[300];
            std::snprintf(text, sizeof text, string_load_resource(18728, nullptr, 0), low, high);
            input_set_edit_text(text);
        }
        // Groups are not refreshed per run; doc_part_list_delete does that once when asked.
        doc_part_range_delete(doc, low, high, 0, 0, 0, delete_texts);
        if (show_progress) input_clear_edit_text();
        i = j + 1;
    }
    return 0;
}

int doc_part_list_delete(Document* doc, const IntList* parts, int show_progress, int refresh_groups,
                         int delete_texts) {
    // Returns -1 only when there are no parts; otherwise 0 after the runs are deleted and the
    // document is tidied.
    if (doc_part_count(*doc) < 1) return -1;
    pick_clear_highlights();
    doc_part_list_delete_runs(doc, parts, show_progress, delete_texts);
    if (refresh_groups) doc_groups_remove_empty(doc);
    doc_foop_purge_deleted(doc);
    doc_counts_normalize(doc);
    input_refresh_command_ui();
    doc_abort_flag(doc, 0);
    return 0;
}

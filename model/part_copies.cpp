// Copies of whole parts. See part_copies.h.
#include "model/part_copies.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "foundation/degree_math.h"
#include "foundation/ui_texts.h"
#include "model/attribute_columns.h"
#include "model/change_notify.h"
#include "model/edge_attributes.h"
#include "model/geometry_edits.h"
#include "model/geometry_tables.h"
#include "model/geometry_copies.h"
#include "model/groups.h"
#include "model/model_queries.h"
#include "model/part_info_columns.h"
#include "model/part_slots.h"
#include "model/part_table.h"
#include "model/relation_sets.h"
#include "model/relations.h"
#include "model/services_used.h"

namespace {

// The counts entered last in the three-count question.
int g_counts[3] = {1, 0, 0};

// Zero counts as positive, so a count of 0 steps in the + direction; its loop then only takes
// index 0.
int sign(int v) {
    return v < 0 ? -1 : 1;
}

// True when any component exceeds geom_tolerance. A smaller offset counts as none, so points are
// copied without the offset and no derived data is moved.
bool moved(double dx, double dy, double dz) {
    return std::fabs(dx) > geom_tolerance || std::fabs(dy) > geom_tolerance ||
           std::fabs(dz) > geom_tolerance;
}

// The table counts before a copy, so that a copy that fails half-way can be
// taken back whole.
struct TableMarks {
    int parts, points, edges, faces, face_indices;
};

// Each count query is called with -1, which reads the count without setting it.
TableMarks marks(Document* doc) {
    return {doc_part_count(doc, -1), doc_point_count(doc, -1), doc_edge_count(doc, -1),
            doc_face_count(doc, -1), doc_face_index_used(doc, -1)};
}

// Parts are removed one by one from the end; the other tables are cut back by passing the marked
// counts instead of -1.
void take_back(Document* doc, const TableMarks& m) {
    while (doc_part_count(doc, -1) > m.parts) doc_remove_last_part(doc);
    doc_point_count(doc, m.points);
    doc_edge_count(doc, m.edges);
    doc_face_count(doc, m.faces);
    doc_face_index_used(doc, m.face_indices);
}

// Faces and edges of the last part from the source: -1 when the tables
// cannot grow, -2 when the dimensions cannot be copied (the part is whole).
int copy_faces_edges(Document* doc, int source, int copy_dimensions, int first_new_point,
                     int first_new_edge, const IntList* parts) {
    // The part being filled is the last in the table. Its last point is taken from the current
    // point count, so the point copies must already be appended before this runs.
    const int part = doc_part_count(doc, -1);
    doc_part_set_last_point(doc, part, doc_point_count(doc, -1));
    const int first_face = doc_face_count(doc, -1) + 1;
    doc_part_set_first_face(doc, part, first_face);
    // The shift added to the source's point numbers so that copied faces and edges refer to the
    // new points. Example: source points 11..20 copied to 101..110 give delta 90, and an index 15
    // becomes 105.
    const int delta = first_new_point - doc_part_first_point(*doc, source);

    int face_delta = 0;
    if (doc_part_has_no_faces(*doc, source)) {
        // A part without faces gets first 1 and last 0, an empty range.
        doc_part_set_first_face(doc, part, 1);
        doc_part_set_last_face(doc, part, 0);
    } else {
        const int from = doc_part_first_face(*doc, source);
        const int to = doc_part_last_face(*doc, source);
        // The same shift for the face numbers that copied edges refer to; it stays 0 when the
        // source has no faces.
        face_delta = first_face - from;
        if (doc_append_face_copies(doc, from, to, delta) < 0) return -1;
        doc_part_set_last_face(doc, part, doc_face_count(doc, -1));
    }

    if (doc_part_has_no_edges(*doc, source)) {
        doc_part_set_first_edge(doc, part, 0);
        doc_part_set_last_edge(doc, part, 0);
    } else {
        doc_part_set_first_edge(doc, part, doc_edge_count(doc, -1) + 1);
        if (doc_append_edge_copies(doc, doc_part_first_edge(*doc, source),
                                   doc_part_last_edge(*doc, source), delta, face_delta) < 0)
            return -1;
        doc_part_set_last_edge(doc, part, doc_edge_count(doc, -1));
    }

    // Dimensions are copied only when asked and a non-empty list is given. The numbers passed are
    // one below the first new point and edge. On -2 the part keeps its faces and edges.
    if (copy_dimensions && parts && parts->count > 0 &&
        dim_copy_with_parts(doc, first_new_point - 1, first_new_edge - 1, parts) < 0)
        return -2;
    return 0;
}

// Room for everything a run of copies adds, made at once: the tables then
// grow in one step instead of many, each of which moves all they hold. A
// room that cannot be made is left to the usual growth.
void reserve_for_copies(Document* doc, const IntList* parts, long long copies) {
    // Summed as long long so that the products with the copy count below cannot overflow int.
    long long points = 0, faces = 0, indices = 0, edges = 0;
    for (int i = 1; i <= parts->count; ++i) {
        const int part = parts->items[i];
        // Part numbers outside 1..parts.count are skipped.
        if (part < 1 || part > doc->parts.count) continue;
        const PartEntry& e = doc->parts.entries[part];
        points += std::max(0, e.last_point - e.first_point + 1);
        edges += std::max(0, e.last_edge - e.first_edge + 1);
        for (int f = e.first_face; f <= e.last_face; ++f) {
            int n = 0;
            doc_face_index_list_and_count(*doc, 0, f, &n);
            ++faces;
            indices += n;
        }
    }
    const long long need_parts = copies * parts->count;
    // Above these totals nothing is reserved, and the copies rely on the usual growth.
    if (need_parts > 10000000 || copies * points > 100000000 || copies * indices > 100000000)
        return;
    // The shortfall count + need + spare - capacity, or 0. Example: capacity 1000, count 900, need
    // 200 and spare 5 give 105.
    auto room = [](int capacity, int count, long long need, int spare) {
        const long long missing = count + need + spare - capacity;
        return missing > 0 ? static_cast<int>(missing) : 0;
    };
    if (int n = room(doc->parts.capacity, doc->parts.count, need_parts, 50); n > 0)
        doc_grow_parts(doc, n, doc->parts.count);
    if (int n = room(doc->points.capacity, doc->points.count, copies * points, 5); n > 0)
        doc_grow_points(doc, n);
    if (int n = room(doc->edges.capacity, doc->edges.count, copies * edges, 5); n > 0)
        doc_grow_edges(doc, n);
    if (int n = room(doc->faces.capacity, doc->faces.count, copies * faces, 5); n > 0)
        doc_grow_faces(doc, 0, n);
    const int used = doc_face_index_used(doc, -1);
    // The need is one entry per face on top of each face's indices. The shortfall n is handed to
    // the grow call as n / 8 + 1; for example, n = 100 passes 13.
    if (int n = room(doc_face_index_capacity(doc, -1), used, copies * (indices + faces), 8); n > 0)
        doc_grow_face_indices(doc, n / 8 + 1);
}

}  // namespace

// =============================================================================
// Counts
// =============================================================================

int doc_ask_copy_counts(Document* doc, int* x_count, int* y_count, int* z_count, int mode) {
    // Mode 1 asks for one integer preset to 1, and a cancel sets x back to 1. Mode 1 never changes
    // the remembered counts.
    int x = 1, y = 0, z = 0;
    const char* prompt = string_load_resource(16596, nullptr, 0);
    int result = 0;
    if (mode == 1) {
        result = input_ask_int(doc, &x, prompt, "1");
        if (result < 0) x = 1;
    } else {
        char preset[48];
        // The preset shows all three counts only in mode 0 and when a remembered y or z is
        // non-zero; otherwise it shows only the remembered x.
        if (mode == 0 && (g_counts[1] != 0 || g_counts[2] != 0))
            std::snprintf(preset, sizeof preset, "%d,%d,%d", g_counts[0], g_counts[1], g_counts[2]);
        else
            std::snprintf(preset, sizeof preset, "%d", g_counts[0]);
        result = input_ask_three_ints(doc, &x, &y, &z, prompt, preset);
        // A cancel, or an abort flag raised during the question, gives the defaults 1, 0, 0 and -1
        // and leaves the remembered counts unchanged. Only a success replaces them.
        if (result < 0 || ui2_abort_flag(-1) != 0) {
            result = -1;
            x = 1;
            y = z = 0;
        } else {
            g_counts[0] = x;
            g_counts[1] = y;
            g_counts[2] = z;
        }
    }
    // Null output pointers are skipped; the outputs are written even after a cancel.
    if (x_count) *x_count = x;
    if (y_count) *y_count = y;
    if (z_count) *z_count = z;
    return result < 0 ? -1 : 0;
}

void doc_copy_counts_remembered(int* x_count, int* y_count, int* z_count) {
    if (x_count) *x_count = g_counts[0];
    if (y_count) *y_count = g_counts[1];
    if (z_count) *z_count = g_counts[2];
}

void doc_part_copies_cleanup() {
    g_counts[0] = 1;
    g_counts[1] = 0;
    g_counts[2] = 0;
}

// =============================================================================
// Copies
// =============================================================================

int doc_part_copy_faces_edges(Document* doc, int source, int copy_dimensions, int first_new_point,
                              int first_new_edge, const IntList* parts) {
    // Both failures of copy_faces_edges become -1, so a caller cannot tell a dimension failure,
    // which leaves a whole part, from a table failure. Nothing is taken back here.
    return copy_faces_edges(doc, source, copy_dimensions, first_new_point, first_new_edge, parts) <
                   0
               ? -1
               : 0;
}

int doc_copy_part_with_offset(Document* doc, int part, int with_defaults, double dx, double dy,
                              double dz, const IntList* parts, IntList* texts, int copy_dimensions,
                              int copy_data, int give_texts) {
    // An out-of-range source answers -1 before anything is added.
    if (part < 1 || part > doc_part_count(doc, -1)) return -1;
    // Taken before doc_add_part, so take_back also removes the new part slot.
    const TableMarks before = marks(doc);
    const int first_new_point = doc_point_count(doc, -1) + 1;
    const int first_new_edge = doc_edge_count(doc, -1) + 1;
    const int copy = doc_add_part(doc, with_defaults);
    if (copy < 0) return -1;
    // The identity the new slot was given: the copy keeps it whatever the
    // column copy brings along, so that it never shares the source's id.
    const int fresh_id = doc_part_id(*doc, copy);
    const int fresh_number = doc_part_persistent_number(*doc, copy);
    // The column copy may overwrite the id and the persistent number; the two calls after it put
    // the fresh values back.
    doc_part_copy_data(doc, copy, part, copy_data, 0, 0);
    doc_part_set_id(doc, copy, fresh_id);
    doc_part_set_persistent_number(doc, copy, fresh_number);
    const int source_id = doc_part_id(*doc, part);
    const int copy_id = doc_part_id(*doc, copy);

    doc_part_set_first_point(doc, copy, first_new_point);
    const int from = doc_part_first_point(*doc, part);
    const int to = doc_part_last_point(*doc, part);
    const bool displaced = moved(dx, dy, dz);
    const double offset[3] = {dx, dy, dz};
    // With the user coordinate system on, each point is read in user coordinates, moved there and
    // added one by one. Otherwise points are appended in bulk, with the offset only when
    // displaced.
    if (displaced && input_ucs_enabled(doc, -1) != 0) {
        // The offset is in user coordinates: each point goes there and back.
        for (int p = from; p <= to; ++p) {
            double x = 0, y = 0, z = 0;
            doc_point_ucs(*doc, 0, p, &x, &y, &z);
            if (doc_add_point(doc, 0, x + dx, y + dy, z + dz, 1) < 0) {
                take_back(doc, before);
                return -1;
            }
        }
    } else if (doc_append_point_copies(doc, from, to, displaced ? offset : nullptr) < 0) {
        take_back(doc, before);
        return -1;
    }

    const int copied =
        copy_faces_edges(doc, part, copy_dimensions, first_new_point, first_new_edge, parts);
    // A table failure rolls the tables back to the marks. A dimension failure (-2) keeps the copy
    // and finishes the steps below before answering -1.
    if (copied == -1) {
        take_back(doc, before);
        return -1;
    }
    if (displaced) {
        // A list of the one copy, read only: no block of its own.
        int items[2] = {0, copy};
        // items[0] is a placeholder, since lists here are read from index 1.
        const IntList one{1, 1, items};
        doc_parts_update_derived(doc, &one, dx, dy, dz, 4);
        doc_parts_move_ref_points(doc, &one, dx, dy, dz);
    }
    ogl2_part_triangles_copy(doc, copy, part);
    // The source's texts go to the copy only when give_texts is set.
    if (give_texts) text2d_reassign_owner(doc, source_id, copy_id, texts);
    return copied < 0 ? -1 : 0;
}

void doc_parts_copy_with_offset(Document* doc, IntList* parts, const IntList* groups,
                                int copy_dimensions, double dx, double dy, double dz,
                                IntList* texts) {
    // A null or empty list does nothing.
    if (!parts || parts->count < 1 || !parts->items) return;
    IntList working{};
    array_int_copy(&working, parts);
    // The working list is the selection without bore parts, widened by the parts of related groups
    // that it covers. Related groups are collected with the value 4.
    doc_part_list_drop_bore_parts(*doc, &working);
    FoopSetArray sets{};
    doc_related_groups_collect(*doc, 4, &working, &sets, 0);
    doc_related_groups_keep_covered(&working, &sets);
    doc_related_groups_append_parts(*doc, &working, &sets);
    // An owner part selected together with its tied parts is listed twice
    // now; it is copied once.
    doc_list_unique(&working);

    IntList copies{};
    const int first_copy = doc_part_count(doc, -1) + 1;
    // Only the first copy receives copy_dimensions, with the whole working list as its parts.
    // Columns are not copied (copy_data 0), and texts are handed over.
    for (int i = 1; i <= working.count; ++i) {
        if (doc_copy_part_with_offset(doc, working.items[i], 1, dx, dy, dz, &working, texts,
                                      i == 1 ? copy_dimensions : 0, 0, 1) < 0) {
            // Stops at the first failure. The copies already made stay in the Document, and parts
            // is left as it was.
            array_free(&copies);
            array_free(&working);
            doc_related_groups_free(&sets);
            return;
        }
        // Records each new part number, so copies lines up index by index with working.
        array_int_append(doc_part_count(doc, -1), &copies);
    }

    IntList new_groups{};
    doc_groups_copy_for_parts(doc, first_copy, &working, groups, &new_groups);
    doc_groups_move_ref_points(doc, &new_groups, dx, dy, dz);
    doc_foop_duplicate_for_copies(doc, &working, &copies, sets.count, sets.blocks);
    array_free(&new_groups);
    array_free(&copies);
    doc_related_groups_free(&sets);
    // parts receives the widened source list, not the copies. A following call with the same list
    // therefore copies the same sources again.
    array_int_assign(parts, working);
    array_free(&working);
}

void doc_parts_copy_multiple(Document* doc, IntList* parts, const IntList* groups, IntList* texts,
                             int x_count, int y_count, int z_count, double dx, double dy,
                             double dz) {
    projfile_undo_checkpoint(doc);
    const int before = doc_part_count(doc, -1);
    pick_deselect_list(doc, parts);
    // The number of copies, held below a bound that no table reaches.
    const double grid = (std::fabs(double(x_count)) + 1) * (std::fabs(double(y_count)) + 1) *
                        (std::fabs(double(z_count)) + 1);
    const double copies = y_count != 0 || z_count != 0 ? grid - 1 : std::fabs(double(x_count));
    // reserve_for_copies reads parts->count without a null test, so it runs only with a list and
    // at most 1e7 copies.
    if (parts && parts->items && copies <= 1e7)
        reserve_for_copies(doc, parts, static_cast<long long>(copies));
    // In the grid each axis uses only its own component, so the copy at (i, j, k) is offset by (i
    // dx, j dy, k dz), signed by its count. Example: x_count -2 gives x offsets -dx and -2 dx.
    if (y_count != 0 || z_count != 0) {
        const int sx = sign(x_count), sy = sign(y_count), sz = sign(z_count);
        for (int i = 0; i <= std::abs(x_count); ++i)
            for (int j = 0; j <= std::abs(y_count); ++j)
                for (int k = 0; k <= std::abs(z_count); ++k) {
                    if (i == 0 && j == 0 && k == 0) continue;
                    doc_parts_copy_with_offset(doc, parts, groups, 1, sx * i * dx, sy * j * dy,
                                               sz * k * dz, texts);
                }
    } else {
        // In a row, all three components are scaled by r, so (dx, dy, dz) is one step along a
        // possibly diagonal line. The command UI is refreshed every ten copies.
        const int s = sign(x_count);
        for (int r = 1; r <= std::abs(x_count); ++r) {
            doc_parts_copy_with_offset(doc, parts, groups, 1, r * s * dx, r * s * dy, r * s * dz,
                                       texts);
            if (r % 10 == 0) input_refresh_command_ui();
        }
        pick_deselect_list(doc, parts);
    }
    // Highlights every part added by this run, from the first number past the count taken at the
    // start.
    pick_highlight_range(doc, before + 1);
}

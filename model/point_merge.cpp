// Merging coincident points and deleting edge ranges.
#include "model/point_merge.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "foundation/degree_math.h"
#include "foundation/ui_texts.h"
#include "model/deletion.h"
#include "model/element_moves.h"
#include "model/geometry_tables.h"
#include "model/part_table.h"
#include "model/pens.h"
#include "model/services_used.h"

namespace {

// 0 counts as positive; the sign of an entry is carried over when its point number changes.
int sign_of(int v) {
    return v < 0 ? -1 : 1;
}

// A box test per axis: each squared difference must be below geom_tolerance, so each axis allows a
// gap up to its square root.
bool coincident(const Point3& a, const Point3& b) {
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx < geom_tolerance && dy * dy < geom_tolerance && dz * dz < geom_tolerance;
}

}  // namespace

// Faces with fewer than three entries are left alone; scanning from the end removes only the last
// entry naming the point, of either sign.
void doc_face_remove_point(Document* doc, int point, int face) {
    int n = 0;
    int* list = doc_face_index_list_and_count(*doc, 0, face, &n);
    if (list == nullptr || n < 3) return;
    for (int k = n - 1; k >= 0; --k) {
        if (std::abs(list[k]) != point) continue;
        for (int m = k; m < n - 1; ++m) list[m] = list[m + 1];
        // The run keeps its place; its last entry is left unused.
        doc_face_set_index_count(doc, 0, face, n - 1);
        return;
    }
}

// Every entry naming old_point is replaced, and each keeps its sign.
void doc_face_replace_point(Document* doc, int face, int new_point, int old_point) {
    int n = 0;
    int* list = doc_face_index_list_and_count(*doc, 0, face, &n);
    for (int k = 0; list && k < n; ++k)
        if (std::abs(list[k]) == old_point) list[k] = sign_of(list[k]) * new_point;
}

void doc_part_merge_point(Document* doc, int* changed, int part, int kept, int dropped) {
    *changed = 0;
    if (doc_part_has_no_edges(*doc, part)) return;
    const int fe = doc_part_first_edge(*doc, part);
    // Edges go from last to first, so deleting edge e moves only edges that were already visited.
    for (int e = doc_part_last_edge(*doc, part); e >= fe; --e) {
        int s = 0, t = 0;
        doc_edge_points_signed(*doc, 0, e, &s, &t);
        // Only one end is rewritten per edge: s when it names dropped, t otherwise.
        if (std::abs(s) == dropped)
            s = sign_of(s) * kept;
        else if (std::abs(t) == dropped)
            t = sign_of(t) * kept;
        else
            continue;
        doc_edge_set_points(doc, 0, e, s, t);
        *changed = 1;
        int f1 = 0, f2 = 0;
        // The faces are read before the edge is deleted, because the deletion moves the next edge
        // into slot e.
        doc_edge_faces(*doc, 0, e, &f1, &f2);
        // When both ends now name kept, the edge collapses: it is deleted, and one entry of kept
        // leaves each adjoining face.
        if (std::abs(s) == std::abs(t)) {
            doc_edges_delete_range(doc, e, e, nullptr);
            if (f1 != 0) doc_face_remove_point(doc, kept, f1);
            if (f2 != 0) doc_face_remove_point(doc, kept, f2);
        } else {
            if (f1 != 0) doc_face_replace_point(doc, f1, kept, dropped);
            if (f2 != 0) doc_face_replace_point(doc, f2, kept, dropped);
        }
    }
    if (doc_part_has_no_faces(*doc, part)) return;
    // Face entries not reached through an edge are rewritten here, and this also counts as a
    // change.
    for (int f = doc_part_first_face(*doc, part); f <= doc_part_last_face(*doc, part); ++f) {
        int n = 0;
        int* list = doc_face_index_list_and_count(*doc, 0, f, &n);
        for (int k = 0; list && k < n; ++k) {
            if (std::abs(list[k]) != dropped) continue;
            list[k] = sign_of(list[k]) * kept;
            *changed = 1;
        }
    }
}

void doc_part_merge_coincident_points(Document* doc, int part, int progress) {
    // The last point is read again on every round, because each merge shrinks the part.
    for (int i = doc_part_first_point(*doc, part); i >= 1 && i <= doc_part_last_point(*doc, part);
         ++i) {
        Point3 a{};
        doc_point_xyz_ucs(*doc, 0, i, &a);
        int j = i + 1;
        while (j <= doc_part_last_point(*doc, part)) {
            Point3 b{};
            doc_point_xyz_ucs(*doc, 0, j, &b);
            int changed = 0;
            // A coincident point that no edge or face uses yields no change and is kept.
            if (coincident(a, b)) doc_part_merge_point(doc, &changed, part, i, j);
            if (!changed) {
                ++j;
                continue;
            }
            // After a deletion j is not advanced, so the loop reads slot j again.
            text2d_elements_removed(doc, j, j);
            doc_point_range_delete(PointRangeDelete{doc, j, j, 0, 1, 0});
            const int count = doc_point_count(doc, -1);
            // With progress on, the prompt shows the point count each time it is a multiple of 50.
            if (progress && count % 50 == 0) {
                char text[300];
                std::snprintf(text, sizeof text, string_load_resource(19043, nullptr, 0), count);
                input_prompt1_set(text);
            }
        }
    }
}

void doc_edges_delete_range(Document* doc, int first, int last, void* dimension_context) {
    (void)dimension_context;
    const int count = doc_edge_count(doc, -1);
    // Worked: with count 10, deleting 3..5 gives c = 3; edges 6..10 move to 3..7, slots 8..10 are
    // reset, and the count becomes 7.
    if ((first == 0 && last == 0) || last < first || first < 1 || first > count) return;
    if (last > count) last = count;
    const int c = last - first + 1;
    for (int i = last + 1; i <= count; ++i) doc_edge_carry(doc, first + (i - last - 1), i);
    for (int i = count - c + 1; i <= count; ++i) doc_edge_reset_slot(doc, i);
    doc_edge_count(doc, count - c);
    // The first freed slot gets line type 0 and the current pen, when it lies within capacity.
    if (count - c + 1 <= doc->edges.capacity)
        doc_edge_set_linetype_pen(doc, 0, count - c + 1, 0, doc_current_pen(*doc));
    if (dim_used_count(doc) > 0) dim_angle_refs_removed(doc, first, last, c, 0);
    for (int p = 1; p <= doc_part_count(*doc); ++p) {
        if (doc_part_has_no_edges(*doc, p)) continue;
        int fe = doc_part_first_edge(*doc, p), le = doc_part_last_edge(*doc, p);
        // Worked, deleting 3..5: a run 4..9 becomes 3..6, a run 3..5 becomes the empty run 3..2,
        // and a run 1..2 stays as it is.
        if (fe > last)
            fe -= c;
        else if (fe >= first)
            fe = first;
        if (le > last)
            le -= c;
        else if (le >= first)
            le = first - 1;
        doc_part_set_first_edge(doc, p, fe);
        doc_part_set_last_edge(doc, p, le);
    }
    section_model_changed(1);
}

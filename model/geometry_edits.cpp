// Geometry edits.
#include "model/geometry_edits.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "foundation/degree_math.h"
#include "foundation/geometry.h"
#include "foundation/grow_array.h"
#include "model/attribute_columns.h"
#include "model/groups.h"
#include "model/change_notify.h"
#include "model/geometry_tables.h"
#include "model/model_queries.h"
#include "model/part_frame.h"
#include "model/part_table.h"
#include "model/pens.h"
#include "model/ref_points.h"
#include "model/services_used.h"

namespace {

// The test is strictly above the shared tolerance, so a value equal to geom_tolerance counts as no
// change.
bool beyond_tol(double v) {
    return std::fabs(v) > geom_tolerance;
}

// A part number below 1 sends no notice; the mask is passed on unchanged.
void announce(Document* doc, int part, uint32_t mask) {
    if (part >= 1) doc_part_update_and_notify(doc, part, mask, 0, 0, 0, 0, 0, 0);
}

}  // namespace

int doc_point_move(Document* doc, int point, double dx, double dy, double dz, int ucs_mode) {
    // A move within tolerance on all three axes writes nothing; the function returns 0 in every
    // case.
    if (!beyond_tol(dx) && !beyond_tol(dy) && !beyond_tol(dz)) return 0;
    const int was_on = input_ucs_enabled(doc, -1);
    // The UCS input switch is set to ucs_mode only when it was on, and is restored afterwards, so
    // the read and the write both run under the same setting.
    if (was_on > 0) input_ucs_enabled(doc, ucs_mode ? 1 : 0);
    double x, y, z;
    doc_point_ucs(*doc, 0, point, &x, &y, &z);
    doc_set_point(doc, 0, point, x + dx, y + dy, z + dz, 1);
    if (was_on > 0) input_ucs_enabled(doc, was_on);
    return 0;
}

void doc_point_move_axis(Document* doc, int point, int axis, double delta) {
    // Axis 1..3 selects x, y or z; any other axis, or a delta within tolerance, leaves the point
    // alone.
    if (axis < 1 || axis > 3 || !beyond_tol(delta)) return;
    double p[3];
    doc_point_ucs(*doc, 0, point, &p[0], &p[1], &p[2]);
    p[axis - 1] += delta;
    doc_set_point(doc, 0, point, p[0], p[1], p[2], 1);
}

void doc_points_rotate_range(Document* doc, const double* m, const double* c, int first, int last) {
    for (int i = first; i <= last; ++i) {
        double p[3];
        doc_point_ucs(*doc, 0, i, &p[0], &p[1], &p[2]);
        double q[3];
        // c is 1-based, with c[1..3] the centre: each point becomes M (p - c) + c.
        for (int r = 0; r < 3; ++r) q[r] = p[r] - c[r + 1];
        double out[3];
        // m is read at m[3r+1..3r+3] for rows r = 1..3, that is m[4..12] as a 1-based row-major
        // 3x3; an identity there leaves every point where it was.
        for (int r = 1; r <= 3; ++r)
            out[r - 1] = m[3 * r + 1] * q[0] + m[3 * r + 2] * q[1] + m[3 * r + 3] * q[2] + c[r];
        doc_set_point(doc, 0, i, out[0], out[1], out[2], 1);
    }
}

namespace {

bool scale_point(double* p, const double centre[3], double factor, const int axes[3]) {
    // Every axis is checked before any coordinate changes, so a bad axis leaves p untouched.
    for (int k = 0; k < 3; ++k)
        if (axes[k] < 1 || axes[k] > 3) return false;
    for (int k = 0; k < 3; ++k) {
        // centre[k] pairs with axes[k], not with x, y, z: with axes 3, 1, 2, cx is the centre used
        // for z. A repeated axis is scaled twice.
        double& v = p[axes[k] - 1];
        v = (v - centre[k]) * factor + centre[k];
    }
    return true;
}

}  // namespace

void doc_points_scale_range(Document* doc, int first, int last, double cx, double cy, double cz,
                            double factor, int axis_a, int axis_b, int axis_c) {
    const double centre[3] = {cx, cy, cz};
    const int axes[3] = {axis_a, axis_b, axis_c};
    for (int i = first; i <= last; ++i) {
        double p[3];
        doc_point_ucs(*doc, 0, i, &p[0], &p[1], &p[2]);
        // A bad axis stops the loop at the first point, before any point is written.
        if (!scale_point(p, centre, factor, axes)) return;
        doc_set_point(doc, 0, i, p[0], p[1], p[2], 1);
    }
}

void doc_parts_scale_ref_points(Document* doc, int first, int last, double cx, double cy, double cz,
                                double factor, int axis_a, int axis_b, int axis_c) {
    const double centre[3] = {cx, cy, cz};
    const int axes[3] = {axis_a, axis_b, axis_c};
    // Without the ref point count array nothing is scaled; parts are clipped to 1..capacity, and a
    // ref point that cannot be read is skipped.
    if (!doc->part_refpts.counts) return;
    for (int part = std::max(first, 1); part <= last && part <= doc->parts.capacity; ++part) {
        const int n = doc->part_refpts.counts[part];
        for (int k = 1; k <= n; ++k) {
            double p[3];
            if (doc_part_ref_point_ucs(doc, part, k, &p[0], &p[1], &p[2]) != 0) continue;
            if (!scale_point(p, centre, factor, axes)) return;
            doc_part_set_ref_point(doc, part, k, p[0], p[1], p[2], 1);
        }
    }
}

// ---- faces ----------------------------------------------------------------------------

namespace {

// Reverses the face's list: a plain loop whole, each loop of a face with
// several loops between its first and its closing (negative) entry.
void flip_list(Document* doc, int face) {
    int count = 0;
    int* list = doc_face_index_list_and_count(*doc, 0, face, &count);
    // A list of fewer than two entries reads the same in either direction.
    if (!list || count < 2) return;
    std::vector<int> v(list, list + count);
    // Example without negatives: 4, 5, 6, 7 becomes 7, 6, 5, 4.
    if (std::none_of(v.begin(), v.end(), [](int e) { return e < 0; })) {
        std::reverse(v.begin(), v.end());
    } else {
        auto start = v.begin();
        while (start != v.end()) {
            auto close = std::find_if(start + 1, v.end(), [](int e) { return e < 0; });
            std::reverse(start + 1, close);
            start = close == v.end() ? close : close + 1;
        }
    }
    // The list is written back into the table's own storage; the count is unchanged, so no resize
    // is needed.
    std::copy(v.begin(), v.end(), list);
}

}  // namespace

void doc_face_flip(Document* doc, int face) {
    flip_list(doc, face);
    announce(doc, doc_part_of_face(*doc, face), 8);
}

void doc_part_flip_faces(Document* doc, int part) {
    const int last = doc_part_last_face(*doc, part);
    // A part without faces (last face 0) is left alone; otherwise every face is reversed and a
    // single notice with mask 0 is sent for the part, not one per face.
    if (last == 0) return;
    for (int f = doc_part_first_face(*doc, part); f <= last; ++f) flip_list(doc, f);
    announce(doc, part, 0);
}

int doc_part_orient_outward(Document* doc, int part) {
    // Only a negative volume flips; a zero or NaN volume fails the test and returns 0.
    if (!(doc_part_volume(doc, part) < 0)) return 0;
    const int first = doc_part_first_edge(*doc, part);
    const int last = doc_part_last_edge(*doc, part);
    // Every edge must have a face on both sides; one missing side leaves the part unflipped and
    // returns 0. A first edge below 1 skips this check.
    for (int e = first; e <= last && e >= 1; ++e) {
        int f1 = 0, f2 = 0;
        doc_edge_faces(*doc, 0, e, &f1, &f2);
        if (f1 == 0 || f2 == 0) return 0;
    }
    doc_part_flip_faces(doc, part);
    return 1;
}

void doc_face_orient_to_view_type(Document* doc, int face, int type) {
    if (face < 1) return;
    Point3 normal{};
    doc_face_normal_vec(doc, face, &normal, 1);
    // n is 1-based so it can be indexed with the axis numbers geom_plane_axes writes to i1..i3.
    const double n[4] = {0, normal.x, normal.y, normal.z};  // 1-based
    int i1 = 1, i2 = 2, i3 = 3;
    geom_plane_axes(type, &i1, &i2, &i3);
    if (std::abs(type) < 4) {
        // For |type| below 4, a face already faces the viewer when its component on axis i3 is
        // positive for type >= 0 and negative for a negative type; for example, type -1 with n[i3]
        // = -0.7 returns here.
        if (type >= 0 ? n[i3] > 0 : n[i3] < 0) return;
    }
    // Types 5 and 6 keep a face whose component on axis i3 is positive.
    if ((type == 5 || type == 6) && n[i3] > 0) return;
    bool stays = false;
    if (type == 2 || type == -1 || type == -3) {
        stays = n[i3] < 0;
    } else if (type == 1 || type == -2) {
        stays = n[i3 - 1] > 0;
    }
    // Type 3 would read a component before the first one of the normal; a
    // type-3 face that does not face the viewer by the test above is
    // flipped like every other type.
    if (!stays) doc_face_flip(doc, face);
}

int doc_face_resize_index_list(Document* doc, int face, int new_count) {
    FaceTable& t = doc->faces;
    // Returns -1 for a face outside the table, a table with no records or a negative count.
    if (face < 1 || face > t.count || !t.records || new_count < 0) return -1;
    const int old_count = t.records[face].count;
    const int start = t.records[face].start;
    // d > 0 shrinks and d < 0 grows. Example: start 10, count 4 (positions 10..13), old_end 14;
    // new count 6 gives d = -2, so entries 14..index_used move up two, later faces start two later
    // and index_used rises by 2.
    const int d = old_count - new_count;
    const int old_end = start + old_count;  // first position after the list
    if (d < 0) {
        // At least 500 slots are asked for, so a run of small grows does not reallocate each time;
        // the sum is taken as long long so it cannot overflow int.
        const int grow = std::max(500, -d);
        if (static_cast<long long>(t.index_used) + grow >= t.index_capacity) {
            if (doc_grow_face_indices(doc, grow) != KV_OK) return -1;
        }
        // Growing copies from the top down so no entry is overwritten before it is moved; the new
        // slots keep their previous contents for the caller to write.
        for (int k = t.index_used; k >= old_end; --k) t.indices[k - d] = t.indices[k];
    } else if (d > 0) {
        // Shrinking copies bottom up and drops the list's tail: with start 10, a new count of 2
        // keeps positions 10 and 11.
        for (int k = old_end; k <= t.index_used; ++k) t.indices[k - d] = t.indices[k];
    }
    for (int f = face + 1; f <= t.count; ++f) t.records[f].start -= d;
    t.index_used -= d;
    t.records[face].count = new_count;
    return 0;
}

void doc_edges_fill_default_pen_linetype(Document* doc) {
    EdgeTable& t = doc->edges;
    // Nothing is done unless both the pen and the line type columns exist.
    if (!t.pen || !t.linetype) return;
    for (int e = 1; e <= t.count; ++e) {
        int& pen = t.pen[e];
        int& lt = t.linetype[e];
        // Edges take the user pens 1..20 and line types 1..20.
        if (pen == 0)
            pen = doc_current_pen(*doc);
        else if (pen < 1 || pen > 20)
            pen = 1;
        // Example: line type 0 takes the current one, while -3 or 25 becomes 1.
        if (lt == 0)
            lt = doc_current_linetype(*doc);
        else if (lt < 1 || lt > 20)
            lt = 1;
    }
}

// ---- group membership ----------------------------------------------------------------------

void doc_groups_member_lists_free(int** counts, int*** lists) {
    // The outer array ends at its first null entry from index 1; the n + 2 zeroed slots allocated
    // below guarantee one after the last group.
    if (lists && *lists) {
        for (int g = 1; (*lists)[g] != nullptr; ++g) std::free((*lists)[g]);
        std::free(*lists);
        *lists = nullptr;
    }
    if (counts) {
        std::free(*counts);
        *counts = nullptr;
    }
}

void doc_groups_member_lists(Document* doc, int** counts, int*** lists) {
    const int n = doc_group_count(doc, -1);
    // With no groups, the arrays passed in are left as they are, not freed.
    if (n < 1) return;
    // Earlier lists are freed first; both arrays are zeroed with n + 2 slots, so index 0 is unused
    // and slot n + 1 stays null.
    doc_groups_member_lists_free(counts, lists);
    *counts = static_cast<int*>(std::calloc(static_cast<size_t>(n) + 2, sizeof(int)));
    *lists = static_cast<int**>(std::calloc(static_cast<size_t>(n) + 2, sizeof(int*)));
    if (!*counts || !*lists) {
        std::free(*counts);
        std::free(*lists);
        *counts = nullptr;
        *lists = nullptr;
        return;
    }
    for (int g = 1; g <= n; ++g) {
        IntList parts{};
        doc_group_collect_member_parts(doc, g, &parts);
        // Every group gets an array (the arrays end at the first null one).
        int* copy =
            static_cast<int*>(std::calloc(static_cast<size_t>(parts.count) + 1, sizeof(int)));
        // On failure everything built so far is freed, because the filled lists all sit before the
        // first null slot.
        if (!copy) {
            array_free(&parts);
            doc_groups_member_lists_free(counts, lists);
            return;
        }
        // Each copy is 1-based like the collected list, with position 0 staying 0.
        for (int k = 1; k <= parts.count; ++k) copy[k] = parts.items[k];
        (*counts)[g] = parts.count;
        (*lists)[g] = copy;
        array_free(&parts);
    }
}

void doc_groups_restore_membership(Document* doc, const int* counts, int* const* lists) {
    const int n = doc_group_count(doc, -1);
    if (n < 1 || !counts || !lists) return;
    // Every group gets a fresh key above the current maximum: with maximum 40 and three groups,
    // groups 1..3 get 41, 42, 43, and the key counter ends at 43.
    const int max_key = doc_group_update_max_key(doc);
    std::vector<std::pair<int, int>> renamed;  // old key, new key
    for (int g = 1; g <= n; ++g) {
        const int key = max_key + g;
        renamed.emplace_back(doc_group_key(*doc, g), key);
        doc_group_set_key(doc, g, key);
        doc_group_set_key_counter(doc, key);
    }
    // Subgroups keep their parents: parent keys follow the renumbering.
    for (int g = 1; g <= n; ++g) {
        // Parent keys are matched against the old keys recorded above; a parent key not among them
        // stays as it is.
        const int parent = doc_group_parent_key(*doc, g);
        if (parent == 0) continue;
        for (const auto& [from, to] : renamed)
            if (from == parent) {
                doc_group_set_parent_key(doc, g, to);
                break;
            }
    }
    std::vector<std::pair<int, int>> pairs;  // part, group
    // Member numbers outside 1..part count are skipped; parts not listed keep their group key.
    for (int g = 1; g <= n; ++g)
        for (int k = 1; lists[g] && k <= counts[g]; ++k)
            if (lists[g][k] >= 1 && lists[g][k] <= doc->parts.count)
                pairs.emplace_back(lists[g][k], g);
    // A stable sort by part keeps the pairs of one part in group order.
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < pairs.size();) {
        const int part = pairs[i].first;
        int group = pairs[i].second;
        size_t j = i + 1;
        for (; j < pairs.size() && pairs[j].first == part; ++j)
            if (counts[pairs[j].second] < counts[group]) group = pairs[j].second;
        doc_part_set_group_key(doc, part, doc_group_key(*doc, group));
        i = j;
    }
}

// ---- further moves, transforms and rotations -----------------------------------------------

namespace {

// Reference points of parts (kind 0) or object groups (kind 1), read and
// written in user coordinates.
int ref_count(Document* doc, int kind, int item) {
    // Kind 1 asks for the group's count; for parts, one outside 1..capacity or a missing count
    // array gives 0.
    if (kind == 1) return doc_group_ref_point_count(doc, item, -1);
    if (item < 1 || item > doc->parts.capacity || !doc->part_refpts.counts) return 0;
    return doc->part_refpts.counts[item];
}
bool ref_get(Document* doc, int kind, int item, int k, double* p) {
    // True only when the read returns 0.
    return (kind == 1 ? doc_group_ref_point_ucs(doc, item, k, &p[0], &p[1], &p[2])
                      : doc_part_ref_point_ucs(doc, item, k, &p[0], &p[1], &p[2])) == 0;
}
void ref_set(Document* doc, int kind, int item, int k, const double* p) {
    if (kind == 1)
        doc_group_set_ref_point(doc, item, k, p[0], p[1], p[2], 1);
    else
        doc_part_set_ref_point(doc, item, k, p[0], p[1], p[2], 1);
}
void ref_add(Document* doc, int kind, int item, int k, const double* delta, bool test_tol) {
    // With test_tol, a delta within tolerance on all axes is skipped; an unreadable point is
    // skipped either way.
    if (test_tol && !beyond_tol(delta[0]) && !beyond_tol(delta[1]) && !beyond_tol(delta[2])) return;
    double p[3];
    if (!ref_get(doc, kind, item, k, p)) return;
    for (int a = 0; a < 3; ++a) p[a] += delta[a];
    ref_set(doc, kind, item, k, p);
}
void apply(const double* m, const double* p, double* out) {
    // The rows are m[4..6], m[7..9] and m[10..12] (1-based); no translation is applied.
    for (int r = 1; r <= 3; ++r)
        out[r - 1] = m[3 * r + 1] * p[0] + m[3 * r + 2] * p[1] + m[3 * r + 3] * p[2];
}
void rotate_refs(Document* doc, int kind, const IntList* items, const double* m, const double* c) {
    if (!items) return;
    for (int i = 1; i <= items->count; ++i) {
        const int item = items->items[i];
        // The count is read again on every pass; c is 1-based, so c[1..3] is subtracted and added
        // back, giving a pure rotation about the centre.
        for (int k = 1; k <= ref_count(doc, kind, item); ++k) {
            double p[3], q[3], out[3];
            if (!ref_get(doc, kind, item, k, p)) continue;
            for (int a = 0; a < 3; ++a) q[a] = p[a] - c[a + 1];
            apply(m, q, out);
            for (int a = 0; a < 3; ++a) out[a] += c[a + 1];
            ref_set(doc, kind, item, k, out);
        }
    }
}
void transform_refs(Document* doc, int kind, int item, const double* offset, double cx, double cy,
                    double cz, const double* m) {
    const int n = ref_count(doc, kind, item);
    if (n < 1) return;
    // The array has one slot more than the count, with slot 0 unused, because
    // doc_transform_point_range with start 0 works on positions 1..n.
    std::vector<Point3> pts(static_cast<size_t>(n) + 1);
    for (int k = 1; k <= n; ++k) {
        double p[3] = {0, 0, 0};
        ref_get(doc, kind, item, k, p);
        pts[static_cast<size_t>(k)] = Point3{p[0], p[1], p[2]};
    }
    doc_transform_point_range(n, 0, pts.data(), offset, cx, cy, cz, m);
    for (int k = 1; k <= n; ++k) {
        const Point3& q = pts[static_cast<size_t>(k)];
        const double p[3] = {q.x, q.y, q.z};
        ref_set(doc, kind, item, k, p);
    }
}

}  // namespace

void doc_point_move_two_axes(Document* doc, int point, int axis_a, int axis_b, double delta_a,
                             double delta_b) {
    // Unlike the one-axis move there is no tolerance test here; giving the same axis twice adds
    // both deltas to it.
    if (axis_a < 1 || axis_a > 3 || axis_b < 1 || axis_b > 3) return;
    double p[3];
    doc_point_ucs(*doc, 0, point, &p[0], &p[1], &p[2]);
    p[axis_a - 1] += delta_a;
    p[axis_b - 1] += delta_b;
    doc_set_point(doc, 0, point, p[0], p[1], p[2], 1);
}

void doc_points_move_list(Document* doc, const IntList* points, double dx, double dy, double dz) {
    // The tolerance test is on the delta, so it decides for the whole list at once; the list is
    // 1-based.
    if (!points || (!beyond_tol(dx) && !beyond_tol(dy) && !beyond_tol(dz))) return;
    for (int i = 1; i <= points->count; ++i) {
        double p[3];
        doc_point_ucs(*doc, 0, points->items[i], &p[0], &p[1], &p[2]);
        doc_set_point(doc, 0, points->items[i], p[0] + dx, p[1] + dy, p[2] + dz, 1);
    }
}

void doc_part_move_ref_point(Document* doc, int part, int index, double dx, double dy, double dz) {
    const double d[3] = {dx, dy, dz};
    // The single-delta moves test tolerance; the axis moves below pass false and always write.
    ref_add(doc, 0, part, index, d, true);
}

void doc_group_move_ref_point(Document* doc, int group, int index, double dx, double dy,
                              double dz) {
    const double d[3] = {dx, dy, dz};
    ref_add(doc, 1, group, index, d, true);
}

void doc_part_move_ref_point_axis(Document* doc, int part, int index, int axis, double delta) {
    if (axis < 1 || axis > 3) return;
    double d[3] = {0, 0, 0};
    d[axis - 1] = delta;
    ref_add(doc, 0, part, index, d, false);
}

void doc_part_move_ref_point_two_axes(Document* doc, int part, int index, int axis_a, int axis_b,
                                      double delta_a, double delta_b) {
    if (axis_a < 1 || axis_a > 3 || axis_b < 1 || axis_b > 3) return;
    double d[3] = {0, 0, 0};
    d[axis_a - 1] += delta_a;
    d[axis_b - 1] += delta_b;
    ref_add(doc, 0, part, index, d, false);
}

void doc_parts_move_ref_points(Document* doc, const IntList* parts, double dx, double dy,
                               double dz) {
    const double d[3] = {dx, dy, dz};
    // Each ref point of each listed part moves, without the tolerance test.
    for (int i = 1; parts && i <= parts->count; ++i)
        for (int k = 1; k <= ref_count(doc, 0, parts->items[i]); ++k)
            ref_add(doc, 0, parts->items[i], k, d, false);
}

void doc_groups_move_ref_points(Document* doc, const IntList* groups, double dx, double dy,
                                double dz) {
    const double d[3] = {dx, dy, dz};
    for (int i = 1; groups && i <= groups->count; ++i)
        for (int k = 1; k <= ref_count(doc, 1, groups->items[i]); ++k)
            ref_add(doc, 1, groups->items[i], k, d, false);
}

void doc_transform_point_range(int count, int start, Point3* points, const double* offset,
                               double cx, double cy, double cz, const double* m) {
    for (int i = start + 1; i <= start + count; ++i) {
        Point3& p = points[i];
        // Unlike the rotations, the centre is not added back: the result is M (p - c) +
        // offset[1..3]. With identity M, centre (1,1,1) and offset (5,0,0), point (2,3,4) becomes
        // (6,2,3).
        const double q[3] = {p.x - cx, p.y - cy, p.z - cz};
        double out[3];
        apply(m, q, out);
        p = Point3{out[0] + offset[1], out[1] + offset[2], out[2] + offset[3]};
    }
}

void doc_part_transform_ref_points(Document* doc, int part, const double* offset, double cx,
                                   double cy, double cz, const double* matrix) {
    transform_refs(doc, 0, part, offset, cx, cy, cz, matrix);
}

void doc_group_transform_ref_points(Document* doc, int group, const double* offset, double cx,
                                    double cy, double cz, const double* matrix) {
    transform_refs(doc, 1, group, offset, cx, cy, cz, matrix);
}

void doc_part_rotate_points(Document* doc, int part, const double* centre, const double* matrix,
                            int notify) {
    const int first = doc_part_first_point(*doc, part);
    const int last = doc_part_last_point(*doc, part);
    // With no point run (first below 1 or last below first), nothing changes and no notice is
    // sent; otherwise mask 1 goes out only when notify is set.
    if (first < 1 || last < first) return;
    doc_points_rotate_range(doc, matrix, centre, first, last);
    if (notify) announce(doc, part, 1);
}

void doc_parts_rotate_points(Document* doc, const IntList* parts, const double* centre,
                             const double* matrix, int notify) {
    // Each part is rotated and, when notify is set, announced on its own.
    for (int i = 1; parts && i <= parts->count; ++i)
        doc_part_rotate_points(doc, parts->items[i], centre, matrix, notify);
}

void doc_parts_rotate_ref_points(Document* doc, const IntList* parts, const double* matrix,
                                 const double* centre) {
    rotate_refs(doc, 0, parts, matrix, centre);
}

void doc_groups_rotate_ref_points(Document* doc, const IntList* groups, const double* matrix,
                                  const double* centre) {
    rotate_refs(doc, 1, groups, matrix, centre);
}

// Extrusion of profiles, slabs of faces and the face copy engine.
#include "model/extrusion.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "foundation/degree_math.h"
#include "foundation/grow_array.h"
#include "model/attribute_columns.h"
#include "model/deletion.h"
#include "model/geometry_edits.h"
#include "model/geometry_tables.h"
#include "model/model_queries.h"
#include "model/part_table.h"
#include "model/point_merge.h"
#include "model/services_used.h"

namespace {

// Part kinds given to profile extrusions and to parts built from faces.
constexpr int kKindProfile = 5;
constexpr int kKindFacePart = 10;
// The depth every face is extruded to by doc_parts_faces_to_slabs.
constexpr double kSlabThickness = 50;

// Zero counts as positive.
int sign_of(int v) {
    return v < 0 ? -1 : 1;
}

// A face's entries as a vector (empty for a bad face).
std::vector<int> face_entries(const Document& doc, int face) {
    int n = 0;
    const int* list = doc_face_index_list_and_count(doc, 0, face, &n);
    return list ? std::vector<int>(list, list + n) : std::vector<int>{};
}

// Appends a face of list[0..n-1]; its number or -1.
int add_face(Document* doc, const std::vector<int>& list) {
    // doc_add_face reads entries 1..n, so the list is shifted by one with slot 0 unused. On
    // success the new face is the last one, so the face count is its number.
    std::vector<int> one_based(list.size() + 1, 0);
    std::copy(list.begin(), list.end(), one_based.begin() + 1);
    if (doc_add_face(doc, 0, static_cast<int>(list.size()), one_based.data()) < 0) return -1;
    return doc_face_count(doc, -1);
}

// Appends a point at user coordinates p; its number or -1.
int add_point_ucs(Document* doc, const Point3& p) {
    return doc_add_point(doc, 0, p.x, p.y, p.z, 1);
}

Point3 point_ucs(const Document& doc, int point) {
    Point3 p{};
    doc_point_xyz_ucs(doc, 0, point, &p);
    return p;
}

}  // namespace

// ---- extrusion ------------------------------------------------------------------------

int doc_extrude_profile(Document* doc, int steps, double distance, const IntList* profile) {
    // The result is 0 in every case. An empty profile, fewer than one step or a failed part
    // creation adds nothing.
    if (!profile || !profile->items || profile->count < 1 || steps < 1) return 0;
    const int m = profile->count;
    const int* entries = profile->items;
    // The new part starts at the next free point, face and edge. Its last point, face and edge are
    // set once they exist.
    const int first_point = doc_point_count(doc, -1) + 1;
    const int first_face = doc_face_count(doc, -1) + 1;
    const int first_edge = doc_edge_count(doc, -1) + 1;
    const int part = doc_add_part_with_entry(doc, 1, kKindProfile, first_point, first_point,
                                             first_face, first_face, first_edge, first_edge);
    if (part < 0) return 0;

    // Layer 0 copies every profile entry's point, the closing entries included (signs dropped), so
    // each layer has m points, one per entry.
    std::vector<Point3> layer0(static_cast<size_t>(m) + 1);
    for (int l = 1; l <= m; ++l) {
        layer0[static_cast<size_t>(l)] = point_ucs(*doc, std::abs(entries[l]));
        add_point_ucs(doc, layer0[static_cast<size_t>(l)]);
    }
    Point3 d{};
    // The layer offset is the profile's normal scaled by the distance. For example, normal (0,0,1)
    // and distance 50 give (0,0,50).
    doc_points_normal(doc, m, entries, &d.x, &d.y, &d.z, 1);
    d.x *= distance;
    d.y *= distance;
    d.z *= distance;
    // Layer k sits at k/steps of the offset. With 2 steps the layers sit at 25 and 50, giving
    // (steps + 1)·m points in all.
    for (int k = 1; k <= steps; ++k) {
        const double f = static_cast<double>(k) / steps;
        for (int l = 1; l <= m; ++l) {
            const Point3& q = layer0[static_cast<size_t>(l)];
            add_point_ucs(doc, Point3{q.x + f * d.x, q.y + f * d.y, q.z + f * d.z});
        }
    }
    doc_part_set_last_point(doc, part, doc_point_count(doc, -1));

    // The loop table: a plain loop is the one row (1, m); otherwise each loop
    // ends at the last vertex before its closing entry.
    std::vector<int> loop_first(1, 0), loop_last(1, 0);
    // Row 0 of the loop table is a placeholder so rows count from 1. Vertex numbers count positive
    // entries only.
    const bool plain = std::none_of(entries + 1, entries + m + 1, [](int e) { return e < 0; });
    if (plain) {
        loop_first.push_back(1);
        loop_last.push_back(m);
    } else {
        // For example, entries + + + - + + + - give vertices 1..3 and 4..6, so the rows are (1,3)
        // and (4,6). A closing entry right after another adds no row.
        int vertex = 0, start = 1;
        for (int l = 1; l <= m; ++l) {
            if (entries[l] > 0) {
                ++vertex;
            } else if (vertex >= start) {
                loop_first.push_back(start);
                loop_last.push_back(vertex);
                start = vertex + 1;
            }
        }
        if (vertex >= start) {  // a last loop without its closing entry
            loop_first.push_back(start);
            loop_last.push_back(vertex);
        }
    }
    // The loop count leaves out the placeholder row.
    const ExtrusionLoops loops{static_cast<int>(loop_first.size()) - 1, loop_first.data(),
                               loop_last.data()};
    // The builder works on the last part, which is the one just added.
    doc_extrude_build_faces_edges(doc, m, steps, entries, loops);
    return 0;
}

void doc_extrude_build_faces_edges(Document* doc, int m, int steps, const int* entries,
                                   const ExtrusionLoops& loops) {
    // The part is the last part, so the caller must have added it just before.
    const int part = doc_part_count(*doc);
    if (part < 1 || m < 1 || steps < 1) return;
    const int n = steps;
    const int p0 = doc_part_first_point(*doc, part);
    const int f0 = doc_part_first_face(*doc, part);
    // b is the number of positive entries, one side face per vertex in each step.
    const int b =
        static_cast<int>(std::count_if(entries + 1, entries + m + 1, [](int e) { return e > 0; }));
    // q(k, l) is entry l's point in layer k, with the layers laid out one after another from the
    // part's first point. For example, p0 100 and m 4 give q(1, 2) = 105.
    auto q = [&](int k, int l) { return p0 + k * m + (l - 1); };
    // side(k, s) is the side face of vertex s in step k. The side faces are added step by step, b
    // per step, and the bottom and top faces follow them.
    auto side = [&](int k, int s) { return f0 + k * b + (s - 1); };
    const int bottom = f0 + n * b;
    const int top = bottom + 1;
    // A profile of loops closed by negative entries: the top face is built in
    // profile order and turned over, and the closing points are merged.
    const bool closed_loops =
        std::any_of(entries + 1, entries + m + 1, [](int e) { return e < 0; });

    // Each positive entry gets a quad to the next entry across layers k and k + 1, and entry m
    // wraps to entry 1. The order of adding matches side().
    for (int k = 0; k < n; ++k) {
        for (int l = 1; l < m; ++l)
            if (entries[l] > 0) add_face(doc, {q(k, l), q(k + 1, l), q(k + 1, l + 1), q(k, l + 1)});
        if (entries[m] > 0) add_face(doc, {q(k, m), q(k + 1, m), q(k + 1, 1), q(k, 1)});
    }
    std::vector<int> list;
    // The bottom face keeps the profile order and signs, so closing entries stay markers.
    for (int l = 1; l <= m; ++l) list.push_back(sign_of(entries[l]) * q(0, l));
    add_face(doc, list);
    list.clear();
    // Without closed loops the top face is built in reverse order so it faces away from the
    // bottom.
    if (closed_loops) {
        for (int l = 1; l <= m; ++l) list.push_back(sign_of(entries[l]) * q(n, l));
    } else {
        for (int l = m; l >= 1; --l) list.push_back(sign_of(entries[l]) * q(n, l));
    }
    add_face(doc, list);
    doc_part_set_last_face(doc, part, doc_face_count(doc, -1));
    if (closed_loops) doc_face_flip(doc, top);

    // For each layer, every positive entry gets an edge along the profile between the bottom or
    // lower side face and the top or upper side face. Below the last layer it also gets an upward
    // edge between neighbouring side faces.
    for (int g = 0; g <= n; ++g) {
        int row = 1;
        // h is the current side face within the step and starts at the first loop's first vertex.
        int h = loops.count >= 1 ? loops.first[1] : 1;
        bool after_positive = false;
        for (int l = 1; l <= m; ++l) {
            if (entries[l] > 0) {
                const int next = l == m ? q(g, 1) : q(g, l + 1);
                doc_add_edge_simple(doc, 0, q(g, l), next, g == 0 ? bottom : side(g - 1, h),
                                    g == n ? top : side(g, h));
                if (g < n) {
                    // At a loop's first vertex the neighbouring side face is the loop's last one,
                    // which closes the ring. For example, with rows (1,3) and (4,6), vertex 4
                    // pairs side 4 with side 6.
                    const bool loop_start = row <= loops.count && h == loops.first[row];
                    const int before = loop_start ? loops.last[row] : h - 1;
                    doc_add_edge_simple(doc, 0, q(g, l), q(g + 1, l), side(g, before), side(g, h));
                }
                ++h;
                after_positive = true;
            } else if (after_positive) {
                ++row;
                if (row <= loops.count) h = loops.first[row];
                after_positive = false;
            }
        }
    }
    const int first_edge = doc_part_first_edge(*doc, part);
    const int edges = doc_edge_count(doc, -1);
    // When no edge was added, the part's edge range is set to 0 and 0.
    if (edges >= first_edge) {
        doc_part_set_last_edge(doc, part, edges);
    } else {
        doc_part_set_first_edge(doc, part, 0);
        doc_part_set_last_edge(doc, part, 0);
    }
    // Coincident points are merged before the part is turned outward.
    if (closed_loops) doc_part_merge_coincident_points(doc, part, 0);
    doc_part_orient_outward(doc, part);
}

// ---- slabs and tests on part lists --------------------------------------------------------

int doc_parts_faces_to_slabs(Document* doc, IntList* parts) {
    // The result is 1 in every case. Each face of each listed part becomes its own slab part, and
    // the new parts' ids are collected because deleting the old parts renumbers them. The list is
    // then refilled from those ids.
    if (!parts || !parts->items) return 1;
    IntList ids{};
    for (int i = 1; i <= parts->count; ++i) {
        const int p = parts->items[i];
        if (p < 1 || p > doc_part_count(*doc) || doc_part_has_no_faces(*doc, p)) continue;
        const int last_face = doc_part_last_face(*doc, p);
        for (int f = doc_part_first_face(*doc, p); f <= last_face; ++f) {
            IntList profile{};
            for (int e : face_entries(*doc, f)) array_int_append(e, &profile);
            const int parts_before = doc_part_count(*doc);
            doc_extrude_profile(doc, 1, kSlabThickness, &profile);
            array_free(&profile);
            const int made = doc_part_count(*doc);
            // A face whose extrusion made no part is skipped.
            if (made == parts_before) continue;
            // The bottom face is the face before the last.
            hatch_copy_face_entry(doc, doc_part_last_face(*doc, made) - 1, f);
            array_int_append(doc_part_id(*doc, made), &ids);
        }
    }
    doc_part_list_delete(doc, parts, 0, 1, 1);
    doc_parts_by_ids(*doc, &ids, parts);
    array_free(&ids);
    return 1;
}

// The result is 0 when every part has exactly one face, 1 when none does, -1 when mixed and -2 for
// no parts. The flags are 1-based, with 0 marking a one-face part.
int doc_parts_face_kind(Document* doc, int count, const int* parts, int* flags) {
    if (count < 1) return -2;
    int single = 0;
    for (int i = 1; i <= count; ++i) {
        const bool one = doc_part_face_count(*doc, parts[i]) == 1;
        flags[i] = one ? 0 : 1;
        single += one ? 1 : 0;
    }
    if (single == count) return 0;
    return single == 0 ? 1 : -1;
}

// The result is -1 when the list is empty, the first part has no faces or its first face's normal
// is not along an axis. It is 0 when a face is not parallel or a point is off the plane, and 1
// otherwise. Anti-parallel faces are flipped as they are met, and those flips stay even when 0 is
// returned later.
int doc_parts_axis_plane_test(Document* doc, const IntList* parts, int* axis, double* coordinate,
                              Point3* normal) {
    if (!parts || !parts->items || parts->count < 1) return -1;
    const int first_part = parts->items[1];
    if (doc_part_has_no_faces(*doc, first_part)) return -1;
    Point3 n{};
    doc_face_normal_vec(doc, doc_part_first_face(*doc, first_part), &n, 1);
    if (normal) *normal = n;
    // The axis is 1, 2 or 3 for the first normal component within tolerance of ±1.
    auto unit = [](double v) { return std::fabs(std::fabs(v) - 1) < geom_tolerance; };
    int a = 0;
    if (unit(n.x))
        a = 1;
    else if (unit(n.y))
        a = 2;
    else if (unit(n.z))
        a = 3;
    else
        return -1;
    if (axis) *axis = a;

    for (int i = 1; i <= parts->count; ++i) {
        const int p = parts->items[i];
        if (doc_part_has_no_faces(*doc, p)) continue;
        const int last = doc_part_last_face(*doc, p);
        // The first face of the first part is the reference and is skipped.
        for (int f = doc_part_first_face(*doc, p) + (i == 1 ? 1 : 0); f <= last; ++f) {
            Point3 nf{};
            doc_face_normal_vec(doc, f, &nf, 1);
            const double dot = n.x * nf.x + n.y * nf.y + n.z * nf.z;
            if (std::fabs(std::fabs(dot) - 1) > geom_tolerance) return 0;
            if (std::fabs(dot - 1) > geom_tolerance) doc_face_flip(doc, f);
        }
    }
    // The plane's coordinate is taken from the first part's first point. The points of the first
    // part itself are not checked.
    const double c = doc_point_coordinate_ucs(*doc, 0, doc_part_first_point(*doc, first_part), a);
    if (coordinate) *coordinate = c;
    for (int i = 2; i <= parts->count; ++i) {
        const int p = parts->items[i];
        const double diagonal = doc_part_diagonal(doc, p);
        // The bound follows the part's size: seven digits below its magnitude.
        const double bound = diagonal > 0
                                 ? std::pow(10.0, std::floor(std::log10(15 * diagonal)) - 7)
                                 : geom_tolerance;
        const int last = doc_part_last_point(*doc, p);
        // A part with first point 0 has no points to check.
        for (int pt = doc_part_first_point(*doc, p); pt >= 1 && pt <= last; ++pt)
            if (std::fabs(doc_point_coordinate_ucs(*doc, 0, pt, a) - c) > bound) return 0;
    }
    return 1;
}

// ---- the copy engine ----------------------------------------------------------------------

namespace {

// 1 when every listed face belongs to one and the same part.
bool faces_of_one_part(const Document& doc, const IntList* faces) {
    // An empty or null list gives false, as does any face without a part.
    int owner = 0;
    for (int i = 1; faces && faces->items && i <= faces->count; ++i) {
        const int p = doc_part_of_face(doc, faces->items[i]);
        if (p < 1 || (owner != 0 && p != owner)) return false;
        owner = p;
    }
    return owner != 0;
}

// Appends one point per entry of the point list at its user coordinates
// plus the offset; the number of the first new point.
int add_point_copies(Document* doc, const IntList* points, double dx, double dy, double dz) {
    // Entries of 0 or less are skipped, so the new points follow the positive entries in order.
    // The first number is returned even when nothing was added.
    const int first = doc_point_count(doc, -1) + 1;
    for (int i = 1; points && points->items && i <= points->count; ++i) {
        if (points->items[i] <= 0) continue;
        const Point3 p = point_ucs(*doc, points->items[i]);
        add_point_ucs(doc, Point3{p.x + dx, p.y + dy, p.z + dz});
    }
    return first;
}

}  // namespace

void doc_faces_copy_multiple(Document* doc, int turn, int copy_count, const IntList* points,
                             const IntList* faces, double dx, double dy, double dz, double angle,
                             const double* centre, int axis, int part_mode, int grid2, int grid3) {
    const int face_base = doc_face_count(doc, -1);
    int point_base = doc_point_count(doc, -1);
    const bool one_part = faces_of_one_part(*doc, faces);
    const bool part_per_face = part_mode == 2 || (part_mode == 1 && !one_part);
    // Each round copies the faces onto the points added since point_base, then moves point_base
    // past them. It also makes a part of each new face when parts go per face.
    auto copy_round = [&] {
        const int faces_before = doc_face_count(doc, -1);
        doc_faces_copy_onto_points(doc, faces, points, point_base);
        point_base = doc_point_count(doc, -1);
        if (part_per_face) doc_faces_make_part_each(doc, faces_before + 1, doc_face_count(doc, -1));
    };
    // Copy r is offset by r times the step and, when turning, rotated by r·angle about the axis
    // through the centre (the origin when no centre is given).
    if (grid2 == 0 && grid3 == 0) {
        const double no_centre[4] = {0, 0, 0, 0};
        for (int r = 1; r <= copy_count; ++r) {
            const int first = add_point_copies(doc, points, r * dx, r * dy, r * dz);
            if (turn) {
                double m[16] = {};
                matrix_rotation_axis3(axis, m, r * angle);
                doc_points_rotate_range(doc, m, centre ? centre : no_centre, first,
                                        doc_point_count(doc, -1));
            }
            copy_round();
        }
    } else {
        // In grid mode copy_count, grid2 and grid3 count steps along x, y and z only, and the
        // origin cell is skipped. For example, 2, 1 and 0 give 3·2·1 − 1 = 5 copies.
        for (int i = 0; i <= std::abs(copy_count); ++i)
            for (int j = 0; j <= std::abs(grid2); ++j)
                for (int k = 0; k <= std::abs(grid3); ++k) {
                    if (i == 0 && j == 0 && k == 0) continue;
                    const int first = add_point_copies(doc, points, 0, 0, 0);
                    for (int pt = first; pt <= doc_point_count(doc, -1); ++pt)
                        doc_point_move(doc, pt, i * dx, j * dy, k * dz, 1);
                    copy_round();
                }
    }
    // With mode 1 and faces from one part, all copies become one part with merged points and
    // edges.
    if (part_mode == 1 && one_part)
        doc_faces_make_part(doc, face_base + 1, doc_face_count(doc, -1), 1);
}

void doc_faces_copy_and_select(Document* doc, int copy_count, const IntList* points,
                               const IntList* faces, double dx, double dy, double dz, int part_mode,
                               int grid2, int grid3) {
    // The engine works on a copy of the face list.
    IntList copy{};
    if (faces) array_int_copy(&copy, faces);
    const int face_base = doc_face_count(doc, -1);
    doc_faces_copy_multiple(doc, 0, copy_count, points, &copy, dx, dy, dz, 0, nullptr, 0, part_mode,
                            grid2, grid3);
    array_free(&copy);
    // The new faces are highlighted and the source faces deselected.
    projfile_undo_snapshots_armed(1);
    pick_highlight_range_mode(doc, face_base + 1, doc_face_count(doc, -1), 1);
    pick_deselect_faces(doc, faces, 0);
    input_refresh_command_ui();
}

// The face is copied once in place into a new part, and the hatch entry of the last new face is
// cleared.
void doc_face_copy_as_part(Document* doc, int face, int part_mode) {
    IntList faces{}, points{};
    array_int_append(face, &faces);
    doc_faces_collect_points(*doc, &faces, &points, 0);
    doc_faces_copy_and_select(doc, 1, &points, &faces, 0, 0, 0, part_mode, 0, 0);
    hatch_clear_face_entry(doc, doc_face_count(doc, -1));
    array_free(&faces);
    array_free(&points);
}

// The copy of the v-th listed point is taken to stand for the v-th vertex, counted over the listed
// faces in order, so the point list must follow that order.
void doc_faces_copy_onto_points(Document* doc, const IntList* faces, const IntList* points,
                                int point_base) {
    if (!faces || !faces->items || !points) return;
    int v = 0;
    for (int i = 1; i <= faces->count; ++i) {
        const int f = faces->items[i];
        if (f < 1) continue;
        const std::vector<int> source = face_entries(*doc, f);
        const int vertices = static_cast<int>(
            std::count_if(source.begin(), source.end(), [](int e) { return e > 0; }));
        IntList loop_edges{};
        doc_face_loop_edges(*doc, f, &loop_edges);
        // A face without loop edges is not copied, but its vertices are still counted so later
        // faces stay aligned with their points.
        if (loop_edges.count < 1) {
            array_free(&loop_edges);
            v += vertices;
            continue;
        }
        const int v0 = v;
        int loop_start = v0 + 1;
        std::vector<int> list;
        list.reserve(source.size());
        for (int e : source) {
            if (e > 0) {
                ++v;
                list.push_back(point_base + v);
                continue;
            }
            // The closing entry names the loop's first vertex by its point.
            int k = loop_start;
            for (int j = v0 + 1; j <= v0 + vertices && j <= points->count; ++j)
                if (points->items[j] == -e) {
                    k = j;
                    break;
                }
            list.push_back(-(point_base + k));
            loop_start = v + 1;
        }
        const int new_face = add_face(doc, list);
        if (new_face > 0) {
            const int n = static_cast<int>(list.size());
            int position = 0;
            // Each vertex entry gets an edge to the next entry, wrapping at the end, and closing
            // entries are followed through their absolute value. The position-th vertex takes its
            // pen, line type and attributes from the source face's position-th loop edge, and
            // extra vertices get plain edges.
            for (int at = 0; at < n; ++at) {
                if (list[static_cast<size_t>(at)] <= 0) continue;
                ++position;
                const int to = std::abs(list[static_cast<size_t>((at + 1) % n)]);
                if (position <= loop_edges.count) {
                    const int source_edge = loop_edges.items[position];
                    int linetype = 0, pen = 0;
                    EdgeAttributes attributes{};
                    doc_edge_pen_linetype(*doc, 0, source_edge, &linetype, &pen);
                    doc_edge_attributes(*doc, 0, source_edge, &attributes);
                    doc_add_edge_with_attributes(doc, list[static_cast<size_t>(at)], to, new_face,
                                                 0, linetype, pen, &attributes);
                } else {
                    doc_add_edge_simple(doc, 0, list[static_cast<size_t>(at)], to, new_face, 0);
                }
            }
            hatch_copy_face_entry(doc, new_face, f);
        }
        array_free(&loop_edges);
    }
}

// The point range spans the lowest to the highest point used by the faces. The edge range runs
// from the first to the last edge touching any face in the range, including any edges between
// them.
void doc_faces_make_part(Document* doc, int first, int last, int merge) {
    if (last < first || first < 1) return;
    int low = 0, high = 0;
    for (int f = first; f <= last; ++f)
        for (int e : face_entries(*doc, f)) {
            const int a = std::abs(e);
            if (low == 0 || a < low) low = a;
            if (a > high) high = a;
        }
    int first_edge = 0, last_edge = 0;
    for (int e = 1; e <= doc_edge_count(doc, -1); ++e) {
        int f1 = 0, f2 = 0;
        doc_edge_faces(*doc, 0, e, &f1, &f2);
        if ((f1 >= first && f1 <= last) || (f2 >= first && f2 <= last)) {
            if (first_edge == 0) first_edge = e;
            last_edge = e;
        }
    }
    const int part = doc_add_part_with_entry(doc, 1, kKindFacePart, low, high, first, last,
                                             first_edge, last_edge);
    if (part < 0 || !merge) return;
    doc_part_merge_coincident_points(doc, part, 0);
    // The last edge is read again on every pass because deleting a duplicate shortens the range.
    for (int i = doc_part_first_edge(*doc, part); i >= 1 && i <= doc_part_last_edge(*doc, part);
         ++i) {
        int a = 0, b = 0;
        doc_edge_points(*doc, 0, i, &a, &b);
        for (int j = i + 1; j <= doc_part_last_edge(*doc, part); ++j) {
            int c = 0, d = 0;
            doc_edge_points(*doc, 0, j, &c, &d);
            // A duplicate has the same ends in either direction. The first edge keeps its first
            // face and takes the duplicate's first face as its second, then the duplicate is
            // deleted. Only the first match is joined.
            if (!((a == c && b == d) || (a == d && b == c))) continue;
            int fi = 0, unused = 0, fj = 0;
            doc_edge_faces(*doc, 0, i, &fi, &unused);
            doc_edge_faces(*doc, 0, j, &fj, &unused);
            doc_edge_set_faces(doc, 0, i, fi, fj);
            doc_edges_delete_range(doc, j, j, nullptr);
            break;
        }
    }
}

// An undo checkpoint is taken first. Each face becomes its own part, holding only the edges whose
// first face it is, and the last part made is highlighted.
void doc_faces_make_part_each(Document* doc, int first, int last) {
    projfile_undo_checkpoint(doc);
    for (int f = first; f >= 1 && f <= last; ++f) {
        int low = 0, high = 0;
        for (int e : face_entries(*doc, f)) {
            const int a = std::abs(e);
            if (low == 0 || a < low) low = a;
            if (a > high) high = a;
        }
        int first_edge = 0, last_edge = 0;
        for (int e = 1; e <= doc_edge_count(doc, -1); ++e) {
            int f1 = 0, f2 = 0;
            doc_edge_faces(*doc, 0, e, &f1, &f2);
            if (f1 != f) continue;
            if (first_edge == 0) first_edge = e;
            last_edge = e;
        }
        doc_add_part_with_entry(doc, 1, kKindFacePart, low, high, f, f, first_edge, last_edge);
    }
    pick_highlight_range(doc, doc_part_count(*doc));
    input_refresh_command_ui();
}

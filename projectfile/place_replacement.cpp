// Placing a placeholder's replacement by reference points (see
// place_replacement.h).
#include "projectfile/place_replacement.h"

#include <cmath>
#include <vector>

#include "foundation/degree_math.h"
#include "foundation/grow_array.h"
#include "model/geometry_edits.h"
#include "model/geometry_tables.h"
#include "model/groups.h"
#include "model/part_boxes.h"
#include "model/part_info_columns.h"
#include "model/part_table.h"
#include "model/ref_points.h"
#include "model/scales_images.h"
#include "projectfile/merge_project.h"
#include "projectfile/services_used.h"

namespace {

// Mode after adjustment, by mode (row) and reference-point count (column,
// the last for four and more).
constexpr int kModeByRefPoints[6][5] = {
    {0, 0, 0, 0, 0}, {0, 1, 1, 1, 1}, {0, 1, 2, 1, 1},
    {0, 1, 2, 3, 3}, {0, 1, 4, 4, 4}, {0, 1, 4, 5, 5},
};

// The point starts at the origin and takes reference point n of the part in user coordinates.
Point3 ref_point(Document* doc, int part, int n) {
    Point3 p{0, 0, 0};
    doc_part_ref_point_ucs(doc, part, n, &p.x, &p.y, &p.z);
    return p;
}

double distance(const Point3& a, const Point3& b) {
    return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) +
                     (b.z - a.z) * (b.z - a.z));
}

// The list first..last (empty when last < first).
IntList range_list(int first, int last) {
    // Items are appended in order, so entry k, counted from 1 as everywhere here, is first + k -
    // 1.
    IntList list{};
    for (int i = first; i <= last; ++i) array_int_append(i, &list);
    return list;
}

// The 3x3 part of a transform record as a plain 0-based matrix and back:
// the record holds it 1-based, element (i, j) at 3i + j.
void to_plain(const TransformRecord& t, double out[9]) {
    // The record's 3x3 block sits at indices 4 to 12. For example, plain element (1, 2) comes from
    // index 3 * 2 + 2 + 1 = 9.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) out[3 * i + j] = t.m3[3 * (i + 1) + j + 1];
}
void to_one_based(const double plain[9], double out[13]) {
    // Indices 0 to 3 are cleared, leaving the translation-free matrix in 4 to 12.
    out[0] = out[1] = out[2] = out[3] = 0.0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) out[3 * (i + 1) + j + 1] = plain[3 * i + j];
}

}  // namespace

int projfile_adjust_placement_mode(Document* doc, int* mode, int part) {
    const int n = doc_part_ref_point_count(*doc, part);
    // Any mode outside 0..5 is treated as row 0 and becomes 0.
    const int m = *mode >= 0 && *mode <= 5 ? *mode : 0;
    *mode = kModeByRefPoints[m][std::min(n, 4)];
    return n;
}

void projfile_placement_frame(Document* doc, int mode, int part, const IntList* parts,
                              Point3* point, double* angle, PlaneFrame* frame) {
    *point = Point3{0, 0, 0};
    if (angle) *angle = 0.0;
    // In mode 0 `part` is not used. The centre of the box around every listed part is the point,
    // and angle and frame keep their defaults.
    if (mode == 0) {
        BoxCentreRecord centre{};
        double box[6];
        doc_parts_bounding_box_ucs(*doc, parts, &centre, &box[0], &box[1], &box[2], &box[3],
                                   &box[4], &box[5]);
        *point = Point3{centre.x, centre.y, centre.z};
        return;
    }
    *point = ref_point(doc, part, 1);
    if ((mode == 2 || mode == 4) && angle) {
        const Point3 second = ref_point(doc, part, 2);
        *angle = math_atan2_deg(second.x - point->x, second.y - point->y);
    } else if ((mode == 3 || mode == 5) && frame) {
        const Point3 second = ref_point(doc, part, 2), third = ref_point(doc, part, 3);
        // Scratch output of the frame routine, not used afterwards.
        double out[3 * 8] = {};
        ogl2_plane_frame_from_triangle(point, &second, &third, out, frame);
    }
}

void projfile_place_translate_rotate(Document* doc, int first_point, const IntList* parts,
                                     const IntList* groups, const Point3& source,
                                     const Point3& target, double turn_degrees) {
    const double dx = target.x - source.x, dy = target.y - source.y, dz = target.z - source.z;
    // The range from first_point to the last point is where the merged points were appended.
    for (int p = first_point; p <= doc->points.count; ++p) doc_point_move(doc, p, dx, dy, dz, 1);
    doc_parts_move_ref_points(doc, parts, dx, dy, dz);
    doc_groups_move_ref_points(doc, groups, dx, dy, dz);
    // A zero turn ends after the move.
    if (turn_degrees == 0.0) return;
    double m[13];
    matrix_rotation_z3(m, turn_degrees);
    // Centre in the 1-based layout the rotation routines take. The move has already put the source
    // onto the target, so the turn is about the target.
    const double centre[4] = {0.0, target.x, target.y, target.z};
    // Guards the range call when no points were added.
    if (first_point <= doc->points.count)
        doc_points_rotate_range(doc, m, centre, first_point, doc->points.count);
    doc_parts_rotate_ref_points(doc, parts, m, centre);
    doc_groups_rotate_ref_points(doc, groups, m, centre);
}

void projfile_place_align_frames(Document* doc, int first_point, const IntList* parts,
                                 const IntList* groups, const Point3& source,
                                 const PlaneFrame& source_frame, const Point3& target,
                                 const PlaneFrame& target_frame) {
    // Into the source frame, then out of the target frame.
    double to_frame[9], to_world[9], r[9], m[13];
    to_plain(source_frame.world_to_frame, to_frame);
    to_plain(target_frame.frame_to_world, to_world);
    // R = to_world x to_frame takes a point into the source frame and then out of the target
    // frame.
    matrix_multiply3(r, to_world, to_frame);
    to_one_based(r, m);
    const double offset[4] = {0.0, target.x, target.y, target.z};
    const int last = doc->points.count;
    if (first_point <= last) {
        const int n = last - first_point + 1;
        // One slot more than n, so points are indexed from 1 like the transform routine expects.
        // Slot 0 stays unused.
        std::vector<Point3> points(static_cast<size_t>(n) + 1);
        for (int k = 1; k <= n; ++k)
            doc_point_xyz_ucs(*doc, 0, first_point + k - 1, &points[static_cast<size_t>(k)]);
        doc_transform_point_range(n, 0, points.data(), offset, source.x, source.y, source.z, m);
        for (int k = 1; k <= n; ++k) {
            const Point3& q = points[static_cast<size_t>(k)];
            doc_set_point(doc, 0, first_point + k - 1, q.x, q.y, q.z, 1);
        }
    }
    // A null list of parts or groups is skipped.
    for (int i = 1; parts && i <= parts->count; ++i)
        doc_part_transform_ref_points(doc, parts->items[i], offset, source.x, source.y, source.z,
                                      m);
    for (int i = 1; groups && i <= groups->count; ++i)
        doc_group_transform_ref_points(doc, groups->items[i], offset, source.x, source.y, source.z,
                                       m);
}

void projfile_stretch_parts_along(Document* doc, const IntList* parts, int i, double distance_to) {
    const int last = doc->parts.count;
    // The Document's last part, the last merged one, supplies both reference points.
    const Point3 p1 = ref_point(doc, last, 1), pi = ref_point(doc, last, i);
    const double d = distance(p1, pi);
    // Coinciding points give no direction, so nothing is done then. Nothing is done either when
    // the distance already holds within tolerance.
    if (d <= geom_tolerance || std::fabs(d - distance_to) <= geom_tolerance) return;
    const double u[3] = {(pi.x - p1.x) / d, (pi.y - p1.y) / d, (pi.z - p1.z) / d};
    const double shift = distance_to - d;
    const double off[3] = {u[0] * shift, u[1] * shift, u[2] * shift};
    // Only what lies beyond the middle moves: the near half keeps its place.
    auto far_half = [&](const Point3& p) {
        // Projection of p onto the line from point 1. With d = 100 and a target distance of 120,
        // anything projecting beyond 50 moves 20 along u. Point i goes from 100 to 120, and point
        // 1 stays at 0.
        return (p.x - p1.x) * u[0] + (p.y - p1.y) * u[1] + (p.z - p1.z) * u[2] > d / 2;
    };
    for (int k = 1; parts && k <= parts->count; ++k) {
        const int part = parts->items[k];
        const int first = doc_part_first_point(*doc, part), end = doc_part_last_point(*doc, part);
        // The p >= 1 test skips a part whose first point is below 1.
        for (int p = first; p >= 1 && p <= end; ++p) {
            Point3 q;
            doc_point_xyz_ucs(*doc, 0, p, &q);
            if (far_half(q)) doc_point_move(doc, p, off[0], off[1], off[2], 1);
        }
        const int n = doc_part_ref_point_count(*doc, part);
        // Reference points are shifted by the same half rule, so point i itself ends at the new
        // distance.
        for (int j = 1; j <= n; ++j)
            if (far_half(ref_point(doc, part, j)))
                doc_part_move_ref_point(doc, part, j, off[0], off[1], off[2]);
    }
}

void projfile_place_fit_distances(Document* doc, int mode, int placeholder, const IntList* parts,
                                  int dimensions_before) {
    // Mode 4 fits reference point 2 only. Mode 5 fits points 2 and 3.
    const int last_index = mode == 5 ? 3 : 2;
    const int source = doc->parts.count;
    for (int i = 2; i <= last_index; ++i) {
        const double x = distance(ref_point(doc, placeholder, 1), ref_point(doc, placeholder, i));
        int dimension = 0;
        // Stretching is used when the merge added no dimension. It is also used when the search
        // from dimensions_before + 1 answers nonzero, which the code takes as no dimension between
        // points 1 and i of the source part.
        if (dim_count(doc, -1) == dimensions_before ||
            dim_find_between_ref_points(doc, source, &dimension, dimensions_before + 1, 1, i) !=
                0) {
            projfile_stretch_parts_along(doc, parts, i, x);
        } else if (x > 0) {
            double used = 0;
            IntList groups{};
            // The groups lying within the parts are handed over too, so the dimension change moves
            // them with the parts.
            doc_groups_covered_by_parts(*doc, &groups, parts);
            DimensionValueRequest request{doc, dimension, dimensions_before, x, 1, &used};
            request.parts = parts;
            request.groups = &groups;
            request.ref_part = source;
            request.ref_point1 = 1;
            request.ref_point2 = i;
            doc_dimension_apply_value(request);
            array_free(&groups);
        }
    }
}

int projfile_place_replacement(Document* doc, int* mode, Document* scratch,
                               const IntList* placeholders, int* merged_parts, int* merged_groups,
                               int* enclosing_group) {
    // Counts before the merge. Everything the merge adds is appended after them.
    const int P0 = doc->points.count, PT0 = doc->parts.count, D0 = dim_count(doc, -1);
    const int G0 = doc->groups.count;
    int parts_in = 0, groups_in = 0;
    double f = 1.0;
    // On a failed merge nothing is placed and the out values stay untouched.
    if (projfile_merge_document(doc, scratch, &parts_in, &groups_in, 1, 0.0, &f) != 0) return 2;
    if (merged_parts) *merged_parts = parts_in;
    if (merged_groups) *merged_groups = groups_in;

    // The merged parts and groups are exactly the entries appended past the old counts.
    IntList merged = range_list(PT0 + 1, doc->parts.count);
    IntList groups = range_list(G0 + 1, doc->groups.count);
    if (enclosing_group) *enclosing_group = doc_common_group_of_parts(*doc, &merged);
    // Only the first placeholder entry is the target. Without a list, target is 0.
    const int target = placeholders && placeholders->count > 0 ? placeholders->items[1] : 0;
    const int source = doc->parts.count;

    // Both sides must support the mode: the placeholder first, then the
    // replacement's last part.
    if (target > 0) projfile_adjust_placement_mode(doc, mode, target);
    projfile_adjust_placement_mode(doc, mode, source);

    // The placeholder's layer, at least 1, is the fallback for merged parts without a layer in
    // 1..256.
    const int layer = target > 0 ? std::max(doc_part_layer(doc, target), 1) : 1;
    for (int i = 1; i <= merged.count; ++i) {
        const int part = merged.items[i];
        const int stored = doc->part_info.layer ? doc->part_info.layer[part] : 0;
        if (stored < 1 || stored > 256) doc_part_set_layer(doc, part, layer);
    }

    Point3 from{}, to{};
    double from_angle = 0, to_angle = 0;
    PlaneFrame from_frame{}, to_frame{};
    projfile_placement_frame(doc, *mode, source, &merged, &from, &from_angle, &from_frame);
    if (target > 0)
        projfile_placement_frame(doc, *mode, target, placeholders, &to, &to_angle, &to_frame);
    else
        to = from;

    // After adjustment the mode is within 0..5, so default covers modes 3 and 5, the frame
    // alignment.
    switch (*mode) {
        case 0:
        case 1:
            projfile_place_translate_rotate(doc, P0 + 1, &merged, &groups, from, to, 0.0);
            break;
        case 2:
        case 4:
            // The turn is the difference of the plan angles. For example, a source at 30 and a
            // target at 90 degrees turns the replacement by 60.
            projfile_place_translate_rotate(doc, P0 + 1, &merged, &groups, from, to,
                                            to_angle - from_angle);
            break;
        default:
            projfile_place_align_frames(doc, P0 + 1, &merged, &groups, from, from_frame, to,
                                        to_frame);
            break;
    }
    // Distances are fitted only after placement and only against a real placeholder.
    if ((*mode == 4 || *mode == 5) && target > 0)
        projfile_place_fit_distances(doc, *mode, target, &merged, D0);
    // Both lists were built here and are freed on the success path.
    array_free(&merged);
    array_free(&groups);
    return 0;
}

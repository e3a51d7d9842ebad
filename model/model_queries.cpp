// Read-only geometric questions on the model. See model_queries.h.
#include "model/model_queries.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include "foundation/degree_math.h"
#include "model/drawing_units.h"
#include "foundation/geometry.h"
#include "model/edge_chains.h"
#include "model/geometry_tables.h"
#include "model/part_frame.h"
#include "model/groups.h"
#include "model/part_table.h"
#include "model/ref_points.h"
#include "foundation/services_used.h"
#include "model/services_used.h"

namespace {

// Short name for geom_tolerance, used by the measures and the view tests below.
constexpr double tol = geom_tolerance;

Point3 point_of(const Document& doc, int number) {
    Point3 p;
    doc_point(doc, 0, number, &p.x, &p.y, &p.z);
    return p;
}

Point3 minus(const Point3& a, const Point3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

double length_of(const Point3& d) {
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// Keeps the block, so later appends reuse its room.
void list_clear(IntList* list) {
    list->count = 0;
}

// The scratch of doc_points_normal: the points (point k at 3k+1..3k+3) and
// the signed index list, grown to the largest count seen. One a thread: the
// face normals of many parts are made on several threads at once.
struct NormalBuffers {
    std::vector<double> points;
    std::vector<int> numbers;
    void reserve(int count) {
        const auto n = static_cast<size_t>(count);
        // Grows only when needed. Example: count 4 gives 6 numbers and 18 doubles; point 4 sits at
        // 13..15.
        if (numbers.size() < n + 2) {
            numbers.resize(n + 2);
            points.resize(3 * n + 6);
        }
    }
    void release() {
        // Swapping with an empty vector gives the memory back; clear would keep it.
        std::vector<double>().swap(points);
        std::vector<int>().swap(numbers);
    }
};
// Each thread has its own scratch; doc_free_normal_buffers frees only the calling thread's.
thread_local NormalBuffers g_normal;

// The 2D scratch of the view polygon test (vertex k at 2k+1, 2k+2).
std::vector<double> g_view_polygon;

}  // namespace

// ---- number lists ----------------------------------------------------------------

void doc_list_sort_unique(IntList* list) {
    // The list is 1-based (items[1..count]). Example: {3, 1, 3, 2} becomes {3, 2, 1}, count 3. The
    // order is descending.
    if (list == nullptr || list->items == nullptr || list->count < 1) return;
    int* first = list->items + 1;
    int* last = first + list->count;
    std::sort(first, last, [](int a, int b) { return a > b; });
    list->count = static_cast<int>(std::unique(first, last) - first);
}

// Lists shorter than two are left as they are and answer 0, not their count.
int doc_list_unique(IntList* list) {
    if (list == nullptr || list->items == nullptr || list->count < 2) return 0;
    const int n = list->count;
    int* items = list->items;
    try {
        // Rows (value, position) sorted by value; each run of equal values
        // keeps its smallest position, and the survivors go back in order.
        std::vector<std::pair<int, int>> rows(static_cast<size_t>(n));
        for (int i = 1; i <= n; ++i) rows[static_cast<size_t>(i - 1)] = {items[i], i};
        // Pairs sort by value and then by position, so each run of equal values starts at its
        // smallest position. Example: {5, 2, 5, 7, 2} keeps positions 1, 2 and 4, giving {5, 2,
        // 7}.
        std::sort(rows.begin(), rows.end());
        std::vector<int> keep;
        keep.reserve(static_cast<size_t>(n));
        for (size_t i = 0; i < rows.size(); ++i)
            if (i == 0 || rows[i].first != rows[i - 1].first) keep.push_back(rows[i].second);
        std::sort(keep.begin(), keep.end());
        std::vector<int> values;
        values.reserve(keep.size());
        for (int pos : keep) values.push_back(items[pos]);
        std::copy(values.begin(), values.end(), items + 1);
        list->count = static_cast<int>(values.size());
    } catch (const std::bad_alloc&) {
        // No working memory: remove every later equal entry by shifting down.
        int count = n;
        // Quadratic, but needs no memory beyond the list itself.
        for (int i = 1; i <= count; ++i) {
            for (int j = i + 1; j <= count;) {
                if (items[j] == items[i]) {
                    std::copy(items + j + 1, items + count + 1, items + j);
                    --count;
                } else {
                    ++j;
                }
            }
        }
        list->count = count;
    }
    return list->count;
}

int doc_faces_with_point(const Document& doc, int point, int* count, int* array, int capacity,
                         int first_face, int last_face) {
    int result = 0;
    // Each face is added at most once, however often it lists the point; either sign of the entry
    // counts.
    for (int f = first_face; f <= last_face; ++f) {
        int n = 0;
        const int* list = doc_face_index_list_and_count(doc, 0, f, &n);
        if (list == nullptr) continue;
        for (int k = 0; k < n; ++k) {
            if (std::abs(list[k]) != point) continue;
            // `array` is 1-based and *count is its running fill.
            if (*count < capacity)
                array[++*count] = f;
            else
                result = -1;
            break;
        }
    }
    return result;
}

void doc_faces_collect_points(const Document& doc, const IntList* faces, IntList* out,
                              int all_entries) {
    // Duplicates are kept; points shared by several faces appear once per face.
    list_clear(out);
    if (faces == nullptr || faces->items == nullptr) return;
    for (int i = 1; i <= faces->count; ++i) {
        const int f = faces->items[i];
        if (f < 1) continue;
        int n = 0;
        const int* list = doc_face_index_list_and_count(doc, 0, f, &n);
        if (list == nullptr) continue;
        for (int k = 0; k < n; ++k) {
            // With all_entries, negative entries go in by their absolute value; otherwise only the
            // positive ones.
            if (all_entries)
                array_int_append(std::abs(list[k]), out);
            else if (list[k] > 0)
                array_int_append(list[k], out);
        }
    }
}

namespace {

enum class Run { Edges, Faces, Points };

// Appends first..last as array_int_append would one by one: the room the
// list has is filled through locals (stores through the list could change
// its count and block, which would be read again for every number), and
// array_int_append makes more room when it is full (a number it could not
// append is left out, as it would be there).
void append_range(int first, int last, IntList* out) {
    // A 64-bit counter, so stepping past a `last` of INT_MAX ends the loop instead of wrapping.
    long long v = first;
    while (v <= last) {
        // The room is the capacity less ten, less the count. It may be zero or negative, and then
        // nothing is copied in this round.
        const long long room =
            out->items ? static_cast<long long>(out->capacity) - 10 - out->count : 0;
        const long long take = std::min(room, last - v + 1);
        int* const items = out->items;
        int count = out->count;
        for (long long i = 0; i < take; ++i) items[++count] = static_cast<int>(v++);
        out->count = count;
        if (v > last) return;
        // Falls back to one append, which grows the block, and the next round reads the new room.
        array_int_append(static_cast<int>(v), out);
        ++v;
    }
}

void collect_runs(const Document& doc, const IntList* parts, IntList* out, Run run) {
    list_clear(out);
    if (parts == nullptr || parts->items == nullptr) return;
    for (int i = 1; i <= parts->count; ++i) {
        const int p = parts->items[i];
        // The defaults are an empty range; parts without the asked kind are skipped before the
        // range is read.
        int first = 0, last = -1;
        switch (run) {
            case Run::Edges:
                if (doc_part_has_no_edges(doc, p)) continue;
                first = doc_part_first_edge(doc, p);
                last = doc_part_last_edge(doc, p);
                break;
            case Run::Faces:
                if (doc_part_has_no_faces(doc, p)) continue;
                first = doc_part_first_face(doc, p);
                last = doc_part_last_face(doc, p);
                break;
            case Run::Points:
                if (doc_part_point_count(doc, p) < 1) continue;
                first = doc_part_first_point(doc, p);
                last = doc_part_last_point(doc, p);
                break;
        }
        append_range(first, last, out);
    }
}

}  // namespace

void doc_parts_collect_edges(const Document& doc, const IntList* parts, IntList* out) {
    collect_runs(doc, parts, out, Run::Edges);
}

void doc_parts_collect_faces(const Document& doc, const IntList* parts, IntList* out) {
    collect_runs(doc, parts, out, Run::Faces);
}

void doc_parts_collect_points(const Document& doc, const IntList* parts, IntList* out) {
    collect_runs(doc, parts, out, Run::Points);
}

void doc_faces_collect_edges(Document* doc, int count, const int* faces, IntList* out) {
    // Entries outside 1..face_count are skipped.
    const int face_count = doc_face_count(doc, -1);
    for (int i = 1; i <= count && faces != nullptr; ++i) {
        const int f = faces[i];
        if (f < 1 || f > face_count) continue;
        const int p = doc_part_of_face(*doc, f);
        // The part's adjacency is built before the side lookups. A part that cannot be built
        // contributes nothing.
        if (p < 1 || doc_part_adjacency_build(doc, p) < 0) continue;
        // Copied: the lookups below must not see the index array move.
        int n = 0;
        const int* entries = doc_face_index_list_and_count(*doc, 0, f, &n);
        if (entries == nullptr || n < 1) continue;
        const std::vector<int> list(entries, entries + n);
        // A negative entry starts a new chain; the step back to entry 0
        // still joins the last loop's last point to its first.
        int previous = 0;
        // k runs to n, so entry 0 is reached again at the end. For {1, 2, 3} the sides 1-2, 2-3
        // and 3-1 are looked up. A negative entry ends the side that reaches it but opens none, so
        // {1, 2, -3, 4} gives the sides 1-2, 2-3 and 4-1.
        for (int k = 0; k <= n; ++k) {
            const int current = list[static_cast<size_t>(k % n)];
            if (previous > 0) {
                const int edge = doc_part_edge_of_face_side(doc, p, f, previous, std::abs(current));
                if (edge > 0) array_int_append(edge, out);
            }
            previous = current > 0 ? current : 0;
        }
    }
    // `out` is not emptied first, so numbers it held before are merged into the sorted, unique
    // result.
    doc_list_sort_unique(out);
}

void doc_faces_collect_points_unique(const Document& doc, int count, const int* faces,
                                     IntList* out) {
    // Unlike doc_faces_collect_points, `faces` is 1-based with a separate count, and only positive
    // entries are taken.
    list_clear(out);
    if (count < 1 || faces == nullptr) return;
    for (int i = 1; i <= count; ++i) {
        int n = 0;
        const int* list = doc_face_index_list_and_count(doc, 0, faces[i], &n);
        if (list == nullptr) continue;
        for (int k = 0; k < n; ++k)
            if (list[k] > 0) array_int_append(list[k], out);
    }
    doc_list_sort_unique(out);
}

// ---- measures ------------------------------------------------------------------------

double doc_point_distance(const Document& doc, int a, int b) {
    // Symmetric, so the order of a and b does not matter.
    return length_of(minus(point_of(doc, b), point_of(doc, a)));
}

double doc_edge_length(const Document& doc, int edge) {
    int s = 0, e = 0;
    doc_edge_points(doc, 0, edge, &s, &e);
    return doc_point_distance(doc, s, e);
}

void doc_edge_direction(const Document& doc, int edge, double* v) {
    int s = 0, e = 0;
    doc_edge_points(doc, 0, edge, &s, &e);
    const Point3 d = minus(point_of(doc, e), point_of(doc, s));
    const double len = length_of(d);
    // For a near-zero edge the raw difference is stored, since dividing by the length would blow
    // it up.
    if (len < tol) {
        vec_set_1based(v, d.x, d.y, d.z);
        return;
    }
    vec_set_1based(v, d.x / len, d.y / len, d.z / len);
}

double doc_point_line_distance(const Document& doc, int a, int b, int c) {
    const Point3 pa = point_of(doc, a), pb = point_of(doc, b), pc = point_of(doc, c);
    // The points are handed to geom_point_line_distance with `a` first, then `b` and `c`.
    return geom_point_line_distance(pa.x, pa.y, pa.z, pb.x, pb.y, pb.z, pc.x, pc.y, pc.z);
}

double doc_point_edge_distance(const Document& doc, int point, int edge) {
    int s = 0, e = 0;
    doc_edge_points(doc, 0, edge, &s, &e);
    return doc_point_line_distance(doc, point, s, e);
}

double doc_xyz_face_plane_distance(Document* doc, double x, double y, double z, int face,
                                   const Point3* normal) {
    // A missing face or one without points gives 0.
    if (face < 1) return 0.0;
    int n = 0;
    const int* list = doc_face_index_list_and_count(*doc, 0, face, &n);
    if (list == nullptr || n < 1) return 0.0;
    // The plane is taken through the face's first point.
    const Point3 p0 = point_of(*doc, std::abs(list[0]));
    Point3 nrm{0.0, 0.0, 1.0};
    // A normal given by the caller is used as passed; otherwise the face's own normal is fetched.
    if (normal != nullptr)
        nrm = *normal;
    else
        doc_face_normal_of_part(doc, doc_part_of_face(*doc, face), face, &nrm);
    // Signed: the result is positive on the side the normal points to.
    return (x - p0.x) * nrm.x + (y - p0.y) * nrm.y + (z - p0.z) * nrm.z;
}

double doc_point_face_plane_distance(Document* doc, int point, int face, const Point3* normal) {
    const Point3 p = point_of(*doc, point);
    return doc_xyz_face_plane_distance(doc, p.x, p.y, p.z, face, normal);
}

int doc_points_line_angle(const Document& doc, int a, int b, int c, int d, double* angle,
                          int keep_full) {
    const Point3 pa = point_of(doc, a), pb = point_of(doc, b), pc = point_of(doc, c),
                 pd = point_of(doc, d);
    double w = 0.0;
    // When the angle cannot be found, the answer is 1 with an angle of 0.
    if (geom_angle_between_lines_3d(&pa, &pb, &pc, &pd, &w) != 0) {
        *angle = 0.0;
        return 1;
    }
    *angle = keep_full ? w : std::fmod(w, 180.0);
    return 0;
}

int doc_edges_angle(const Document& doc, int edge1, int edge2, double* angle) {
    int a = 0, b = 0, c = 0, d = 0;
    doc_edge_points(doc, 0, edge1, &a, &b);
    doc_edge_points(doc, 0, edge2, &c, &d);
    return doc_points_line_angle(doc, a, b, c, d, angle, 0);
}

double doc_faces_normal_angle(Document* doc, int face_a, int face_b) {
    Point3 na{0.0, 0.0, 1.0}, nb{0.0, 0.0, 1.0};
    doc_face_normal_of_part(doc, doc_part_of_face(*doc, face_a), face_a, &na);
    doc_face_normal_of_part(doc, doc_part_of_face(*doc, face_b), face_b, &nb);
    const double a[3] = {na.x, na.y, na.z}, b[3] = {nb.x, nb.y, nb.z};
    return vec_supplement_angle_deg(a, b);
}

void doc_edge_angle_in_plane(const Document& doc, int edge, double* u, double* v, double* angle,
                             int plane_type) {
    int s = 0, e = 0;
    doc_edge_points(doc, 0, edge, &s, &e);
    double ps[3], pe[3];
    // Both ends are read in user coordinates, not world coordinates.
    doc_point_ucs(doc, 0, s, &ps[0], &ps[1], &ps[2]);
    doc_point_ucs(doc, 0, e, &pe[0], &pe[1], &pe[2]);
    int i1 = 1, i2 = 2, normal = 3;
    // geom_plane_axes answers 1-based axis numbers, hence the - 1 below.
    geom_plane_axes(plane_type, &i1, &i2, &normal);
    *u = ps[i1 - 1];
    *v = ps[i2 - 1];
    *angle = std::fmod(math_atan2_deg(pe[i1 - 1] - ps[i1 - 1], pe[i2 - 1] - ps[i2 - 1]), 180.0);
}

double doc_part_diagonal(Document* doc, int part) {
    // A part number outside 1..count gives 0.
    if (part < 1 || part > doc_part_count(*doc)) return 0.0;
    double box[6];
    doc_part_world_box(doc, part, box);
    // The box is laid out as minimum and maximum per axis: x at 0 and 1, y at 2 and 3, z at 4 and
    // 5.
    const double dx = box[1] - box[0], dy = box[3] - box[2], dz = box[5] - box[4];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

int doc_parts_same_shape(Document* doc, int part, int sample, double size1, double size2,
                         double size3, double sample_volume, double tolerance) {
    const Document& d = *doc;
    // The cheap count comparisons come first, before any volume or box is computed.
    if (doc_part_point_count(d, part) != doc_part_point_count(d, sample) ||
        doc_part_edge_count(d, part) != doc_part_edge_count(d, sample) ||
        doc_part_face_count(d, part) != doc_part_face_count(d, sample))
        return 0;
    // The volume test is skipped for a sample volume near zero. The ratio's sign is dropped, so a
    // negative volume of the same size passes. Example: tolerance 0.01 lets a ratio of 0.995 pass.
    if (std::fabs(sample_volume) > tol) {
        const double ratio = doc_part_volume(doc, part) / sample_volume;
        if (!(std::fabs(std::fabs(ratio) - 1.0) <= tolerance)) return 0;
    }
    double sizes[3] = {0.0, 0.0, 0.0};
    doc_part_local_box(doc, part, sizes);
    // Sorted largest first, so size1..size3 must be given in that order; the negated tests also
    // reject NaN.
    std::sort(sizes, sizes + 3, [](double a, double b) { return a > b; });
    const double wanted[3] = {size1, size2, size3};
    for (int k = 0; k < 3; ++k)
        if (!(std::fabs(sizes[k] - wanted[k]) <= tolerance)) return 0;
    return 1;
}

int doc_face_faces_eye(Document* doc, int part, int face, const ViewTransform* camera) {
    int n = 0;
    const int* list = doc_face_index_list_and_count(*doc, 0, face, &n);
    if (list == nullptr || n < 1) return 0;
    double e[4] = {0.0, 0.0, 0.0, 0.0};
    // `e` is the eye as x, y, z, w.
    ogl2_camera_eye_homogeneous(camera, e);
    const Point3 p = point_of(*doc, std::abs(list[0]));
    Point3 nrm{0.0, 0.0, 1.0};
    doc_face_normal_of_part(doc, part, face, &nrm);
    const double dot =
        nrm.x * (e[3] * p.x - e[0]) + nrm.y * (e[3] * p.y - e[1]) + nrm.z * (e[3] * p.z - e[2]);
    return dot < 0.0 ? 1 : 0;
}

// ---- normals and circles ---------------------------------------------------------------

int doc_points_normal(Document* doc, int count, const int* list, double* nx, double* ny, double* nz,
                      int mode) {
    // Empty input still goes through geom_polygon_normal with count 0, which writes its own
    // answer.
    if (count < 1 || list == nullptr) return geom_polygon_normal(0, nullptr, nullptr, nx, ny, nz);
    try {
        g_normal.reserve(count);
    } catch (const std::bad_alloc&) {
        return geom_polygon_normal(0, nullptr, nullptr, nx, ny, nz);
    }
    int* numbers = g_normal.numbers.data();
    double* points = g_normal.points.data();
    numbers[0] = 0;
    // The signs are kept but renumbered to the positions 1..count, matching where doc_points_ucs
    // puts each point; zero entries stay 0.
    for (int k = 1; k <= count; ++k) numbers[k] = list[k] > 0 ? k : (list[k] < 0 ? -k : 0);
    // The input-UCS setting is replaced by `mode` only while the points are read, then set to 1.
    // When the first call answers 0, the setting is left alone.
    const int was_on = input_ucs_enabled(doc, -1);
    if (was_on) input_ucs_enabled(doc, mode);
    doc_points_ucs(*doc, count, list, points);
    if (was_on) input_ucs_enabled(doc, 1);
    return geom_polygon_normal(count, numbers, points, nx, ny, nz);
}

int doc_face_normal(Document* doc, int face, double* nx, double* ny, double* nz, int mode) {
    // Face 0 gives +Z with the answer 0.
    if (face == 0) {
        vec_set_xyz(nx, ny, nz, 0.0, 0.0, 1.0);
        return 0;
    }
    int n = 0;
    const int* entries = doc_face_index_list_and_count(*doc, 0, face, &n);
    if (entries == nullptr || n < 1) return geom_polygon_normal(0, nullptr, nullptr, nx, ny, nz);
    // The entries live in the face index array; copy them 1-based.
    std::vector<int> list(static_cast<size_t>(n) + 1, 0);
    std::copy(entries, entries + n, list.begin() + 1);
    return doc_points_normal(doc, n, list.data(), nx, ny, nz, mode);
}

int doc_face_normal_vec(Document* doc, int face, Point3* out, int mode) {
    return doc_face_normal(doc, face, &out->x, &out->y, &out->z, mode);
}

int doc_triangle_normal(Document* /*doc*/, double* nx, double* ny, double* nz, double x1, double y1,
                        double z1, double x2, double y2, double z2, double x3, double y3,
                        double z3) {
    // Given in user coordinates and asked in user coordinates: the normal of
    // the three points as they stand, without a trip through the point table.
    // Point k at 3k + 1 .. 3k + 3, as in the point table.
    const double points[13] = {0.0, 0.0, 0.0, 0.0, x1, y1, z1, x2, y2, z2, x3, y3, z3};
    // Slot 0 is unused, as in doc_points_normal.
    const int numbers[4] = {0, 1, 2, 3};
    return geom_polygon_normal(3, numbers, points, nx, ny, nz);
}

int doc_circle_through_face_points(Document* doc, const int* list, double* radius, double* u,
                                   double* v, PlaneFrame* frame) {
    double out[3 * 7] = {};
    // The three vertices are taken into a plane frame, and the circle is solved in the frame's two
    // in-plane coordinates, so `u` and `v` are the centre in that plane.
    ogl2_plane_frame_from_vertices(doc, 3, list, out, frame, 0);  // world coordinates
    return geom_circle_through_3_points(out[3], out[5], out[6], out[8], out[9], out[11], radius, u,
                                        v);
}

int doc_circle_through_points_world(Document* doc, const int* list, double* radius, double* x,
                                    double* y, double* z, PlaneFrame* frame) {
    double u = 0.0, v = 0.0;
    const int result = doc_circle_through_face_points(doc, list, radius, &u, &v, frame);
    // The centre goes back to world coordinates through the same frame. The circle's answer is
    // returned as it stands.
    ogl2_plane_point_to_world(u, v, x, y, z, frame);
    return result;
}

// ---- views and planes ---------------------------------------------------------------

void doc_point_to_view(const Document& doc, const ViewTransform* camera, int point, double* x,
                       double* y) {
    const Point3 p = point_of(doc, point);
    geom_project_point_to_view(camera, p.x, p.y, p.z, x, y);
}

void doc_part_ref_point_to_view(Document* doc, const ViewTransform* camera, int part, int index,
                                double* x, double* y) {
    Point3 p{0.0, 0.0, 0.0};
    // When the reference point cannot be read, x and y are left unchanged.
    if (doc_part_ref_point_ucs(doc, part, index, &p.x, &p.y, &p.z) < 0) return;
    geom_project_point_to_view(camera, p.x, p.y, p.z, x, y);
}

void doc_group_ref_point_to_view(Document* doc, const ViewTransform* camera, int group, int index,
                                 double* x, double* y) {
    Point3 p{0.0, 0.0, 0.0};
    if (doc_group_ref_point_ucs(doc, group, index, &p.x, &p.y, &p.z) < 0) return;
    geom_project_point_to_view(camera, p.x, p.y, p.z, x, y);
}

int doc_view_point_in_projected_polygon(double x, double y, int count, const int* list,
                                        const ViewTransform* camera, const Point3* points) {
    if (count < 1 || list == nullptr || points == nullptr) return 0;
    try {
        // View pair k sits at 2k + 1 and 2k + 2, so 2 * count + 3 values are needed.
        if (g_view_polygon.size() < 2 * static_cast<size_t>(count) + 3)
            g_view_polygon.resize(2 * static_cast<size_t>(count) + 3);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    double* v = g_view_polygon.data();
    for (int k = 1; k <= count; ++k) {
        // `points` is indexed directly by each entry's absolute value.
        const Point3& p = points[std::abs(list[k])];
        geom_project_point_to_view(camera, p.x, p.y, p.z, &v[2 * k + 1], &v[2 * k + 2]);
    }
    int on_edge = 0;
    // The on-edge result is not passed on.
    return geom_point_in_polygon_2d(x, y, v, count, &on_edge);
}

namespace {

// View x and y of a user-coordinate point (origin added).
void user_point_to_view(const Document& doc, const ViewTransform* camera, Point3 user, double* x,
                        double* y) {
    Point3 world;
    // The user point is taken into world coordinates before projecting.
    input_ucs_to_world(doc, &world, &user, 1);
    geom_project_point_to_view(camera, world.x, world.y, world.z, x, y);
}

double user_axis_view_angle(const Document& doc, const ViewTransform* camera, Point3 tip) {
    double ox = 0, oy = 0, tx = 0, ty = 0;
    user_point_to_view(doc, camera, {0.0, 0.0, 0.0}, &ox, &oy);
    user_point_to_view(doc, camera, tip, &tx, &ty);
    // The angle is that of the line from the projected user origin to the projected tip.
    return math_atan2_deg(tx - ox, ty - oy);
}

}  // namespace

double doc_ucs_x_axis_view_angle(const Document& doc, const ViewTransform* camera) {
    // The tip lies 100 units out along the user x axis.
    return user_axis_view_angle(doc, camera, {100.0, 0.0, 0.0});
}

double doc_ucs_y_axis_view_angle(const Document& doc, const ViewTransform* camera) {
    return user_axis_view_angle(doc, camera, {0.0, 100.0, 0.0});
}

double doc_ucs_z_axis_view_sign(const Document& doc, const ViewTransform* camera) {
    double ox = 0, oy = 0, tx = 0, ty = 0;
    user_point_to_view(doc, camera, {0.0, 0.0, 0.0}, &ox, &oy);
    user_point_to_view(doc, camera, {0.0, 0.0, 100.0}, &tx, &ty);
    // Rounding of the projection must not turn "level" into a direction.
    if (ty - oy > tol) return 90.0;
    if (ty - oy < -tol) return -90.0;
    return 0.0;
}

void doc_ucs_vectors_to_world(const Document& doc, const Point3* a, const Point3* b,
                              const Point3* c, Point3* out_a, Point3* out_b, Point3* out_c) {
    input_ucs_to_world(doc, out_a, a, 1);
    input_ucs_to_world(doc, out_b, b, 1);
    input_ucs_to_world(doc, out_c, c, 1);
}

void geom_view_plane_points(int view_type, double depth, Point3* p1, Point3* p2, Point3* p3) {
    // A negative view type flips one in-plane axis, which reverses the order in which the three
    // points turn.
    const double s = view_type < 0 ? -1.0 : 1.0;
    switch (std::abs(view_type)) {
        case 1:  // the plane z = depth
            *p1 = {0.0, 0.0, depth};
            *p2 = {s, 0.0, depth};
            *p3 = {0.0, 1.0, depth};
            break;
        case 2:  // the plane y = depth
            *p1 = {s, depth, 0.0};
            *p2 = {0.0, depth, 0.0};
            *p3 = {0.0, depth, 1.0};
            break;
        case 3:  // the plane x = depth
            *p1 = {depth, 0.0, 0.0};
            *p2 = {depth, 1.0, 0.0};
            *p3 = {depth, 0.0, s};
            break;
        // Other view types leave the three points untouched.
        default:
            break;
    }
}

void geom_plane_type_unit_axes(int plane_type, double* first, double* second, double* normal) {
    int i1 = 1, i2 = 2, n = 3;
    geom_plane_axes(plane_type, &i1, &i2, &n);
    // The vectors are 1-based, so each needs four slots.
    vec_set_1based(first, 0.0, 0.0, 0.0);
    vec_set_1based(second, 0.0, 0.0, 0.0);
    first[i1] = 1.0;
    second[i2] = 1.0;
    // The normal is the cross product of the two unit axes.
    vec_cross_1based(normal, first, second);
}

void geom_fit_extent_to_aspect(double aspect, double x0, double x1, double y0, double y1,
                               double* out_x0, double* out_x1, double* out_y0, double* out_y1,
                               double divisor, double fallback_aspect) {
    double h = 0.0, k = fallback_aspect;
    // With divisor 0 no margin is added, and the fallback aspect replaces `aspect` when the new
    // sizes are computed. The aspect test itself still uses `aspect`.
    if (divisor != 0.0) {
        h = std::max(std::fabs((x1 - x0) / divisor), std::fabs((y1 - y0) / divisor));
        k = aspect;
    }
    // Example: 0..100 by 0..50 with divisor 10 gives h = 10, so -10..110 by -10..60.
    double X0 = x0 - h, X1 = x1 + h, Y0 = y0 - h, Y1 = y1 + h;
    // Bounds far beyond any drawing come from empty extents: fall back.
    if (std::fabs(X0) > 1e8) X0 = 0.0;
    if (std::fabs(Y0) > 1e8) Y0 = 0.0;
    if (X1 > 1e8) X1 = 1000.0;
    if (Y1 > 1e8) Y1 = 1000.0;
    // Extents with almost no height are returned with only the margin and the fallbacks applied.
    if (std::fabs(Y1 - Y0) >= tol) {
        // Continuing the example with aspect 2: 120 / 70 is below 2, so x is widened around 50 to
        // a half of 70, giving -20..120.
        if ((X1 - X0) / (Y1 - Y0) >= aspect) {
            const double c = 0.5 * (Y0 + Y1), half = (X1 - X0) / (2.0 * k);
            Y0 = c - half;
            Y1 = c + half;
        } else {
            const double c = 0.5 * (X0 + X1), half = (Y1 - Y0) * k / 2.0;
            X0 = c - half;
            X1 = c + half;
        }
    }
    *out_x0 = X0;
    *out_x1 = X1;
    *out_y0 = Y0;
    *out_y1 = Y1;
}

double doc_units_250mm(const Document& doc) {
    // The divisor is millimetres per unit: with millimetre units this is 250, with metres 0.25.
    return 250.0 / (unit_metres_per_unit(doc) * 1000.0);
}

// ---- module clean-up -------------------------------------------------------------------

void doc_free_normal_buffers() {
    // Frees only the calling thread's buffers.
    g_normal.release();
}

void doc_free_view_polygon_buffer() {
    // The next view polygon test grows the buffer again.
    std::vector<double>().swap(g_view_polygon);
}

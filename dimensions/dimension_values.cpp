// Parametric dimension values: the value from the caller or the parameter
// value dialog, and the plain and fitted stretches that make the dimension
// measure it. Positions along the dimension are compared in the user
// coordinate system on the axes of the dimension's plane.
#include "dimensions/dimension_values.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "dimensions/dimension_accessors.h"
#include "dimensions/dimension_references.h"
#include "dimensions/dimension_stretch.h"
#include "dimensions/dimension_table.h"
#include "dimensions/services_used.h"
#include "foundation/degree_math.h"
#include "foundation/geometry.h"
#include "foundation/grow_array.h"
#include "foundation/number_text.h"
#include "foundation/ui_texts.h"
#include "input/prompts.h"
#include "model/change_notify.h"
#include "model/document.h"
#include "model/geometry_edits.h"
#include "model/geometry_tables.h"
#include "model/groups.h"
#include "model/part_table.h"
#include "model/ref_points.h"
#include "model/services_used.h"
#include "ogl2/view_projection.h"
#include "projectfile/undo.h"

namespace {

// Lengths, differences and move components whose magnitude stays below this are treated as zero
// throughout the file.
constexpr double kTol = geom_tolerance;

// Axis numbers 1..3 index the resulting array as k - 1.
void coords_of(const AnnotationPoint& a, double out[3]) {
    out[0] = a.x;
    out[1] = a.y;
    out[2] = a.z;
}

// Copies at most 24 bytes of a text into a 25-byte cell, never cutting a
// character in two; the source need not be terminated within max bytes.
void copy_cell(char* cell, const char* text, std::size_t max) {
    // n is the terminated length capped at 24. When that cuts the text, n backs off over UTF-8
    // continuation bytes (10xxxxxx) so the cut lands before a lead byte. Example: a 30-byte text
    // whose byte 24 continues a character begun at byte 23 keeps bytes 0..22.
    std::size_t n = std::min<std::size_t>(strnlen(text, max), 24);
    if (n < strnlen(text, max))
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    std::memcpy(cell, text, n);
    cell[n] = '\0';
}

// The text position ratio, the middle when it lies outside the line.
double text_ratio_or_middle(Document* doc, int index) {
    // Both ends, 0 and 1, are kept as they are. A ratio such as -1 or 1.2 becomes 0.5.
    const double r = dim_text_ratio(doc, index, 0);
    return r < 0.0 || r > 1.0 ? 0.5 : r;
}

// The dimension's plane axes (1 x, 2 y, 3 z): first, second, normal.
void plane_axes(Document* doc, int index, int axes[3]) {
    // Defaults are set before the call, so an axis left unset or outside 1..3 falls back to x, y,
    // z in order.
    axes[0] = 1, axes[1] = 2, axes[2] = 3;
    geom_plane_axes(dim_plane(doc, index, 0), &axes[0], &axes[1], &axes[2]);
    for (int k = 0; k < 3; ++k)
        if (axes[k] < 1 || axes[k] > 3) axes[k] = k + 1;
}

// The axis a type-0 or type-1 dimension measures along; 0 for other types.
int measured_axis(Document* doc, int index) {
    // Type 0 measures along the plane's second axis and type 1 along its first. Both are 1-based
    // axis numbers, and 0 never matches an axis.
    const int type = dim_type(doc, index, 0);
    if (type != 0 && type != 1) return 0;
    int axes[3];
    plane_axes(doc, index, axes);
    return type == 0 ? axes[1] : axes[0];
}

// The frame is discarded. Callers treat any result other than 0 as a failed geometry.
int geometry_of(Document* doc, int index, const ViewTransform* camera, DimensionGeometry* g) {
    PlaneFrame frame{};
    return dim_linear_geometry(doc, DimensionKey{0, 0, index, 0}, camera, &frame, g, 1, 0);
}

// Moves every point and part reference point of the parts, and every
// reference point of the groups, for which `beyond` holds by `move`; a
// component within the tolerance is not moved.
template <class Beyond>
void move_beyond(Document* doc, const IntList* parts, const IntList* groups, Beyond beyond,
                 const double move_in[3]) {
    double move[3];
    // Every component is cleared below the tolerance. If all three end at zero, nothing is read or
    // moved.
    for (int c = 0; c < 3; ++c) move[c] = std::fabs(move_in[c]) > kTol ? move_in[c] : 0.0;
    if (move[0] == 0.0 && move[1] == 0.0 && move[2] == 0.0) return;
    // The lists are 1-based (items[1..count]), and part numbers outside 1..doc->parts.count are
    // skipped.
    for (int k = 1; parts && k <= parts->count; ++k) {
        const int part = parts->items[k];
        if (part < 1 || part > doc->parts.count) continue;
        const int first = doc_part_first_point(*doc, part), last = doc_part_last_point(*doc, part);
        // If first is below 1, the loop ends at once and no point of that part moves.
        for (int p = first; p >= 1 && p <= last; ++p) {
            double q[3];
            // The test runs on the UCS position before the move.
            doc_point_ucs(*doc, 0, p, &q[0], &q[1], &q[2]);
            if (beyond(q)) doc_point_move(doc, p, move[0], move[1], move[2], 1);
        }
        const int n = doc_part_ref_point_count(*doc, part);
        for (int j = 1; j <= n; ++j) {
            double q[3];
            // A reference point whose position cannot be read (negative result) stays where it is.
            if (doc_part_ref_point_ucs(doc, part, j, &q[0], &q[1], &q[2]) < 0) continue;
            if (beyond(q))
                doc_part_set_ref_point(doc, part, j, q[0] + move[0], q[1] + move[1], q[2] + move[2],
                                       1);
        }
    }
    for (int k = 1; groups && k <= groups->count; ++k) {
        const int group = groups->items[k];
        // The count comes straight from the group call; group numbers are not range-checked here.
        const int n = doc_group_ref_point_count(doc, group, -1);
        for (int j = 1; j <= n; ++j) {
            double q[3];
            if (doc_group_ref_point_ucs(doc, group, j, &q[0], &q[1], &q[2]) < 0) continue;
            if (beyond(q))
                doc_group_set_ref_point(doc, group, j, q[0] + move[0], q[1] + move[1],
                                        q[2] + move[2], 1);
        }
    }
}

// The other type-0/1 dimensions above first_new on axis k that a single
// stretch plane at `plane` (a coordinate on k) may shift the text of.
template <class Adjust>
void for_other_axis_dimensions(Document* doc, int index, int first_new, const IntList* parts, int k,
                               Adjust adjust) {
    const int count = dim_count(doc, -1);
    // Only dimensions numbered above first_new, and never below 1, are looked at. A non-linear
    // type has measured axis 0, so it never matches k.
    for (int j = std::max(first_new + 1, 1); j <= count; ++j) {
        if (j == index || measured_axis(doc, j) != k) continue;
        // A dimension that lies wholly in a stretched part stretches with
        // it; the others are looked at once, however many parts there are.
        bool candidate = !parts || parts->count == 0;
        for (int p = 1; parts && p <= parts->count && !candidate; ++p)
            candidate = !dim_depends_on_parts(doc, parts->items[p], j);
        if (!candidate) continue;
        const double g = dim_text_ratio(doc, j, 0);
        // A text at the middle, at an end or outside the line keeps its ratio.
        if (!(g > 0.0 && g < 1.0) || std::fabs(g - 0.5) < kTol) continue;
        // Each dimension is measured with its own plane camera, and one whose geometry fails is
        // skipped.
        const ViewTransform camera = dim_plane_camera(doc, j);
        DimensionGeometry gj{};
        if (geometry_of(doc, j, &camera, &gj) != 0) continue;
        double a[3], b[3];
        coords_of(gj.line_start, a);
        coords_of(gj.line_end, b);
        // The adjuster gets the dimension line's start and end coordinates on axis k.
        adjust(j, g, a[k - 1], b[k - 1]);
    }
}

}  // namespace

ViewTransform dim_plane_camera(Document* doc, int index) {
    ViewTransform camera{};
    double alpha = 0.0, beta = 0.0;
    doc_axo_angles(*doc, &alpha, &beta);
    // The axonometric angles are read from the document before the camera is built from them.
    ogl2_camera_for_view_type(doc, &camera, dim_plane(doc, index, 0), alpha, beta, nullptr);
    return camera;
}

// ---- the value ---------------------------------------------------------------------------

int dim_edit_value(Document* doc, char* text, int size, int value_count, const char (*values)[25],
                   double current) {
    // A null or empty buffer returns -1 before the dialog opens.
    if (!text || size <= 0) return -1;
    for (;;) {
        // The text is cleared each round, so OK with an empty field opens the dialog again. Any
        // dialog result other than 1 gives -1.
        text[0] = '\0';
        if (dlg_parameter_value(doc, value_count, values, current, text, size) != 1) return -1;
        if (text[0] != '\0') return 1;
    }
}

int dim_ask_value(Document* doc, int index, int section_count, double current, int value_count,
                  const char (*values)[25], double* value) {
    (void)index;
    // The flag is reset here, so the check after the dialog sees only an abort raised during it.
    ui2_abort_flag(0);
    // The prompt names the section count only when there is more than one section.
    if (section_count > 1) {
        const char* format = string_load_resource(10570, nullptr, 0);
        char prompt[256];
        std::snprintf(prompt, sizeof prompt, format, section_count);
        input_prompt1_set(prompt);
    }
    // The dialog's table: cell 0 its label, then the offered values; the
    // current length is offered when the name offers nothing.
    constexpr int kCells = 49;
    char table[kCells][25] = {};
    // The count is clamped to 0..48, so the offered cells 1..offered fit after label cell 0.
    // Example: value_count 60 offers 48.
    int offered = std::clamp(value_count, 0, kCells - 1);
    if (values) {
        // Cells 0..offered are copied, so `values` must hold offered + 1 cells.
        for (int i = 0; i <= offered; ++i) copy_cell(table[i], values[i], 25);
    }
    if (offered == 0) {
        offered = 1;
        // Cell 1 gets the current length formatted as text, cut to fit the cell.
        copy_cell(table[1], format_length(*doc, current, 3, 0, 0), 64);
    }
    char text[128] = {};
    const int edited = dim_edit_value(doc, text, sizeof text, offered, table, current);
    input_prompt1_clear();
    // Cancel is reported as -2, distinct from -1 for an unusable value.
    if (edited != 1) return -2;
    const double v = parse_length_text(*doc, text);
    // A result below -9e98 means the text did not parse. An abort during the dialog or a zero
    // length also gives -1.
    if (v < -9e98 || ui2_abort_flag(-1) != 0 || std::fabs(v) < kTol) return -1;
    if (value) *value = v;
    return 1;
}

// ---- the plain stretch -----------------------------------------------------------------

int dim_stretch_simple(Document* doc, int index, const ViewTransform* camera, int first_new,
                       int section_count, double length, double difference, const IntList* parts,
                       const IntList* groups, StretchRun* run, double* direction) {
    StretchRun local;
    // Without a caller's run, a local one holds the stored geometry for this call only.
    if (!run) run = &local;
    const int type = dim_type(doc, index, 0);
    const int n = std::max(section_count, 1);
    // Each section shifts by an equal share. Example: difference 30 over 3 sections gives s = 10
    // per plane, 30 in all.
    const double s = n > 1 ? difference / n : difference;
    const double ratio = text_ratio_or_middle(doc, index);
    int axes[3];
    plane_axes(doc, index, axes);
    // The geometry is taken once, so every section places its plane on the unstretched dimension.
    if (!run->stored) {
        if (geometry_of(doc, index, camera, &run->geometry) != 0) return -1;
        run->stored = 1;
    }
    const DimensionGeometry& g = run->geometry;
    double p1[3], p2[3];
    coords_of(g.p1, p1);
    coords_of(g.p2, p2);

    if (type == 0 || type == 1) {
        const int k = measured_axis(doc, index);
        for (int i = 1; i <= n; ++i) {
            // With n = 3, the ratios are 3/4, 2/4, 1/4, going from the far end inward. Going far
            // to near, a point moves once for each plane it lay beyond before stretching; when
            // growing, a point beyond 3/4 moves 3s.
            double r = n > 1 ? double(n - i + 1) / (n + 1) : ratio;
            double c0 = p1[k - 1];
            // Planes count from the lower coordinate. With one section, the ratio is mirrored
            // because it counts from p1. Example: p1 at 100, p2 at 0, length 100, ratio 0.3 puts
            // the plane at 70, which is 30 from p1.
            if (c0 >= p2[k - 1]) {
                c0 = p2[k - 1];
                if (n == 1) r = 1.0 - r;
            }
            const double plane = c0 + length * r;
            if (n == 1) {
                for_other_axis_dimensions(
                    doc, index, first_new, parts, k, [&](int j, double gj, double m, double o) {
                        // t is the text's offset from the line start. A text beyond the plane
                        // moves with the end by s. Example: m 0, o 100, ratio 0.8, plane 50, s 20
                        // gives 100/120 ≈ 0.833.
                        const double t = (o - m) * gj;
                        if (m < plane && plane < o && m + t > plane && std::fabs(o - m + s) >= kTol)
                            dim_set_text_ratio(doc, j, (t + s) / (o - m + s), 0);
                    });
            }
            double move[3] = {0, 0, 0};
            move[k - 1] = s;
            move_beyond(
                doc, parts, groups, [&](const double* q) { return q[k - 1] > plane; }, move);
        }
        return 0;
    }

    if (type == 2 || type == 18) {
        const int u = axes[0] - 1, v = axes[1] - 1;
        // A zero in-plane direction means this run has not yet fixed its direction and start.
        if (run->direction[u] == 0.0 && run->direction[v] == 0.0) {
            double ls[3], le[3];
            coords_of(g.line_start, ls);
            coords_of(g.line_end, le);
            double a = math_atan2_deg(le[u] - ls[u], le[v] - ls[v]);
            // The angle is folded into [0, 180), so a line and its reverse give one direction.
            // Example: -30 becomes 150, and anything within the tolerance of 180 becomes 0.
            a = std::fmod(a, 180.0);
            if (a < 0) a += 180.0;
            if (a >= 180.0 - kTol) a = 0.0;
            run->direction[u] = math_cos_deg(a);
            run->direction[v] = math_sin_deg(a);
            // The start: the first point unless the second lies before it.
            const double du = p2[u] - p1[u], dv = p2[v] - p1[v];
            const double w = math_atan2_deg(du, dv);
            const bool first_quadrant = w >= -kTol && w <= 90.0 + kTol;
            const bool left = du < -kTol && !(dv > kTol);
            const bool below = dv < -kTol && !(du > kTol);
            // The start moves to p2 only when the p1-to-p2 angle lies outside the first quadrant
            // and p2 is left of or below p1. Stored is set to 2 to record this.
            const bool from_second = !first_quadrant && (left || below);
            for (int c = 0; c < 3; ++c) run->start[c] = from_second ? p2[c] : p1[c];
            run->stored = from_second ? 2 : 1;
        }
        const double d[3] = {run->direction[0], run->direction[1], run->direction[2]};
        for (int i = 1; i <= n; ++i) {
            double r = n > 1 ? double(n - i + 1) / (n + 1) : ratio;
            // With a reversed start, a single section mirrors the ratio, as the type-0/1 branch
            // does.
            if (n == 1 && run->stored == 2) r = 1.0 - r;
            const double limit = length * r;
            const double move[3] = {s * d[0], s * d[1], s * d[2]};
            move_beyond(
                doc, parts, groups,
                [&](const double* q) {
                    // A point moves when its projection on d from the start, within the plane,
                    // passes the limit.
                    return (q[u] - run->start[u]) * d[u] + (q[v] - run->start[v]) * d[v] > limit;
                },
                move);
        }
        return 0;
    }

    // The 3D types stretch along the line between the measured points.
    if (run->direction[0] == 0.0 && run->direction[1] == 0.0 && run->direction[2] == 0.0) {
        for (int c = 0; c < 3; ++c) {
            run->start[c] = p1[c];
            // Dividing by length relies on it being nonzero. dim_set_value calls this only with
            // |length| at or above the tolerance.
            run->direction[c] = (p2[c] - p1[c]) / length;
        }
    }
    const double* d = run->direction;
    for (int i = 1; i <= n; ++i) {
        const double r = n > 1 ? double(n - i + 1) / (n + 1) : ratio;
        const double limit = length * r;
        const double move[3] = {s * d[0], s * d[1], s * d[2]};
        move_beyond(
            doc, parts, groups,
            [&](const double* q) {
                return (q[0] - run->start[0]) * d[0] + (q[1] - run->start[1]) * d[1] +
                           (q[2] - run->start[2]) * d[2] >
                       limit;
            },
            move);
    }
    // Only the 3D branch reaches here, so only 3D stretches report a direction.
    if (direction)
        for (int c = 0; c < 3; ++c) direction[c] = d[c];
    return 0;
}

// ---- the fitted stretch ----------------------------------------------------------------

int dim_fit_start(Document* doc, int index, const DimensionGeometry& g, int ref_part,
                  int ref_point1, int ref_point2, double start[3], double d[3]) {
    int axes[3];
    plane_axes(doc, index, axes);
    const int w = axes[2] - 1;
    double p1[3], p2[3];
    coords_of(g.p1, p1);
    coords_of(g.p2, p2);
    // The start is p1 with the normal component zeroed. The caller's in-plane components of d are
    // kept, and its normal component is cleared.
    for (int c = 0; c < 3; ++c) start[c] = p1[c];
    start[w] = 0.0;
    d[w] = 0.0;
    double r1[3] = {0, 0, 0}, r2[3] = {0, 0, 0};
    // With no reference part or an unreadable reference point, the start stays at p1 and 0 is
    // returned.
    if (ref_part < 1 ||
        doc_part_ref_point_ucs(doc, ref_part, ref_point1, &r1[0], &r1[1], &r1[2]) < 0 ||
        doc_part_ref_point_ucs(doc, ref_part, ref_point2, &r2[0], &r2[1], &r2[2]) < 0)
        return 0;
    double dot = 0.0;
    for (int c = 0; c < 3; ++c)
        if (c != w) dot += (r2[c] - r1[c]) * (p2[c] - p1[c]);
    // The reference direction and p1→p2 are compared in the plane. Example: r1→r2 (1, 0) against
    // (-5, 0) gives -5, turning the start to p2. Zero or positive keeps p1.
    if (dot >= 0.0) return 0;
    for (int c = 0; c < 3; ++c) {
        start[c] = p2[c];
        d[c] = -d[c];
    }
    start[w] = 0.0;
    return 1;
}

int dim_stretch_fitted(Document* doc, int index, const ViewTransform* camera, int first_new,
                       int section_count, double length, double difference, int ref_part,
                       int ref_point1, int ref_point2, const IntList* parts) {
    const int type = dim_type(doc, index, 0);
    const int n = std::max(section_count, 1);
    const double s = n > 1 ? difference / n : difference;
    const double ratio = text_ratio_or_middle(doc, index);
    int axes[3];
    plane_axes(doc, index, axes);
    // li starts at the given length and is re-measured after each section.
    double li = length;
    for (int i = 1; i <= n; ++i) {
        double r = n > 1 ? double(n - i + 1) / (n + 1) : ratio;
        DimensionGeometry g{};
        // The geometry is taken anew each section because the previous one stretched it. A length
        // near zero ends the call with -1.
        if (geometry_of(doc, index, camera, &g) != 0 || std::fabs(li) < kTol) return -1;
        double p1[3], p2[3], d[3] = {0, 0, 0};
        coords_of(g.p1, p1);
        coords_of(g.p2, p2);
        if (type == 0 || type == 1) {
            const int k = measured_axis(doc, index);
            // d takes its sign from p1→p2 along the measured axis.
            d[k - 1] = (p2[k - 1] - p1[k - 1]) / li;
            if (n == 1) {
                double ls[3];
                coords_of(g.line_start, ls);
                const double plane = ls[k - 1] + li * r;
                for_other_axis_dimensions(
                    doc, index, first_new, parts, k, [&](int j, double gj, double l, double m) {
                        // Unlike the plain stretch, the text moves by s on either side of the
                        // plane. Example: l 0, m 100, ratio 0.2, s 20 gives 40/120.
                        if (l <= plane && plane <= m && std::fabs(m - l + s) >= kTol)
                            dim_set_text_ratio(doc, j, ((m - l) * gj + s) / (m - l + s), 0);
                    });
            }
        } else {
            for (int c = 0; c < 3; ++c) d[c] = (p2[c] - p1[c]) / li;
            // Non-axis types stretch along p1→p2 with the plane-normal component removed.
            d[axes[2] - 1] = 0.0;
        }
        double start[3];
        if (dim_fit_start(doc, index, g, ref_part, ref_point1, ref_point2, start, d) == 1 && n == 1)
            r = 1.0 - r;
        const double limit = li * r;
        const double move[3] = {s * d[0], s * d[1], s * d[2]};
        move_beyond(
            doc, parts, nullptr,
            [&](const double* q) {
                return (q[0] - start[0]) * d[0] + (q[1] - start[1]) * d[1] +
                           (q[2] - start[2]) * d[2] >
                       limit;
            },
            move);
        int valid = 0;
        li = dim_measured_length(doc, DimensionKey{0, 0, index, 0}, camera, &valid);
        // A failed measurement sets li to 0, so a following section ends the call with -1.
        if (!valid) li = 0.0;
    }
    return 0;
}

// ---- setting the value -----------------------------------------------------------------

int dim_set_value(Document* doc, int mode, int index, int first_new, const char* name,
                  int section_count, double* value, int value_known, int ref_part, int ref_point1,
                  int ref_point2, const IntList* parts, const IntList* groups, int* flag,
                  int value_count, const char (*values)[25], double* direction, int plain_stretch) {
    // The flag is set to 1 only at the end. Early returns, including the unchanged-value and
    // unpicked ones that return 1, leave it 0.
    if (flag) *flag = 0;
    if (!doc || index < 1 || index > dim_count(doc, -1)) return -1;
    const ViewTransform camera = dim_plane_camera(doc, index);
    int valid = 0;
    // Both an invalid measurement and a zero length fail with -1.
    const double length = dim_measured_length(doc, DimensionKey{0, 0, index, 0}, &camera, &valid);
    if (!valid || std::fabs(length) < kTol) return -1;
    const int n = std::max(section_count, 1);

    double v = value ? *value : 0.0;
    if (!value_known) {
        // When the value is not known, the dialog's -2 (cancel) or -1 is passed on after clearing
        // the highlight.
        const int asked = dim_ask_value(doc, index, n, length, value_count, values, &v);
        if (asked != 1) {
            dim_set_highlight(doc, index, 0);
            return asked;
        }
    }
    if (value) *value = v;
    const double difference = v - length;
    // A value equal to the current length within the tolerance returns 1 with no undo checkpoint
    // and no move.
    if (std::fabs(difference) < kTol) {
        dim_set_highlight(doc, index, 0);
        return 1;
    }
    // The checkpoint is taken before any point moves.
    projfile_undo_checkpoint(doc, 0);

    const int type = dim_type(doc, index, 0);
    StretchRun run;
    // A 3D dimension or a requested plain stretch uses the plain stretch. Other types outside 0,
    // 1, 2 and 18 move nothing but still refresh.
    if (plain_stretch || dim_is_3d_type(doc, index, 0)) {
        if (dim_stretch_simple(doc, index, &camera, first_new, n, length, difference, parts, groups,
                               &run, direction) != 0)
            return -1;
    } else if (type == 0 || type == 1 || type == 2 || type == 18) {
        if (mode == 0) {
            std::vector<double> positions;
            // Picking happens only with the document setting picke_beim_import and a single
            // section. Anything but a completed pick returns 1 unstretched.
            if (doc->settings.picke_beim_import && n <= 1) {
                // The hint stays beside the pick loop's own prompt.
                input_prompt2_set(string_load_resource(23772, nullptr, 0));
                const int picked = dim_pick_divisions(doc, index, &positions, &camera);
                input_prompt2_clear();
                if (picked != 1) {
                    dim_set_highlight(doc, index, 0);
                    return 1;
                }
                std::sort(positions.begin(), positions.end());
            }
            if (positions.empty()) {
                // The default positions lie along the dimension. One section uses the text
                // position; n sections are spread evenly. Example: n 3, length 120 gives 30, 60,
                // 90.
                if (n == 1)
                    positions.push_back(text_ratio_or_middle(doc, index) * length);
                else
                    for (int i = 1; i <= n; ++i) positions.push_back(i * length / (n + 1));
            }
            dim_stretch_divided(doc, index, &camera, name, first_new, parts, groups, length, v,
                                &positions);
        } else {
            dim_stretch_fitted(doc, index, &camera, first_new, n, length, difference, ref_part,
                               ref_point1, ref_point2, parts);
        }
    }
    // Parts are updated only when some were given, after all points have moved.
    if (parts && parts->count > 0)
        doc_parts_update_and_notify(doc, parts, kPartChangedPoints, 0, 0, 0, 0, 0);
    view_refresh_after_change(doc, 3);
    if (flag) *flag = 1;
    return 1;
}

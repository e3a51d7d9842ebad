// Drawing extents (see drawing_extents.h).
#include "plot/drawing_extents.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

#include "foundation/degree_math.h"
#include "model/drawing_units.h"
#include "foundation/geometry.h"
#include "foundation/view_clip.h"
#include "model/document.h"
#include "model/geometry_tables.h"
#include "model/groups.h"
#include "model/layers.h"
#include "model/part_table.h"
#include "model/ref_points.h"
#include "model/services_used.h"
#include "ogl2/services_used.h"
#include "ogl2/view_projection.h"
#include "projectfile/services_used.h"

namespace {

constexpr double tol = geom_tolerance;
// How much a flat extent grows so that a window around it has a size.
constexpr double kFlatGrowth = 0.1;

bool finite(double x, double y, double z) {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}

struct Box3 {
    double lo[3] = {DBL_MAX, DBL_MAX, DBL_MAX};
    double hi[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
    void add(double x, double y, double z) {
        if (!finite(x, y, z)) return;
        const double p[3] = {x, y, z};
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::fmin(lo[k], p[k]);
            hi[k] = std::fmax(hi[k], p[k]);
        }
    }
    bool empty(int k) const { return lo[k] > hi[k]; }
};

// Every point and reference point of the visible parts and every reference
// point of the groups with a member on a visible layer, last to first, in
// world or user coordinates.
template <typename Visit>
void visit_model_points(Document* doc, bool ucs, Visit visit) {
    double x = 0, y = 0, z = 0;
    for (int part = doc_part_count(*doc); part >= 1; --part) {
        if (!doc_part_is_visible(*doc, part, 0, 0)) continue;
        const int first = doc_part_first_point(*doc, part), last = doc_part_last_point(*doc, part);
        for (int p = first; p >= 1 && p <= last; ++p) {
            if (ucs)
                doc_point_ucs(*doc, 0, p, &x, &y, &z);
            else
                doc_point(*doc, 0, p, &x, &y, &z);
            visit(x, y, z);
        }
        const int refs = doc_part_ref_point_count(*doc, part);
        for (int k = 1; k <= refs; ++k) {
            const int rc = ucs ? doc_part_ref_point_ucs(doc, part, k, &x, &y, &z)
                               : doc_part_ref_point(*doc, part, k, &x, &y, &z);
            if (rc == 0) visit(x, y, z);
        }
    }
    for (int group = doc_group_count(doc, -1); group >= 1; --group) {
        if (!doc_group_any_member_on_visible_layer(doc, group, 0, 0)) continue;
        const int refs = doc_group_ref_point_count(doc, group, -1);
        for (int k = 1; k <= refs; ++k) {
            const int rc = ucs ? doc_group_ref_point_ucs(doc, group, k, &x, &y, &z)
                               : doc_group_ref_point(*doc, group, k, &x, &y, &z);
            if (rc == 0) visit(x, y, z);
        }
    }
}

}  // namespace

double plot_default_extent_size(const Document& doc) {
    return doc.settings.achsmarken_abstand;
}

void plot_model_extents(Document* doc, double* min_x, double* max_x, double* min_y, double* max_y,
                        double* min_z, double* max_z) {
    Box3 box;
    visit_model_points(doc, true, [&box](double x, double y, double z) { box.add(x, y, z); });
    *min_x = box.lo[0];
    *max_x = box.hi[0];
    *min_y = box.lo[1];
    *max_y = box.hi[1];
    *min_z = box.lo[2];
    *max_z = box.hi[2];
}

double plot_model_box(Document* doc, double box[6]) {
    plot_model_extents(doc, &box[0], &box[3], &box[1], &box[4], &box[2], &box[5]);
    const double m = unit_from_mm(*doc, 0.5);
    double sum = 0;
    for (int k = 0; k < 3; ++k) {
        if (box[k + 3] - box[k] < tol) {
            box[k + 3] += m;
            box[k] -= m;
        }
        const double d = box[k + 3] - box[k];
        sum += d * d;
    }
    return std::sqrt(sum);
}

int plot_drawing_extents_3d(Document* doc, int /*view_type*/, double out[6], int mode,
                            const double* /*camera_box*/) {
    Box3 box;
    if (mode != 2) {
        double model[6];
        plot_model_box(doc, model);
        // An empty model keeps its reset box: minima above maxima.
        if (model[0] <= model[3] && model[1] <= model[4] && model[2] <= model[5]) {
            box.add(model[0], model[1], model[2]);
            box.add(model[3], model[4], model[5]);
        }
    }
    if (box.empty(0) && box.empty(1) && box.empty(2)) {
        const double s = plot_default_extent_size(*doc);
        for (int k = 0; k < 3; ++k) {
            box.lo[k] = 0;
            box.hi[k] = s;
        }
    }
    for (int k = 0; k < 3; ++k) {
        out[2 * k] = box.lo[k];
        out[2 * k + 1] = box.hi[k] - box.lo[k] < tol ? box.hi[k] + kFlatGrowth : box.hi[k];
    }
    return 0;
}

int plot_drawing_extents_2d(Document* doc, double a, double b, double out[4], int mode,
                            const double* /*camera_box*/) {
    double x0 = DBL_MAX, x1 = -DBL_MAX, y0 = DBL_MAX, y1 = -DBL_MAX;
    ViewTransform vt;
    ogl2_camera_for_view_type(doc, &vt, 5, a, b, nullptr);
    if (mode != 2) {
        visit_model_points(doc, false, [&](double x, double y, double z) {
            double vx = 0, vy = 0;
            geom_project_point_to_view(&vt, x, y, z, &vx, &vy);
            x0 = std::fmin(x0, vx);
            x1 = std::fmax(x1, vx);
            y0 = std::fmin(y0, vy);
            y1 = std::fmax(y1, vy);
        });
    }
    if (x0 > x1 && y0 > y1) {
        // The default box from the origin, as the view sees it.
        const double s = plot_default_extent_size(*doc);
        const Point3 ux{s, 0, 0}, uy{0, s, s};
        Point3 wx{}, wy{};
        input_ucs_to_world(*doc, &wx, &ux, 1);
        input_ucs_to_world(*doc, &wy, &uy, 1);
        double px = 0, py = 0, unused = 0;
        geom_project_point_to_view(&vt, wx.x, wx.y, wx.z, &px, &unused);
        geom_project_point_to_view(&vt, wy.x, wy.y, wy.z, &unused, &py);
        x0 = y0 = 0;
        x1 = px;
        y1 = py;
        if (x0 > x1) std::swap(x0, x1);
        if (y0 > y1) std::swap(y0, y1);
    }
    if (x1 - x0 < tol) x1 += kFlatGrowth;
    if (y1 - y0 < tol) y1 += kFlatGrowth;
    out[0] = x0;
    out[1] = x1;
    out[2] = y0;
    out[3] = y1;
    return 0;
}

// The plane the points lie flat in, for the view a loaded project shows.
int plot_point_set_plane(int n, const double* coords) {
    if (n < 1 || !coords) return 0;
    double lo[3], hi[3];
    for (int k = 0; k < 3; ++k) lo[k] = hi[k] = coords[3 + k + 1];
    for (int i = 2; i <= n; ++i)
        for (int k = 0; k < 3; ++k) {
            const double v = coords[3 * i + k + 1];
            if (v < lo[k]) lo[k] = v;
            if (v > hi[k]) hi[k] = v;
        }
    if (hi[2] - lo[2] <= tol) return 1;
    if (hi[1] - lo[1] <= tol) return 2;
    if (hi[0] - lo[0] <= tol) return 3;
    return 5;
}

int plot_arc_segment_count(const ViewTransform* view, double radius) {
    if (!view) return 36;
    const double c = std::min(std::fabs(view->x1 - view->x0), std::fabs(view->y1 - view->y0));
    const double r = std::fabs(radius);
    // Strict comparisons: a radius on a step's bound takes the finer count.
    struct Step {
        double share;
        int count;
    };
    static constexpr Step steps[] = {{0.01, 12}, {0.05, 20}, {0.1, 36},
                                     {1, 72},    {2, 360},   {5, 720}};
    for (const Step& s : steps)
        if (r < s.share * c) return s.count;
    return 3600;
}

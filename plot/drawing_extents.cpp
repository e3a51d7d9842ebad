// Drawing extents (see drawing_extents.h).
#include "plot/drawing_extents.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

#include "app/services_used.h"
#include "plot/services_used.h"
#include "dimensions/dimension_table_ops.h"
#include "drawing2d/section_markers.h"
#include "drawing2d/text_picking.h"
#include "foundation/degree_math.h"
#include "foundation/geometry.h"
#include "input/snap_aux.h"
#include "model/curves.h"
#include "model/document.h"
#include "model/drawing_units.h"
#include "model/lights.h"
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

// Spans shorter than this count as flat. plot_model_box widens such an axis by half a millimetre
// on each side, and the two extent functions add kFlatGrowth to the upper bound; plot_model_size
// also returns this value for an empty model.
constexpr double tol = geom_tolerance;
// How much a flat extent grows so that a window around it has a size.
constexpr double kFlatGrowth = 0.1;

// Every point that reaches a box passes this test first, so one NaN or infinite coordinate drops
// the whole point and never reaches the minima or maxima.
bool finite(double x, double y, double z) {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}

// Starts inverted, lo at DBL_MAX and hi at -DBL_MAX, so the first finite point sets both bounds.
// An axis that never receives a point keeps lo above hi.
struct Box3 {
    double lo[3] = {DBL_MAX, DBL_MAX, DBL_MAX};
    double hi[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
    void add(double x, double y, double z) {
        if (!finite(x, y, z)) return;
        const double p[3] = {x, y, z};
        for (int k = 0; k < 3; ++k) {
            if (p[k] < lo[k]) lo[k] = p[k];
            if (p[k] > hi[k]) hi[k] = p[k];
        }
    }
    // True for axis k while no finite point has been added.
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
        // World coordinates straight from the point table: a fit runs over
        // every point of the model.
        const double* coords = doc->points.coords;
        // The table holds point p's x, y and z at entries 3p+1, 3p+2 and 3p+3, so p = 2 reads
        // entries 7, 8 and 9. This path needs the table, no user-coordinate conversion (world
        // requested or the UCS off), and the part's last point within the table's count; otherwise
        // each point goes through the accessors.
        const bool direct = coords && (!ucs || !doc->ucs.on) && last <= doc->points.count;
        // When a part's first point is below 1 the condition fails at once, and the part
        // contributes only its reference points.
        for (int p = first; p >= 1 && p <= last; ++p) {
            if (direct) {
                visit(coords[3 * p + 1], coords[3 * p + 2], coords[3 * p + 3]);
                continue;
            }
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
            // Reference points whose accessor answers nonzero are left out.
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

// The edge length of the default box used when nothing at all widened an extent; read from the
// settings field achsmarken_abstand.
double plot_default_extent_size(const Document& doc) {
    return doc.settings.achsmarken_abstand;
}

// In user coordinates. With no visible points the minima stay DBL_MAX and the maxima -DBL_MAX.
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

// Box order is min x, y, z, then max x, y, z. An axis shorter than tol is widened by m on each
// side, and the result is the box diagonal. Example with m = 0.5: x 0..10, y 0..0, z 0..5 widens y
// to -0.5..0.5, giving sqrt(100 + 1 + 25) ≈ 11.22.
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

double plot_model_size(Document* doc) {
    double box[6];
    const double size = plot_model_box(doc, box);
    // An empty model leaves the reset box, whose diagonal is infinite.
    return size > 1e12 ? tol : size;
}

// The input order is x0, x1, y0, y1. The corners come out as (x0,y0), (x1,y0), (x1,y1), (x0,y1).
void plot_rect_to_corners(double corners[8], const double box[4]) {
    const double x0 = box[0], x1 = box[1], y0 = box[2], y1 = box[3];
    const double c[8] = {x0, y0, x1, y0, x1, y1, x0, y1};
    std::copy(c, c + 8, corners);
}

// box3 is min x, y, z, max x, y, z. box2 is x0, x1, y0, y1 of the point projected by a view-type-5
// camera at the document's axonometric angles. The camera is rebuilt for every call.
void plot_extents_add_point(Document* doc, double box3[6], double box2[4], double x, double y,
                            double z) {
    if (!finite(x, y, z)) return;
    const double p[3] = {x, y, z};
    for (int k = 0; k < 3; ++k) {
        box3[k] = std::fmin(box3[k], p[k]);
        box3[k + 3] = std::fmax(box3[k + 3], p[k]);
    }
    double a = 0, b = 0;
    doc_axo_angles(*doc, &a, &b);
    ViewTransform vt;
    ogl2_camera_for_view_type(doc, &vt, 5, a, b, nullptr);
    double vx = 0, vy = 0;
    geom_project_point_to_view(&vt, x, y, z, &vx, &vy);
    box2[0] = std::fmin(box2[0], vx);
    box2[1] = std::fmax(box2[1], vx);
    box2[2] = std::fmin(box2[2], vy);
    box2[3] = std::fmax(box2[3], vy);
}

// Acts as a stored setting. A negative value only reads it; any value of 0 or more replaces it. It
// is 0 until first set.
double plot_light_radius(double value) {
    static double radius = 0;
    if (value >= 0) radius = value;
    return radius;
}

// Passing -1 only reads. Any other value stores 1 when nonzero and 0 when zero.
int plot_keep_far_lights(int value) {
    static int keep = 0;
    if (value != -1) keep = value != 0 ? 1 : 0;
    return keep;
}

void plot_extents_add_lights(Document* doc, double box3[6], double box2[4]) {
    const int n = doc_light_count(doc, -1);
    // Example: a radius of 100 gives a reach of 95, so a type 1 light at (60, 80, 0), at distance
    // 100, is left out unless plot_keep_far_lights is set. With a radius of 0, every type 1 light
    // off the origin is far.
    const double reach = 0.95 * plot_light_radius(-1);
    const bool keep = plot_keep_far_lights(-1) != 0;
    for (int i = 1; i <= n; ++i) {
        double x = 0, y = 0, z = 0;
        doc_light_position(*doc, i, &x, &y, &z);
        // A point light far out would shrink the model to a dot in the fit.
        const bool far = std::sqrt(x * x + y * y + z * z) > reach;
        if (doc_light_type(*doc, i) == 1 && !keep && far) continue;
        plot_extents_add_point(doc, box3, box2, x, y, z);
    }
    // A second pass adds the aim points, only for lights of type 2 or 4.
    for (int i = 1; i <= n; ++i) {
        const int type = doc_light_type(*doc, i);
        if (type != 2 && type != 4) continue;
        double x = 0, y = 0, z = 0;
        doc_light_aim_point(*doc, i, &x, &y, &z);
        plot_extents_add_point(doc, box3, box2, x, y, z);
    }
}

namespace {

// What the 3D view adds outside the plot view: the camera box's corners
// and the lights, each when its display switch is on.
void add_view_objects(Document* doc, double box3[6], double box2[4], const double* camera_box) {
    // camera_box holds two opposite corners, x y z each. Nothing is added when it is null.
    if (doc->display.camera && camera_box) {
        plot_extents_add_point(doc, box3, box2, camera_box[0], camera_box[1], camera_box[2]);
        plot_extents_add_point(doc, box3, box2, camera_box[3], camera_box[4], camera_box[5]);
    }
    if (doc->display.light_sources) plot_extents_add_lights(doc, box3, box2);
}

// The 3D view's single camera type, for the auxiliary lines of its plane;
// below 1 (four panes, a reverse view, no view) there is no plane.
int aux_plane_type() {
    int type = 0, four = 0;
    ui2_view_camera_type(&type, &four);
    return type;
}

void reset3(double box3[6]) {
    geom_bbox_reset(&box3[0], &box3[1], &box3[2], &box3[3], &box3[4], &box3[5]);
}

}  // namespace

int plot_drawing_extents_3d(Document* doc, int view_type, double out[6], int mode,
                            const double* camera_box) {
    double box[6];  // min x, y, z, max x, y, z
    reset3(box);
    // plot_extents_add_point always widens a 2D box too; this one only absorbs those projections.
    double box2[4] = {DBL_MAX, -DBL_MAX, DBL_MAX, -DBL_MAX};  // projections, unused here
    auto add = [&](double x, double y, double z) {
        plot_extents_add_point(doc, box, box2, x, y, z);
    };
    const bool plot_view = ui2_is_plot_mode() != 0;
    // Mode 2 skips every model-content step. The auxiliary-line and curve steps below still depend
    // on mode and plot mode.
    if (mode != 2) {
        double model[6];
        plot_model_box(doc, model);
        // An empty model keeps its reset box: minima above maxima.
        if (model[0] <= model[3] && model[1] <= model[4] && model[2] <= model[5]) {
            add(model[0], model[1], model[2]);
            add(model[3], model[4], model[5]);
        }
        if (doc->dimension_switch) {
            // dim_extents takes and returns the box as min/max pairs per axis. Only finite results
            // are copied back, so an infinite or NaN answer cannot corrupt the box.
            double dims[6] = {box[0], box[3], box[1], box[4], box[2], box[5]};
            double unused[4] = {DBL_MAX, -DBL_MAX, DBL_MAX, -DBL_MAX};
            dim_extents(doc, view_type, 50.0, 23.0, dims, unused);
            for (int k = 0; k < 3; ++k) {
                if (std::isfinite(dims[2 * k])) box[k] = std::fmin(box[k], dims[2 * k]);
                if (std::isfinite(dims[2 * k + 1]))
                    box[k + 3] = std::fmax(box[k + 3], dims[2 * k + 1]);
            }
        }
        if (doc->text2d_switch) {
            double sx0 = DBL_MAX, sy0 = DBL_MAX, sx1 = -DBL_MAX, sy1 = -DBL_MAX;
            text2d_extents(doc, box[0], box[1], box[2], box[3], box[4], box[5], sx0, sy0, sx1, sy1,
                           view_type);
        }
        // Receives the minima and maxima triples of box directly.
        if (doc->display.section_symbols) section_extents_in_viewport(doc, 0, 0, box, box + 3);
        if (!plot_view) add_view_objects(doc, box, box2, camera_box);
    }
    if (!plot_view) {
        // A mode of 0 or below uses type 1, which leaves the curve step open without asking the
        // view.
        const int type = mode > 0 ? aux_plane_type() : 1;
        if (mode > 0 && type >= 1) {
            double x0, x1, y0, y1, vx0, vx1, vy0, vy1;
            if (snap_aux_extents(doc, &x0, &x1, &y0, &y1, &vx0, &vx1, &vy0, &vy1)) {
                // geom_plane_axes gives 1-based axis numbers. The auxiliary extents go onto axes h
                // and v, and the normal axis stays 0. Example: with h = 2 and v = 3, lo becomes
                // (0, x0, y0).
                int h = 1, v = 2, n = 3;
                geom_plane_axes(type, &h, &v, &n);
                double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
                lo[h - 1] = x0;
                hi[h - 1] = x1;
                lo[v - 1] = y0;
                hi[v - 1] = y1;
                add(lo[0], lo[1], lo[2]);
                add(hi[0], hi[1], hi[2]);
            }
        }
        // A view without a plane adds no auxiliary lines and, having
        // nothing more to show, no curves either; the record is still
        // written, since the callers read it.
        if (type >= 1 && doc_curves_in_extents(-1)) {
            double c[6];
            doc_curves_extents(*doc, 0, &c[0], &c[3], &c[1], &c[4], &c[2], &c[5]);
            // Only the x bounds are tested to decide whether the curves gave a box.
            if (c[0] <= c[3]) {
                add(c[0], c[1], c[2]);
                add(c[3], c[4], c[5]);
            }
        }
    }
    // The default box applies only when all three axes are still inverted, giving 0..s on each. A
    // single inverted axis is left as it is.
    if (box[0] > box[3] && box[1] > box[4] && box[2] > box[5]) {
        const double s = plot_default_extent_size(*doc);
        for (int k = 0; k < 3; ++k) {
            box[k] = 0;
            box[k + 3] = s;
        }
    }
    // out interleaves min and max per axis. Any span below tol, including an inverted axis, gains
    // kFlatGrowth on top; x from 5 to 5 becomes 5, 5.1.
    for (int k = 0; k < 3; ++k) {
        out[2 * k] = box[k];
        out[2 * k + 1] = box[k + 3] - box[k] < tol ? box[k + 3] + kFlatGrowth : box[k + 3];
    }
    return 0;
}

// a and b are the angles of the view-type-5 camera. out is x0, x1, y0, y1 in that view.
int plot_drawing_extents_2d(Document* doc, double a, double b, double out[4], int mode,
                            const double* camera_box) {
    double box[4] = {DBL_MAX, -DBL_MAX, DBL_MAX, -DBL_MAX};  // x0, x1, y0, y1
    double box3[6];                                          // the 3D points added, unused here
    reset3(box3);
    auto widen2 = [&box](double x, double y) {
        if (!std::isfinite(x) || !std::isfinite(y)) return;
        box[0] = std::fmin(box[0], x);
        box[1] = std::fmax(box[1], x);
        box[2] = std::fmin(box[2], y);
        box[3] = std::fmax(box[3], y);
    };
    ViewTransform vt;
    // Built once, unlike the per-point camera in plot_extents_add_point.
    ogl2_camera_for_view_type(doc, &vt, 5, a, b, nullptr);
    const bool plot_view = ui2_is_plot_mode() != 0;
    if (mode != 2) {
        // Points are visited in world coordinates, then projected.
        visit_model_points(doc, false, [&](double x, double y, double z) {
            double vx = 0, vy = 0;
            geom_project_point_to_view(&vt, x, y, z, &vx, &vy);
            widen2(vx, vy);
        });
        if (doc->dimension_switch) {
            double unused[6] = {DBL_MAX, -DBL_MAX, DBL_MAX, -DBL_MAX, DBL_MAX, -DBL_MAX};
            dim_extents(doc, 5, a, b, unused, box);
        }
        if (doc->text2d_switch) {
            double t[6];
            reset3(t);
            double sx0 = DBL_MAX, sy0 = DBL_MAX, sx1 = -DBL_MAX, sy1 = -DBL_MAX;
            text2d_extents(doc, t[0], t[1], t[2], t[3], t[4], t[5], sx0, sy0, sx1, sy1, 5);
            // The text extents are used only when they came back non-inverted on both axes.
            if (sx0 <= sx1 && sy0 <= sy1) {
                widen2(sx0, sy0);
                widen2(sx1, sy1);
            }
        }
        // The 3D box is passed only because add_view_objects needs one. The projections widen box.
        if (!plot_view) add_view_objects(doc, box3, box, camera_box);
    }
    // A view without a plane (four panes, a reverse view) adds no auxiliary
    // lines; the box is still completed, since the callers fit to it.
    if (!plot_view && mode > 0 && aux_plane_type() >= 1) {
        double x0, x1, y0, y1, vx0, vx1, vy0, vy1;
        // The hints lie in the user plane; the axonometry sees them projected.
        if (snap_aux_extents(doc, &x0, &x1, &y0, &y1, &vx0, &vx1, &vy0, &vy1)) {
            widen2(vx0, vy0);
            widen2(vx1, vy1);
        }
    }
    if (box[0] > box[1] && box[2] > box[3]) {
        // The default box from the origin, as the view sees it.
        const double s = plot_default_extent_size(*doc);
        // uy has y and z both at s. px is the projected x of the user x-axis end, and py is the
        // projected y of uy.
        const Point3 ux{s, 0, 0}, uy{0, s, s};
        Point3 wx{}, wy{};
        input_ucs_to_world(*doc, &wx, &ux, 1);
        input_ucs_to_world(*doc, &wy, &uy, 1);
        double px = 0, py = 0, unused = 0;
        geom_project_point_to_view(&vt, wx.x, wx.y, wx.z, &px, &unused);
        geom_project_point_to_view(&vt, wy.x, wy.y, wy.z, &unused, &py);
        box[0] = box[2] = 0;
        box[1] = px;
        box[3] = py;
        // A negative projection is swapped into order; px = -3 gives x from -3 to 0.
        if (box[0] > box[1]) math_swap_double(&box[0], &box[1]);
        if (box[2] > box[3]) math_swap_double(&box[2], &box[3]);
    }
    if (box[1] - box[0] < tol) box[1] += kFlatGrowth;
    if (box[3] - box[2] < tol) box[3] += kFlatGrowth;
    std::copy(box, box + 4, out);
    return 0;
}

int plot_point_set_plane(int n, const double* coords) {
    // Code 5 is answered for no points, a null array, a failed flat-axis test or any code other
    // than 1 to 3.
    if (n < 1 || !coords) return 5;
    double min[3], max[3];
    geom_points_min_max(n, coords, &min[0], &max[0], &min[1], &max[1], &min[2], &max[2]);
    return plot_extent_plane(min, max);
}

int plot_extent_plane(const double min[3], const double max[3]) {
    int code = 5;
    if (!geom_flat_extent_axis(&code, min[0], max[0], min[1], max[1], min[2], max[2])) return 5;
    return code == 1 || code == 2 || code == 3 ? code : 5;
}

// The stored value starts at 1.0. A value of 0 or below only reads it.
double plot_remember_render_scale(double value) {
    static double stored = 1.0;
    if (value > 0) stored = value;
    return stored;
}

// The count grows with the radius relative to the smaller side c of the view window. Example: c =
// 100 and radius 3 give 20, since 3 < 5. A null view gives 36. When c is 0, every radius reaches
// the final 3600.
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

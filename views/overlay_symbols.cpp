// Symbols the 3D panes draw over the model: auxiliary lines, circles and
// points, curves with their handles, the point markers of the measuring
// commands, the boxes of groups, the camera of the camera block with its
// image pane, the light sources and the border of a perspective's image.
#include "platform/gl_headers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "foundation/degree_math.h"
#include "foundation/grow_array.h"
#include "foundation/number_text.h"
#include "model/curves.h"
#include "model/document.h"
#include "model/groups.h"
#include "model/lights.h"
#include "model/part_boxes.h"
#include "model/pens.h"
#include "model/services_used.h"
#include "ogl2/camera_setup.h"
#include "ogl2/gl_text.h"
#include "ogl2/gl_buffers.h"
#include "ogl2/line_batch.h"
#include "ogl2/pane_frame.h"
#include "ogl2/pen_textures.h"
#include "ogl2/linetype_textures.h"
#include "ogl2/render_passes.h"
#include "ogl2/services_used.h"
#include "views/overlay_common.h"
#include "views/services_used.h"
#include "views/view_overlays.h"
#include "views/view_params.h"
#include "views/view_services.h"

namespace {

// 2^-20, about 9.5e-7: the angle and length tolerance used throughout this file.
constexpr double kTolerance = 1.0 / (1 << 20);
constexpr double kLabelShare = 0.005;  // of the view rectangle's diagonal
// With a parameter step of 0.004, sample 250 lands exactly on 1, so each segment gets 251 points.
constexpr int kCurveSteps = 250;
// Point sprite size handed to ogl2_point_sprites_on for the measuring markers.
constexpr float kMarkerSpriteSize = 13.0f;

// ---- auxiliary geometry -------------------------------------------------------------------

void infinite_line(LineBatch* b, double x, double y, double angle) {
    // Two rays from the same point in opposite directions make up the whole line through it.
    for (const double a : {angle, angle + 180.0}) {
        ogl2_batch_move_to(b, x, y);
        ogl2_batch_line_to_direction(b, a);
    }
}

// The angle folded into [0, 180).
double folded(double angle) {
    // fmod keeps the sign of the angle, so negative results are shifted up. Example: -30 gives
    // 150, and 540 gives 0.
    double a = std::fmod(angle, 180.0);
    if (a < 0) a += 180.0;
    return a;
}

// The offset label of a line parallel to an axis of a standard view, at
// the window's right border (x parallel) or top border (y parallel).
void offset_label(const OverlayCall& c, const GlTextParams* text, double x, double y,
                  double angle) {
    const double a = folded(angle);
    // Angles just below 180 count as along x as well. Example: 179.9999999 folds to itself, which
    // is within tolerance of 180.
    const bool along_x = a <= kTolerance || 180.0 - a <= kTolerance;
    const bool along_y = std::fabs(a - 90.0) <= kTolerance;
    if (!along_x && !along_y) return;
    // A line along x is labelled with its y offset, and a line along y with its x offset.
    const double offset = along_x ? y : x;
    // Lines through the origin lie on an axis and get no label.
    if (std::fabs(offset) <= kTolerance) return;
    double s0, s1, t0, t1;
    if (!overlay_plane_window(c, &s0, &s1, &t0, &t1)) return;
    // Example: a window 400 by 300 has a diagonal of 500, so the label sits 2.5 units inside the
    // right or top border.
    const double gap = kLabelShare * std::hypot(s1 - s0, t1 - t0);
    const Point3 e = along_x ? overlay_plane_to_eye(c, s1 - gap, offset)
                             : overlay_plane_to_eye(c, offset, t1 - gap);
    // Projecting the origin and a unit step along the line gives the line's direction as the
    // screen shows it.
    const Point3 e0 = overlay_plane_to_eye(c, 0, 0);
    const Point3 e1 = along_x ? overlay_plane_to_eye(c, 1, 0) : overlay_plane_to_eye(c, 0, 1);
    // The text runs along the line as the screen shows it.
    const double screen_angle = math_atan2_deg(e1.x - e0.x, e1.y - e0.y);
    // The text angle is brought into about (-90, 90] so the text never reads upside down. Example:
    // 200 becomes 20, and -120 becomes 60.
    double upright = screen_angle;
    if (upright > 90.0 + kTolerance && upright <= 270.0 + kTolerance) upright -= 180.0;
    if (upright < -90.0 + kTolerance) upright += 180.0;
    // The offset uses the document's decimal places, with a space appended.
    const std::string s =
        std::string(format_length(*c.doc, offset, c.doc->unit_decimals, 0, 0)) + " ";
    overlay_text_at(*c.doc, text, e.x, e.y, s.c_str(), kOverlayText10Pt, 27, 7, upright);
}

}  // namespace

void view_overlay_auxiliary_lines(const OverlayCall& c) {
    Document* doc = c.doc;
    // Nothing is drawn while auxiliary lines are hidden or the call lacks a pane frame or camera.
    if (!doc->display.auxiliary_lines || !c.frame || !c.camera) return;
    const AuxHintTables& h = doc->hints;
    const bool standard = view_is_standard_type(c.camera->type) != 0;
    LineBatch b;
    // A nonzero result means no batch was started, so nothing is drawn and no labels are placed.
    if (ogl2_batch_begin_in_pane_plane(&b, c.view, c.frame, c.args) != 0) return;
    ogl2_batch_set_linetype(&b, 1);
    ogl2_batch_set_line_width(&b, 0, 1.0f);
    GlTextParams own{};
    // Labels are made only in standard views; `own` is storage that overlay_text_params may fill
    // and point at.
    const GlTextParams* text = standard ? overlay_text_params(c, &own) : nullptr;
    struct Label {
        double x, y, angle;
    };
    // Labels are gathered while the batch is open and drawn only after ogl2_batch_end.
    std::vector<Label> labels;
    // 1. The lines; the two reset lines through the origin only outside the
    // standard views, where they are not the axes.
    for (int i = standard ? 3 : 1; i <= h.line_count; ++i) {
        double x = 0, y = 0, angle = 0;
        int pen = 0;
        snap_aux_line_get(*doc, i, &x, &y, &angle, &pen);
        ogl2_batch_set_pen(&b, pen, 0);
        infinite_line(&b, x, y, angle);
        if (text) labels.push_back(Label{x, y, angle});
    }
    // 2. The circles.
    for (int i = 1; i <= h.circle_count; ++i) {
        double x = 0, y = 0, r = 0;
        int pen = 0;
        snap_aux_circle_get(*doc, i, &x, &y, &r, &pen);
        ogl2_batch_set_pen(&b, pen, 0);
        ogl2_batch_circle(&b, x, y, r, 0);
    }
    // 3. Centres, auxiliary points (the first is the origin) and transient points.
    ogl2_batch_set_pen(&b, doc_overlay_pen(*doc, 37), 0);
    for (int i = 1; i <= h.circle_count; ++i) {
        double x = 0, y = 0, r = 0;
        int pen = 0;
        snap_aux_circle_get(*doc, i, &x, &y, &r, &pen);
        ogl2_batch_point(&b, x, y, 1.5);
    }
    // Point 1 is the origin and is skipped. points[] is indexed 1-based.
    for (int i = 2; i <= h.point_count; ++i)
        ogl2_batch_point(&b, h.points[i].x, h.points[i].y, 1.5);
    for (int i = 1, n = snap_aux_temp_point_count(); i <= n; ++i) {
        double x = 0, y = 0;
        // Only points whose getter answers 0 are drawn.
        if (snap_aux_temp_point_get(i, &x, &y) == 0) ogl2_batch_point(&b, x, y, 1.5);
    }
    // 5. The marked hints, wider.
    if (const int marked = snap_aux_marked_circle_count(); marked > 0) {
        ogl2_batch_set_line_width(&b, 0,
                                  overlay_width(doc->settings.globale_zeichendicken_hilfslinien));
        for (int i = 1; i <= marked; ++i) {
            // The sign picks the kind: 0 or below is circle number -n, and above 0 is line number
            // n.
            const int n = snap_aux_marked_circle(i);
            double x = 0, y = 0, v = 0;
            int pen = 0;
            if (n <= 0) {
                snap_aux_circle_get(*doc, -n, &x, &y, &v, &pen);
                ogl2_batch_set_pen(&b, pen, 0);
                ogl2_batch_circle(&b, x, y, v, 0);
            } else {
                snap_aux_line_get(*doc, n, &x, &y, &v, &pen);
                ogl2_batch_set_pen(&b, pen, 0);
                infinite_line(&b, x, y, v);
            }
        }
        // Width goes back to 1 so the hint path starts from a known state before it sets its own
        // width.
        ogl2_batch_set_line_width(&b, 0, 1.0f);
    }
    // 6. The hint path.
    if (const int n = snap_aux_hint_path_count(-1); n > 0) {
        ogl2_batch_set_pen(&b, doc_overlay_pen(*doc, 27), 0);
        ogl2_batch_set_line_width(&b, 0,
                                  overlay_width(doc->settings.globale_zeichendicken_hilfslinien));
        for (int i = 1; i <= n; ++i) {
            double x1, y1, x2, y2, circle[3];
            // Elements whose getter does not answer 0 are skipped.
            if (snap_aux_hint_path_element(i, &x1, &y1, &x2, &y2, circle) == 0)
                ogl2_batch_line(&b, x1, y1, x2, y2);
        }
    }
    ogl2_batch_end(&b);
    for (const Label& l : labels) offset_label(c, text, l.x, l.y, l.angle);
}

// ---- curves -----------------------------------------------------------------------------------

void view_overlay_curves(const OverlayCall& c) {
    Document* doc = c.doc;
    // -1 asks only for the count.
    const int curves = doc_curve_count(doc, -1);
    if (!doc->curves_shown || curves < 1) return;
    const int setting = doc->settings.globale_zeichendicken_curve;
    const int current = doc_curve_current(*doc);
    const int pen37 = doc_overlay_pen(*doc, 37), pen38 = doc_overlay_pen(*doc, 38);
    LineBatch b;
    if (ogl2_batch_begin(&b, c.view, c.args) != 0) return;
    ogl2_batch_set_linetype(&b, 1);
    for (int k = 1; k <= curves; ++k) {
        const int points = doc_curve_point_count(*doc, k);
        if (points < 1) continue;
        float width = overlay_width(setting);
        // The current curve is drawn at double width, but only while the width setting is above 0.
        if (k == current && setting > 0) width *= 2;
        ogl2_batch_set_line_width(&b, 0, width);
        ogl2_batch_set_pen(&b, pen37, 0);
        // Segment s runs from point s to point s + 1, so n points give n - 1 segments of 251
        // samples each.
        for (int s = 1; s < points; ++s) {
            for (int i = 0; i <= kCurveSteps; ++i) {
                double x, y, z;
                doc_curve_evaluate(*doc, k, s, i * 0.004, &x, &y, &z);
                if (i == 0)
                    ogl2_batch_move_to_3d(&b, x, y, z);
                else
                    ogl2_batch_line_to_3d(&b, x, y, z);
            }
        }
        // The lowest flag bit removes one handle. Example: 5 points with the bit set give 4
        // handles.
        const int controls = points - (doc_curve_flags(*doc, k) & 1);
        for (int i = 1; i <= controls; ++i) {
            CurveVector p{}, in{}, out{};
            doc_curve_start_point(*doc, k, i, &p);
            doc_curve_end_tangent(*doc, k, i, &in);
            doc_curve_start_tangent(*doc, k, i, &out);
            const double* v = p.v;
            // CurveVector components are read from indices 1 to 3. a lies the incoming tangent
            // behind the point, and e the outgoing tangent ahead of it.
            const double a[3] = {v[1] - in.v[1], v[2] - in.v[2], v[3] - in.v[3]};
            const double e[3] = {v[1] + out.v[1], v[2] + out.v[2], v[3] + out.v[3]};
            ogl2_batch_set_pen(&b, pen38, 0);
            ogl2_batch_move_to_3d(&b, a[0], a[1], a[2]);
            ogl2_batch_line_to_3d(&b, v[1], v[2], v[3]);
            ogl2_batch_line_to_3d(&b, e[0], e[1], e[2]);
            ogl2_batch_set_pen(&b, pen37, 0);
            // The control point and both handle ends each get a dot in pen 37, over the pen 38
            // handle line.
            for (const double* q : {v + 1, a, e}) {
                ogl2_batch_move_to_3d(&b, q[0], q[1], q[2]);
                ogl2_batch_point(&b, q[0], q[1], 1.0);
            }
        }
    }
    ogl2_batch_set_line_width(&b, 0, 1.0f);
    ogl2_batch_end(&b);
}

// ---- point markers ------------------------------------------------------------------------------

namespace {

GpuVertexBuffer g_marker_buffer{};
bool g_marker_buffer_current = false;

}  // namespace

const GpuVertexBuffer* view_point_cache_build(Document* doc) {
    const PointIntTable* markers = pick_markers();
    const int n = markers ? markers->count : 0;
    // Without markers the cache is left as it is and nothing is drawn.
    if (n < 1) return nullptr;
    // Once built, the buffer is reused until view_point_cache_free clears the flag.
    if (g_marker_buffer_current) return &g_marker_buffer;
    // Releases the buffer of any earlier build before the new vertex data replaces it.
    ogl2_buffer_free(&g_marker_buffer.buffer);
    auto* v = static_cast<PointVertex*>(std::malloc(sizeof(PointVertex) * static_cast<size_t>(n)));
    if (!v) return nullptr;
    for (int i = 1; i <= n; ++i) {
        // points holds three doubles per marker from index 3 * i, with i 1-based. ints[i] nonzero
        // selects pen 37, otherwise pen 27.
        const Point3 user{markers->points[3 * i], markers->points[3 * i + 1],
                          markers->points[3 * i + 2]};
        Point3 world{};
        // Markers are stored in the user coordinate system and converted to world coordinates for
        // the vertex buffer.
        input_ucs_to_world(*doc, &world, &user, 1);
        const int pen = doc_overlay_pen(*doc, markers->ints[i] ? 37 : 27);
        v[i - 1] = PointVertex{static_cast<float>(world.x), static_cast<float>(world.y),
                               static_cast<float>(world.z), static_cast<float>(pen)};
    }
    g_marker_buffer.matrix = Matrix4{};
    g_marker_buffer.apply_matrix = 0;
    g_marker_buffer.count1 = n;
    g_marker_buffer.count2 = g_marker_buffer.count3 = 0;
    g_marker_buffer.buffer.data = v;
    // The size is in bytes: n vertices of sizeof(PointVertex) each.
    g_marker_buffer.buffer.size = static_cast<int>(sizeof(PointVertex)) * n;
    // Without GL buffers the points are drawn from client memory.
    ogl2_buffer_upload(&g_marker_buffer.buffer, GL_STATIC_DRAW, kBufferFreeData);
    g_marker_buffer.valid = 1;
    g_marker_buffer_current = true;
    return &g_marker_buffer;
}

int view_point_cache_current() {
    return g_marker_buffer_current ? 1 : 0;
}

void view_point_cache_free() {
    ogl2_buffer_free(&g_marker_buffer.buffer);
    g_marker_buffer = GpuVertexBuffer{};
    g_marker_buffer_current = false;
}

void view_overlay_temp_points(const OverlayCall& c) {
    const GpuVertexBuffer* buffer = view_point_cache_build(c.doc);
    if (!buffer) return;
    // The camera matrices are loaded first because the vertices are in world coordinates.
    ogl2_camera_load_gl(c.view);
    ogl2_pen_texture_on();
    ogl2_point_sprites_on(kMarkerSpriteSize);
    ogl2_draw_point_buffer(buffer, kPointFree);
    ogl2_point_sprites_off();
    ogl2_linetype_texture_off();
}

// ---- group boxes
// ----------------------------------------------------------------------------------

void view_overlay_group_boxes(const OverlayCall& c) {
    Document* doc = c.doc;
    if (!doc->shown_numbers.group_box) return;
    const int groups = doc_group_count(doc, -1);
    LineBatch b;
    bool started = false;
    for (int g = 1; g <= groups; ++g) {
        // A box needs four reference points: one corner and the ends of its three edges. Groups
        // with three or fewer are skipped.
        if (doc_group_ref_point_count(doc, g, -1) <= 3) continue;
        Point3 p[4];
        for (int k = 0; k < 4; ++k) {
            Point3 user{};
            doc_group_ref_point_ucs(doc, g, k + 1, &user.x, &user.y, &user.z);
            input_ucs_to_world(*doc, &p[k], &user, 1);
        }
        Point3 corner[8];
        // Each set bit k of m adds edge k + 1. Example: m = 5 (bits 0 and 2) gives p0 + (p1 - p0)
        // + (p3 - p0).
        for (int m = 0; m < 8; ++m) {
            Point3 q = p[0];
            for (int k = 0; k < 3; ++k) {
                if (!(m & (1 << k))) continue;
                q.x += p[k + 1].x - p[0].x;
                q.y += p[k + 1].y - p[0].y;
                q.z += p[k + 1].z - p[0].z;
            }
            corner[m] = overlay_project(c.view, q);
        }
        // The batch starts only when the first box qualifies, so it is never opened when there are
        // no boxes.
        if (!started) {
            if (ogl2_batch_begin_untransformed(&b, c.view, c.args) != 0) return;
            started = true;
            ogl2_batch_set_linetype(&b, 1);
            ogl2_batch_set_line_width(&b, 0, 1.0f);
            ogl2_batch_set_pen(&b, doc_overlay_pen(*doc, 38), 0);
        }
        // The twelve edges: corners that differ in one bit.
        for (int m = 0; m < 8; ++m)
            for (int k = 0; k < 3; ++k)
                if (!(m & (1 << k)))
                    ogl2_batch_line(&b, corner[m].x, corner[m].y, corner[m | (1 << k)].x,
                                    corner[m | (1 << k)].y);
    }
    // End only a batch that was actually begun.
    if (started) ogl2_batch_end(&b);
}

// ---- camera
// ---------------------------------------------------------------------------------------

namespace {

Point3 to_point(const double* v) {
    return Point3{v[0], v[1], v[2]};
}

// A circle and a cross of `pixels` pixels at a projected point.
void mark(LineBatch* b, const OverlayCall& c, const Point3& e, double pixels) {
    ogl2_batch_circle_cross(b, e.x, e.y, pixels, c.rect);
}

}  // namespace

void view_overlay_camera(const OverlayCall& c) {
    Document* doc = c.doc;
    ViewParams& block = doc->camera;
    // Not shown when the pane itself is a perspective camera.
    if (!doc->display.camera || !c.camera || c.camera->type == kCameraPerspective) return;
    // Shown in the world's frame only: a user system would move it away
    // from the camera it stands for.
    if (input_ucs_enabled(doc, -1)) return;
    // -1 only reads the flag; a nonzero flag hides the camera.
    if (view_camera_block_flag(&block, -1)) return;
    LineBatch b;
    if (ogl2_batch_begin_untransformed(&b, c.view, c.args) != 0) return;
    ogl2_batch_set_linetype(&b, 1);
    ogl2_batch_set_line_width(&b, 0, 1.0f);
    const Point3 eye = overlay_project(c.view, to_point(block.eye));
    const Point3 target = overlay_project(c.view, to_point(block.target));
    Point3 corner[4];
    for (int k = 0; k < 4; ++k) corner[k] = overlay_project(c.view, to_point(block.corners[k]));
    // 1. From the eye to the corners.
    ogl2_batch_set_pen(&b, doc_overlay_pen(*doc, 38), 0);
    for (const Point3& q : corner) ogl2_batch_line(&b, eye.x, eye.y, q.x, q.y);
    // 2. The image pane.
    ogl2_batch_set_pen(&b, doc_overlay_pen(*doc, 39), 0);
    ogl2_batch_set_line_width(&b, 0,
                              overlay_width(doc->settings.globale_zeichendicken_kamera_line_width));
    // Starting at corner 3 and running through corners 0 to 3 closes the outline of the image
    // pane.
    ogl2_batch_move_to(&b, corner[3].x, corner[3].y);
    for (const Point3& q : corner) ogl2_batch_line_to(&b, q.x, q.y);
    ogl2_batch_set_line_width(&b, 0, 1.0f);
    // 3. The viewing ray.
    ogl2_batch_set_pen(&b, doc_overlay_pen(*doc, 25), 0);
    // The ray uses line type 3, and type 1 is restored for the rest.
    ogl2_batch_set_linetype(&b, 3);
    ogl2_batch_line(&b, eye.x, eye.y, target.x, target.y);
    ogl2_batch_set_linetype(&b, 1);
    // 4. The lens.
    double right[3], up[3], dir[3];
    view_frame_from_direction(right, up, dir, &block);
    // The lens centre lies `distance` back from the eye along dir.
    const Point3 focus{block.eye[0] - block.distance * dir[0],
                       block.eye[1] - block.distance * dir[1],
                       block.eye[2] - block.distance * dir[2]};
    // Maps an offset (u, v) in the lens plane, along right and up, to its projected point.
    const auto at = [&](double u, double v) {
        return overlay_project(
            c.view, Point3{focus.x + u * right[0] + v * up[0], focus.y + u * right[1] + v * up[1],
                           focus.z + u * right[2] + v * up[2]});
    };
    if (block.muster == 1) {
        // Example: an image 40 by 30 gives small 30, circle radii of 4.5 and 9, and a cross
        // reaching 11.7 either way.
        const double small = std::min(std::fabs(block.image_width), std::fabs(block.image_height));
        for (const double r : {0.15 * small, 0.3 * small}) {
            // 37 points at 10-degree steps; point 36 repeats point 0 and closes the circle.
            for (int i = 0; i <= 36; ++i) {
                const Point3 q = at(r * math_cos_deg(10.0 * i), r * math_sin_deg(10.0 * i));
                if (i == 0)
                    ogl2_batch_move_to(&b, q.x, q.y);
                else
                    ogl2_batch_line_to(&b, q.x, q.y);
            }
        }
        const double reach = 1.3 * 0.3 * small;
        const Point3 l = at(-reach, 0), r = at(reach, 0), d = at(0, -reach), u = at(0, reach);
        ogl2_batch_line(&b, l.x, l.y, r.x, r.y);
        ogl2_batch_line(&b, d.x, d.y, u.x, u.y);
    } else if (block.muster == 2) {
        // f runs from 1/6 to 5/6, giving five lines in each direction that join opposite edges of
        // the image pane.
        for (int i = 1; i <= 5; ++i) {
            const double f = i / 6.0;
            const Point3 a0 = corner[0], a1 = corner[1], a2 = corner[2], a3 = corner[3];
            ogl2_batch_line(&b, a0.x + f * (a1.x - a0.x), a0.y + f * (a1.y - a0.y),
                            a3.x + f * (a2.x - a3.x), a3.y + f * (a2.y - a3.y));
            ogl2_batch_line(&b, a0.x + f * (a3.x - a0.x), a0.y + f * (a3.y - a0.y),
                            a1.x + f * (a2.x - a1.x), a1.y + f * (a2.y - a1.y));
        }
    }
    // 5. Target and eye.
    ogl2_batch_set_pen(&b, doc_overlay_pen(*doc, 23), 0);
    // Each mark is a circle and cross 6 pixels in size.
    mark(&b, c, target, 6);
    ogl2_batch_set_pen(&b, doc_overlay_pen(*doc, 35), 0);
    mark(&b, c, eye, 6);
    ogl2_batch_end(&b);
}

namespace {
int g_frame_corners = 0;
}  // namespace

int view_frame_corners_flag(int value) {
    // A negative value only reads the flag.
    if (value >= 0) g_frame_corners = value;
    return g_frame_corners;
}

void view_overlay_view_frame_corners(const OverlayCall& c) {
    Document* doc = c.doc;
    // Needs the view rectangle for the pixel conversion, and is skipped while a user coordinate
    // system is on.
    if (!g_frame_corners || !c.rect || input_ucs_enabled(doc, -1)) return;
    LineBatch b;
    if (ogl2_batch_begin_untransformed(&b, c.view, c.args) != 0) return;
    ogl2_batch_set_linetype(&b, 1);
    ogl2_batch_set_line_width(&b, 0, 1.0f);
    ogl2_batch_set_pen(&b, doc_overlay_pen(*doc, 23), 0);
    // A radius of 2 pixels converted to model units, drawn with 16 segments.
    const double r = view_pixels_to_model(c.view, c.rect, 2.0);
    for (const auto& corner : doc->camera.corners) {
        const Point3 e = overlay_project(c.view, to_point(corner));
        ogl2_batch_circle(&b, e.x, e.y, r, 16);
    }
    ogl2_batch_end(&b);
}

// ---- lights
// -----------------------------------------------------------------------------------------

namespace {

// The cone of a spot: its axis, an end circle and two rays at half the cone
// angle; a circle of 15 pixels when it points along the viewing axis of a
// standard view.
void spot_cone(LineBatch* b, const OverlayCall& c, int light, double size, const Point3& at,
               double along_limit, bool arc) {
    const Document& doc = *c.doc;
    const double cone = doc_light_cone_angle(doc, light);
    // A cone angle within tolerance of 0 draws nothing.
    if (std::fabs(cone) <= kTolerance) return;
    Point3 d{};
    doc_light_direction(doc, light, &d.x, &d.y, &d.z);
    Point3 p{};
    doc_light_position(doc, light, &p.x, &p.y, &p.z);
    // The axis end is the light's position plus its direction scaled by size, projected into the
    // pane.
    const Point3 end =
        overlay_project(c.view, Point3{p.x + d.x * size, p.y + d.y * size, p.z + d.z * size});
    const double dx = end.x - at.x, dy = end.y - at.y;
    // In a standard view, an axis end within along_limit of the light on both screen axes means
    // the spot points along the viewing axis.
    if (c.camera && view_is_standard_type(c.camera->type) && std::fabs(dx) <= along_limit &&
        std::fabs(dy) <= along_limit) {
        // The arc call draws nothing here, so the 15-pixel circle is not drawn twice.
        if (!arc) ogl2_batch_circle(b, at.x, at.y, view_pixels_to_model(c.view, c.rect, 15.0), 0);
        return;
    }
    ogl2_batch_set_linetype(b, 3);
    ogl2_batch_line(b, at.x, at.y, end.x, end.y);
    ogl2_batch_set_linetype(b, 1);
    ogl2_batch_circle(b, end.x, end.y, view_pixels_to_model(c.view, c.rect, 4.0), 0);
    const double length = std::hypot(dx, dy);
    const double phi = math_atan2_deg(dx, dy);
    // Both rays are as long as the projected axis. Example: phi 30 and cone 40 give rays at 10 and
    // 50 degrees.
    for (const double s : {-0.5, 0.5}) {
        const double a = phi + s * cone;
        ogl2_batch_line(b, at.x, at.y, at.x + length * math_cos_deg(a),
                        at.y + length * math_sin_deg(a));
    }
    // The arc spans the cone between the two rays, drawn with 36 segments.
    if (arc) ogl2_batch_arc(b, at.x, at.y, length, phi - cone / 2, cone, 36);
}

}  // namespace

void view_overlay_light_sources(const OverlayCall& c) {
    Document* doc = c.doc;
    const int lights = doc_light_count(doc, -1);
    if (!doc->display.light_sources || lights < 1 || !c.rect) return;
    LineBatch b;
    if (ogl2_batch_begin_untransformed(&b, c.view, c.args) != 0) return;
    ogl2_batch_set_linetype(&b, 1);
    // Lights that are off first, then those that are on over them.
    for (const int on : {0, 1}) {
        // Unselected lights are drawn in the first pass in pen 26; selected ones follow in pen 37,
        // on top.
        ogl2_batch_set_pen(&b, doc_overlay_pen(*doc, on ? 37 : 26), 0);
        for (int i = 1; i <= lights; ++i) {
            if ((doc_light_is_selected(*doc, i) != 0) != (on != 0)) continue;
            Point3 p{};
            doc_light_position(*doc, i, &p.x, &p.y, &p.z);
            const Point3 e = overlay_project(c.view, p);
            // The aim length sets both the cone size and the circle radius for types 3 and 4.
            const double size = doc_light_aim_length(*doc, i);
            // Width is reset for each light because types 3 to 5 switch to 2.
            ogl2_batch_set_line_width(&b, 0, 1.0f);
            switch (doc_light_type(*doc, i)) {
                case 1:
                    ogl2_batch_circle_diagonal_cross(&b, e.x, e.y, 7, c.rect);
                    break;
                case 2:
                    ogl2_batch_circle_diagonal_cross(&b, e.x, e.y, 7, c.rect);
                    spot_cone(&b, c, i, size, e, kTolerance, false);
                    break;
                case 3:
                case 4: {
                    ogl2_batch_set_line_width(&b, 0, 2.0f);
                    ogl2_batch_circle_diagonal_cross(&b, e.x, e.y, 7, c.rect);
                    ogl2_batch_circle_diagonal_cross(&b, e.x, e.y, 10, c.rect);
                    ogl2_batch_circle(&b, e.x, e.y, size, 36);
                    if (doc_light_type(*doc, i) == 4) {
                        // Type 4 draws two cones. The first uses 1.05 times the size and the tight
                        // limit; the second uses the plain size, a 0.2 limit and an arc.
                        spot_cone(&b, c, i, 1.05 * size, e, kTolerance, false);
                        spot_cone(&b, c, i, size, e, 0.2, true);
                    }
                    break;
                }
                case 5:
                    ogl2_batch_set_line_width(&b, 0, 2.0f);
                    ogl2_batch_circle_diagonal_cross(&b, e.x, e.y, 13, c.rect);
                    break;
                default:
                    break;
            }
        }
    }
    ogl2_batch_end(&b);
}

// ---- image pane border --------------------------------------------------------------------------

void view_overlay_image_pane_border(const OverlayCall& c) {
    Document* doc = c.doc;
    if (!doc->settings.Zeige_bildplattenrand || !c.camera || c.camera->type != kCameraPerspective)
        return;
    // view_angle * pi / 360 is half the view angle in radians. Example: 90 degrees gives a
    // half-width of tan(45°) = 1.
    const double half_w = std::tan(c.camera->view_angle * M_PI / 360.0);
    const double aspect = c.camera->aspect;
    // Written with ! so that a NaN aspect also returns; an angle that makes tan non-finite returns
    // as well.
    if (!(aspect > kTolerance) || !std::isfinite(half_w)) return;
    // Example: half_w 1 with aspect 1.5 gives half_h of about 0.667.
    const double half_h = half_w / aspect;
    LineBatch b;
    if (ogl2_batch_begin_untransformed(&b, c.view, c.args) != 0) return;
    ogl2_batch_set_linetype(&b, 1);
    ogl2_batch_set_line_width(&b, 0, 1.0f);
    ogl2_batch_set_pen(&b, doc_overlay_pen(*doc, 22), 0);
    const double cx = 0, cy = 0;
    // The rectangle is centred on the origin, and the last line returns to the first corner to
    // close it.
    ogl2_batch_move_to(&b, cx - half_w, cy - half_h);
    ogl2_batch_line_to(&b, cx + half_w, cy - half_h);
    ogl2_batch_line_to(&b, cx + half_w, cy + half_h);
    ogl2_batch_line_to(&b, cx - half_w, cy + half_h);
    ogl2_batch_line_to(&b, cx - half_w, cy - half_h);
    ogl2_batch_end(&b);
}

// Mouse navigation of the 3D view's panes: the drag dispatch, the loops of
// the modes on the shell's input contexts, and their maths.
#include "views/view_navigation.h"

#include <QObject>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/command_exec.h"
#include "app/services_used.h"
#include "app/input_context.h"
#include "foundation/degree_math.h"
#include "model/drawing_units.h"
#include "foundation/number_text.h"
#include "foundation/ui_texts.h"
#include "foundation/view_clip.h"
#include "model/document.h"
#include "model/geometry_tables.h"
#include "model/part_boxes.h"
#include "model/part_table.h"
#include "ogl2/view_transform.h"
#include "views/services_used.h"
#include "views/view_commands.h"
#include "views/view_menu_commands.h"
#include "views/view_messages.h"
#include "views/view_services.h"
#include "platform/window_handle.h"

namespace {

// These are the input kinds handed to ui2_view_input_allowed. The direction kind guards modes that
// change a perspective's eye and target or the axonometry angles. The window kind guards modes
// that only move the window's extents: plain pan, wheel zoom of a non-perspective pane, and edge
// pan.
constexpr int kKindDirection = 4;  // input kinds asked of the running contexts
constexpr int kKindWindow = 8;
constexpr int kContextKind = 4;  // the navigation loops' own context
// Both are masks over the low 32 bits of an event's kind. next() tests the end bits before the
// move bits, so an event that carries bits of both counts as an end.
constexpr int64_t kDragMoves = 0x2000 | 0x4000 | 0x8000;
constexpr int64_t kDragEnds = 0x10000 | 0x20000 | 0x40000;
// This caps dt in the turn and fly steps, so a stall of two seconds moves the camera only as 0.1 s
// would. For example, a turn offset of 0.5 gives at most 0.5 × 720 × 0.1 = 36 degrees in one step.
constexpr double kMaxStepSeconds = 0.1;
constexpr int kSelectAxoAnglesCommand = 40464;
constexpr int kHeightTextId = 25402;
constexpr int kRotatePromptId = 24929;

// Only the low byte of the gate's answer decides; higher bits are ignored.
bool gate_allows_view_commands() {
    return (ui2_command_gate(4, 0, nullptr) & 0xFF) != 0;
}

// Rotates (x, y) by a degrees.
void rotate_xy(double* x, double* y, double a) {
    const double c = math_cos_deg(a), s = math_sin_deg(a);
    const double rx = c * *x - s * *y;
    const double ry = s * *x + c * *y;
    *x = rx;
    *y = ry;
}

// Elapsed milliseconds of a loop's clock since the previous turn; 0 when the
// clock did not advance (or went back).
struct LoopClock {
    unsigned previous = ui2_tick_count();
    unsigned tick() {
        const unsigned now = ui2_tick_count();
        const auto elapsed = static_cast<int>(now - previous);
        previous = now;
        return elapsed > 0 ? static_cast<unsigned>(elapsed) : 0u;
    }
};

// These are the only outcomes next() reports. Every event it does not classify becomes Nothing,
// which the animated loops still use as a time step.
enum class Step { Nothing, Move, End, Cancel };

// The common frame of the loops: a context of kind 4 bound to the pane with
// the dragging button, waited on until the drag ends or is cancelled. The
// loops bind without the pan and turn rights, so that the pointer leaving
// the pane does not start an edge pan under them.
class NavigationLoop {
public:
    // The context is pushed before the pane is bound. From then on the destructor pops it unless
    // finish already did, so any way out of the loop's scope pops it exactly once.
    NavigationLoop(WindowHandle window, int pane, int drag_kind, bool animated)
        : window_(window), pane_(pane) {
        ui2_push_input_context(kContextKind, &context_);
        ui2_bind_input_view(window, pane, drag_kind, 0, -1, -1);
        // Animated modes keep turning while no event comes.
        if (animated) ui2_input_nesting_add(1);
    }
    ~NavigationLoop() {
        if (!done_) ui2_pop_input_context();
    }
    // The shell holds the address of context_, and done_ guards a single pop, so a copy would
    // break both.
    NavigationLoop(const NavigationLoop&) = delete;
    NavigationLoop& operator=(const NavigationLoop&) = delete;

    // The event is reset before each wait, so no field of an earlier event is read back. A cancel
    // is tested before the accept and the drag bits.
    Step next() {
        event_ = InputEvent{};
        ui2_wait_input_event(&event_);
        const int64_t kind = event_.kind & 0xFFFFFFFF;
        if (kind == kInputEventCancel) return Step::Cancel;
        if (kind == kInputEventAccept) {
            // An accept (the filter's middle release, Enter) does not end a drag.
            ui2_input_context_value(&context_, 0);
            return Step::Nothing;
        }
        if (kind & kDragEnds) return Step::End;
        if (kind & kDragMoves) return Step::Move;
        return Step::Nothing;
    }
    const InputEvent& event() const { return event_; }

    // The window is redrawn after a change; `paint` paints it at once.
    void redraw(bool paint) {
        view_msg_redraw(window_, pane_, 1);
        if (paint) view_update_window(window_);
    }
    // The turn mode uses this to bind the same pane again with drag kind 2 after a release beside
    // the pane.
    void rebind(int drag_kind) { ui2_bind_input_view(window_, pane_, drag_kind, 0, -1, -1); }

    // Pops the context; a drag that ended (not cancelled) enters the history.
    void finish(bool cancelled) {
        // done_ is set before the pop, so the destructor does not pop a second time. A cancelled
        // loop records no history and leaves the window alone.
        done_ = true;
        ui2_pop_input_context();
        if (!cancelled) view_msg_push_history(window_);
    }

private:
    InputContext context_;
    InputEvent event_;
    WindowHandle window_;
    int pane_;
    bool done_ = false;
};

// Runs a loop until a cancel, or until `on_step` (called with the loop and
// every step that is no cancel) answers false. 1.
template <typename OnStep>
int run_loop(WindowHandle window, int pane, int button, bool animated, OnStep on_step) {
    // Both exits answer 1, so the answer says that a loop ran, not whether it ended by a cancel or
    // by on_step.
    NavigationLoop loop(window, pane, button, animated);
    for (;;) {
        const Step s = loop.next();
        if (s == Step::Cancel) {
            loop.finish(true);
            return 1;
        }
        if (!on_step(loop, s)) break;
    }
    loop.finish(false);
    return 1;
}

// The loop of a mode that reacts to drag moves only: `on_move` gets the
// pointer's move since the last position (dx, dy); the drag end ends it.
template <typename OnMove>
int run_drag_loop(WindowHandle window, int pane, int button, double x, double y, bool paint,
                  OnMove on_move) {
    // The last position starts at the press point, so the first move's delta is measured from the
    // press. Deltas are in pane units: pressing at x 0.5 and moving to 0.6 gives dx 0.1, and a
    // following event at 0.65 gives 0.05.
    double last_x = x, last_y = y;
    // This loop is not animated, so only events drive it; Nothing steps are ignored without a
    // redraw.
    return run_loop(window, pane, button, false, [&](NavigationLoop& loop, Step s) {
        if (s == Step::End) return false;
        if (s != Step::Move) return true;
        const double dx = loop.event().x - last_x, dy = loop.event().y - last_y;
        last_x = loop.event().x;
        last_y = loop.event().y;
        on_move(dx, dy);
        loop.redraw(paint);
        return true;
    });
}

// The mouse grab of a view window, taken again by the turn mode.
void grab_mouse(WindowHandle window) {
    // A dead window is left alone. Otherwise both the Qt window's grab and the shell's capture are
    // set, and release_mouse undoes both.
    if (!platform_window_alive(window)) return;
    if (QWindow* w = platform_window_qwindow(window)) w->setMouseGrabEnabled(true);
    ui2_set_mouse_capture_window(window);
}

void release_mouse(WindowHandle window) {
    // Only a capture held by this window is released, so a capture that another window took stays.
    if (ui2_mouse_capture_window() != window) return;
    if (QWindow* w = platform_window_qwindow(window)) w->setMouseGrabEnabled(false);
    ui2_set_mouse_capture_window(nullptr);
}

// "Height: …" beside the cursor: the eye's height in the drawing unit, with
// no decimals in millimetres and (unit kind - 2) from centimetres on.
void show_eye_height(Document* doc, double z) {
    const int kind = unit_kind(*doc);
    // Unit kind 3 gives 1 decimal, kind 4 gives 2 and kind 5 gives 3; every kind below 3 gives
    // none.
    const int decimals = kind >= 3 ? kind - 2 : 0;
    std::string text = string_load_resource(kHeightTextId, nullptr, 0);
    const std::string value = format_length(*doc, z, decimals, 0, 1);
    // The text is a format of the string table; only its %s is filled.
    if (const auto at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, value);
    else
        text += value;
    // The size passed counts the terminating null of the text.
    ui2_cursor_feedback_text(1, text.data(), text.size() + 1);
}

}  // namespace

// =============================================================================
// Pure steps
// =============================================================================

int view_box_outside_planes(int n, const double* planes, const double* box) {
    // Each plane takes seven values: six weights for the box's min and max coordinates and a
    // constant. The sum is the plane's best value over the box. When even that value is negative,
    // the whole box is behind the plane, and one such plane is enough. With n ≤ 0 the answer is 0.
    for (int i = 0; i < n; ++i) {
        const double* c = planes + 7 * i;
        const double best = c[0] * box[0] + c[1] * box[1] + c[2] * box[2] + c[3] * box[3] +
                            c[4] * box[4] + c[5] * box[5] + c[6];
        if (best < 0.0) return 1;
    }
    return 0;
}

void view_orbit_pivot(Document* doc, ViewTransform* vt, OrbitPivot* pivot) {
    const double s = doc->settings.achsmarken_abstand;
    // This default stays whenever the model has no points, the window is degenerate, or no visible
    // point has any weight.
    pivot->x = pivot->y = pivot->z = s / 2;
    const int point_count = doc_point_count(doc, -1);
    const double* coords = doc_point_coordinates(*doc);
    const double wx = vt->x1 - vt->x0, wy = vt->y1 - vt->y0;
    if (point_count > 0 && coords && wx != 0.0 && wy != 0.0) {
        // The side planes of the view volume, in model space, for the box test.
        ogl2_camera_combined_matrix(vt);
        double planes[24];
        geom_unit_box_clip_planes(planes);
        matrix_transform_points4_inplace(6, planes, vt->combined.m);
        double sides[28];
        // Only four of the six transformed planes are put into box-test form, and those four are
        // what a part's box is checked against.
        geom_frustum_planes_prepare(4, sides, planes);

        // These map a projected coordinate to −1..1 across the window: u = 2(q.x − x0)/wx − 1. For
        // example, with x0 0 and x1 10, q.x 5 gives 0 and q.x 10 gives 1.
        const double ax = 2.0 / wx, bx = -2.0 * vt->x0 / wx - 1.0;
        const double ay = 2.0 / wy, by = -2.0 * vt->y0 / wy - 1.0;
        double sum = 0, mx = 0, my = 0, mz = 0;
        const int parts = doc_part_count(*doc);
        for (int part = 1; part <= parts; ++part) {
            double box[6];
            // Parts are numbered from 1. The bounding box fills min x, y, z into box[0..2] and max
            // into box[3..5], the order the plane test expects. A nonzero answer skips the part.
            if (doc_part_bounding_box(doc, part, &box[0], &box[3], &box[1], &box[4], &box[2],
                                      &box[5]) != 0)
                continue;
            if (view_box_outside_planes(4, sides, box)) continue;
            // The part's point range is clipped to 1..point_count. Point k is read at offsets
            // 3k+1..3k+3 of coords.
            const int first = std::max(doc_part_first_point(*doc, part), 1);
            const int last = std::min(doc_part_last_point(*doc, part), point_count);
            for (int k = first; k <= last; ++k) {
                const double* c = coords + 3 * k + 1;
                const Point3 p{c[0], c[1], c[2]};
                Point3 q;
                ogl2_camera_project_point(vt, &q, &p);
                const double u = ax * q.x + bx, v = ay * q.y + by;
                // Points on the window's border or beyond it (and NaN) weigh nothing.
                if (!(u > -1.0 && u < 1.0 && v > -1.0 && v < 1.0)) continue;
                // Points are weighted by a Gaussian of the distance from the window's centre. A
                // point at the centre weighs 1, one halfway to a side about 0.61, and one near a
                // corner about 0.02.
                const double w = std::exp(-2.0 * (u * u + v * v));
                sum += w;
                mx += w * p.x;
                my += w * p.y;
                mz += w * p.z;
            }
        }
        // When the total weight does not pass geom_tolerance, the default pivot is kept rather
        // than dividing by almost nothing.
        if (sum > geom_tolerance) {
            pivot->x = mx / sum;
            pivot->y = my / sum;
            pivot->z = mz / sum;
        }
    }
    const Point3 p{pivot->x, pivot->y, pivot->z};
    Point3 q;
    ogl2_camera_project_point(vt, &q, &p);
    // The pivot's position is stored as a fraction of the window, 0.5 on a degenerate axis.
    // view_orbit_step keeps the pivot at this fraction.
    pivot->sx = wx != 0.0 ? (q.x - vt->x0) / wx : 0.5;
    pivot->sy = wy != 0.0 ? (q.y - vt->y0) / wy : 0.5;
}

void view_project_pivot(Document* doc, double pitch, double yaw, const OrbitPivot* pivot, double* x,
                        double* y) {
    // A fresh default transform with only the axonometry set is used, so the answer depends on the
    // angles and not on the pane's window. That makes the x, y it returns comparable with the
    // camera window's coordinates.
    ViewTransform vt = ogl2_view_transform_default();
    ogl2_camera_set_axonometry(doc, &vt, pitch, yaw);
    const Point3 p{pivot->x, pivot->y, pivot->z};
    Point3 q;
    ogl2_camera_project_point(&vt, &q, &p);
    *x = q.x;
    *y = q.y;
}

void view_orbit_step(Document* doc, ViewCamera* camera, double dx, double dy,
                     const OrbitPivot* pivot) {
    // Dragging up (dy > 0) lowers the pitch: pitch 30 with dy 0.1 becomes −6.
    camera->pitch = std::clamp(camera->pitch - dy * 360.0, -90.0, 90.0);
    // fmod keeps the sign of its argument, hence the correction. For example, 350 + 18 gives 8,
    // and 10 − 36 gives −26, which becomes 334.
    double yaw = std::fmod(camera->yaw + dx * 360.0, 360.0);
    if (yaw < 0.0) yaw += 360.0;
    camera->yaw = yaw;
    doc_set_axo_angles(doc, camera->pitch, camera->yaw);

    double px = 0, py = 0;
    view_project_pivot(doc, camera->pitch, camera->yaw, pivot, &px, &py);
    const double w = camera->x1 - camera->x0, h = camera->y1 - camera->y0;
    // The window keeps its size and moves so the pivot stays at its fraction. For example, with w
    // 10, sx 0.3 and a pivot at x 4, x0 becomes 1 and x1 becomes 11.
    camera->x0 = px - pivot->sx * w;
    camera->x1 = camera->x0 + w;
    camera->y0 = py - pivot->sy * h;
    camera->y1 = camera->y0 + h;

    // While that command runs, its edit text follows the drag, showing yaw first and then pitch,
    // with two decimals.
    if (ui2_running_command(-1) == kSelectAxoAnglesCommand) {
        char text[64];
        std::snprintf(text, sizeof text, "%.2lf,%.2lf", camera->yaw, camera->pitch);
        input_set_edit_text(text);
    }
}

void view_pan_step(ViewCamera* camera, double dx, double dy) {
    // The window moves against the pointer: with a width of 20 and dx 0.1, x0 and x1 both drop by
    // 2, so the model appears to follow the pointer.
    const double sx = (camera->x1 - camera->x0) * dx;
    camera->x0 -= sx;
    camera->x1 -= sx;
    const double sy = (camera->y1 - camera->y0) * dy;
    camera->y0 -= sy;
    camera->y1 -= sy;
}

void view_perspective_axes(const Point3& eye, const Point3& target, Point3* right, Point3* up,
                           double* distance) {
    // right is the horizontal unit vector across the view, and up is the unit vector perpendicular
    // to both the view and right. For example, with eye (0,0,0) and target (0,10,0), right is
    // (1,0,0) and up is (0,0,1).
    const double vx = target.x - eye.x, vy = target.y - eye.y, vz = target.z - eye.z;
    const double b = std::sqrt(vx * vx + vy * vy + vz * vz);
    const double a = std::hypot(vx, vy);
    *distance = b;
    // A view that is vertical, or an eye on the target, has no horizontal direction, so fixed axes
    // replace the division by a.
    if (a < geom_tolerance || b < geom_tolerance) {
        // Straight up or down: oriented as the renderer's look-at shows it.
        *right = {1, 0, 0};
        *up = {0, 1, 0};
        return;
    }
    *right = {vy / a, -vx / a, 0};
    *up = {-vx * vz / (a * b), -vy * vz / (a * b), a / b};
}

void view_pan_perspective_step(ViewCamera* camera, double wx, double wy, double dx, double dy) {
    Point3 r, u;
    double b = 0;
    view_perspective_axes(camera->eye, camera->target, &r, &u, &b);
    // The shift scales with the distance to the target, so points at the target's depth follow the
    // pointer. For example, wx 0.8, dx 0.1 and distance 50 move 4 units along right. Eye and
    // target move together, so the view direction stays.
    const double fr = wx * dx * b, fu = wy * dy * b;
    const Point3 s{r.x * fr + u.x * fu, r.y * fr + u.y * fu, r.z * fr + u.z * fu};
    camera->eye = {camera->eye.x - s.x, camera->eye.y - s.y, camera->eye.z - s.z};
    camera->target = {camera->target.x - s.x, camera->target.y - s.y, camera->target.z - s.z};
}

double view_wheel_factor(double amount, int direction) {
    // Amount 1 gives 1.2 with direction 1 and 0.8 with direction −1, so the setting's sign
    // reverses the wheel.
    return 1.0 + 0.2 * direction * amount;
}

double view_wheel_perspective_angle(double angle, double factor) {
    // The factor scales the tangent of the half angle. For example, 60 degrees with factor 1.2
    // becomes about 69.3.
    const double g = 2.0 * math_atan_deg(math_tan_deg(angle / 2.0) * factor);
    // A step that would cross a limit stops at it, but an angle already beyond the limit is not
    // moved back by a step in the same direction.
    if (factor < 1.0 && g < 3.0) return std::min(angle, 3.0);
    if (factor > 1.0 && g > 177.0) return std::max(angle, 177.0);
    return g;
}

void view_wheel_zoom_window(ViewCamera* camera, double x, double y, double factor) {
    // The pane point is fixed while both sides scale. For example, with x0 0, x1 10, x 0.25 and
    // factor 1.2, cx is 2.5 and the window becomes −0.5..11.5, where 2.5 still lies at 0.25.
    const double cx = camera->x0 + (camera->x1 - camera->x0) * x;
    const double cy = camera->y0 + (camera->y1 - camera->y0) * y;
    camera->x1 = cx + (camera->x1 - cx) * factor;
    camera->x0 = cx - (cx - camera->x0) * factor;
    camera->y1 = cy + (camera->y1 - cy) * factor;
    camera->y0 = cy - (cy - camera->y0) * factor;
}

int view_edge_pan_step(ViewCamera* camera, double x, double y, double dt) {
    // Here u and v run from −1 to 1 across the pane, so m reaches 1 on the border and beyond it. A
    // NaN fails the test.
    const double u = 2 * x - 1, v = 2 * y - 1;
    const double m = std::max(std::fabs(u), std::fabs(v));
    if (!(m >= 1.0)) return 0;
    // The speed grows with the distance past the edge: m 1 gives 0.25 dt of the window per call,
    // and m 1.25 gives 0.75 dt.
    const double d = ((m - 1) * 8 + 1) * dt * 0.25;
    // n is at least m, which is at least 1 here, so the direction (u/n, v/n) never divides by
    // zero.
    const double n = std::hypot(u, v);
    const double sx = (camera->x1 - camera->x0) * (u / n) * d;
    const double sy = (camera->y1 - camera->y0) * (v / n) * d;
    camera->x0 += sx;
    camera->x1 += sx;
    camera->y0 += sy;
    camera->y1 += sy;
    return 1;
}

void view_look_around_step(ViewCamera* camera, double dx, double dy) {
    const double ex = camera->eye.x, ey = camera->eye.y, ez = camera->eye.z;
    const double vx = camera->target.x - ex, vy = camera->target.y - ey, vz = camera->target.z - ez;
    const double level = std::hypot(vx, vy);
    // The target is rebuilt at the same distance r from the eye. Clamping the polar angle to
    // 1..179 keeps it from lying straight above or below the eye.
    const double r = std::sqrt(level * level + vz * vz);
    const double azimuth = math_atan2_deg(vx, vy) + dx * 360.0;
    const double polar = std::clamp(dy * 90.0 + math_atan2_deg(vz, level), 1.0, 179.0);
    camera->target = {ex + r * math_sin_deg(polar) * math_cos_deg(azimuth),
                      ey + r * math_sin_deg(polar) * math_sin_deg(azimuth),
                      ez + r * math_cos_deg(polar)};
}

void view_turn_step(ViewCamera* camera, double offset, double dt) {
    // A zero, negative or NaN dt leaves the camera alone.
    if (!(dt > 0.0)) return;
    dt = std::min(dt, kMaxStepSeconds);
    double x = camera->eye.x - camera->target.x, y = camera->eye.y - camera->target.y;
    // Only the horizontal offset of the eye from the target turns, so heights stay. For example,
    // offset 0.25 with dt 0.02 turns by −3.6 degrees.
    rotate_xy(&x, &y, offset * -720.0 * dt);
    camera->eye.x = camera->target.x + x;
    camera->eye.y = camera->target.y + y;
}

void view_fly_step(ViewCamera* camera, double offset_x, double offset_y, double dt) {
    // dt 0 passes this test but then turns and moves nothing.
    if (dt < 0.0) return;
    dt = std::min(dt, kMaxStepSeconds);
    const double hx = camera->target.x - camera->eye.x, hy = camera->target.y - camera->eye.y;
    double tx = hx, ty = hy;
    rotate_xy(&tx, &ty, offset_x * -720.0 * dt);
    // The eye moves along the sum of the old and the turned heading, scaled by f = 5 × offset_y ×
    // dt. With no turn, offset_y 0.2 and dt 0.05 give f 0.05, a move of 0.1 of the heading's
    // length. The heading's length is kept, so the target stays at the same horizontal distance.
    const double f = offset_y * 10.0 * dt * 0.5;
    camera->eye.x += f * (tx + hx);
    camera->eye.y += f * (ty + hy);
    camera->target.x = camera->eye.x + tx;
    camera->target.y = camera->eye.y + ty;
}

double view_auto_rotate_step(double mean_ms, double speed) {
    // The result is used as a pointer dx, so view_orbit_step multiplies it by 360. For example, 16
    // ms at speed 0.1 gives 0.0016, or 0.576 degrees, which is 36 degrees a second.
    return std::min(mean_ms, 100.0) * speed / 1000.0;
}

// =============================================================================
// Loops
// =============================================================================

int view_pan(Document*, WindowHandle window, int pane, int button, double x, double y) {
    if (!ui2_view_input_allowed(window, pane, kKindWindow)) return 0;
    ViewCamera* camera = view_msg_get_camera(window, pane);
    if (!camera) return 0;
    return run_drag_loop(window, pane, button, x, y, true,
                         [&](double dx, double dy) { view_pan_step(camera, dx, dy); });
}

int view_pan_perspective(Document* doc, WindowHandle window, int pane, int button, double x,
                         double y) {
    if (!ui2_view_input_allowed(window, pane, kKindDirection)) return 0;
    ViewCamera* camera = view_msg_get_camera(window, pane);
    const ViewTransform* vt = view_msg_get_view_transform(window, pane);
    if (!camera || !vt) return 0;
    // Feedback mode 1 with empty text lets show_eye_height write beside the cursor during the
    // drag. The mode is set back to 0 after the loop, and view_drag_dispatch then restores the
    // mode it found.
    ui2_cursor_feedback_mode(1);
    ui2_cursor_feedback_text(0, nullptr, 0);
    // Paint is false here, so each move asks for a redraw without painting at once.
    const int r = run_drag_loop(window, pane, button, x, y, false, [&](double dx, double dy) {
        view_pan_perspective_step(camera, vt->x1 - vt->x0, vt->y1 - vt->y0, dx, dy);
        show_eye_height(doc, camera->eye.z);
    });
    ui2_cursor_feedback_mode(0);
    return r;
}

int view_orbit(Document* doc, WindowHandle window, int pane, int button, double x, double y) {
    if (!ui2_view_input_allowed(window, pane, kKindDirection)) return 0;
    ViewCamera* camera = view_msg_get_camera(window, pane);
    ViewTransform* vt = view_msg_get_view_transform(window, pane);
    if (!camera || !vt) return 0;
    OrbitPivot pivot{};
    // The pivot is found once, at the press, and stays fixed for the whole drag.
    view_orbit_pivot(doc, vt, &pivot);
    return run_drag_loop(window, pane, button, x, y, true, [&](double dx, double dy) {
        view_orbit_step(doc, camera, dx, dy, &pivot);
    });
}

int view_look_around(Document*, WindowHandle window, int pane, int button, double x, double y) {
    if (!ui2_view_input_allowed(window, pane, kKindDirection)) return 0;
    ViewCamera* camera = view_msg_get_camera(window, pane);
    if (!camera) return 0;
    return run_drag_loop(window, pane, button, x, y, true,
                         [&](double dx, double dy) { view_look_around_step(camera, dx, dy); });
}

int view_turn_about_target(Document*, WindowHandle window, int pane, int button, double x,
                           double /*y*/) {
    if (!ui2_view_input_allowed(window, pane, kKindDirection)) return 0;
    ViewCamera* camera = view_msg_get_camera(window, pane);
    if (!camera) return 0;
    LoopClock clock;
    double offset = 0;
    bool released_outside = false;
    // This loop is animated, so Nothing steps arrive without events and drive the clock. The
    // offset is measured from the press point in x only, and the turn keeps going while the
    // pointer is held still.
    const int r = run_loop(window, pane, button, true, [&](NavigationLoop& loop, Step s) {
        if (s == Step::End) {
            const double ex = loop.event().x, ey = loop.event().y;
            const bool outside = !(ex >= 0 && ex <= 1 && ey >= 0 && ey <= 1);
            // A release inside the pane ends the turn. So does any release once released_outside
            // is set, which means the end of the next click.
            if (!outside || released_outside) return false;
            // Released beside the pane: the turn goes on until the next click.
            released_outside = true;
            loop.rebind(2);
            grab_mouse(window);
        } else if (s == Step::Move) {
            offset = loop.event().x - x;
        }
        // The clock ticks on every step, including the step of an outside release, which falls
        // through to here.
        const double dt = clock.tick() / 1000.0;
        if (dt > 0.0 && offset != 0.0) {
            view_turn_step(camera, offset, dt);
            loop.redraw(true);
        }
        return true;
    });
    // Only a grab of the turn's own, and only while its window lives.
    release_mouse(window);
    return r;
}

int view_fly(Document*, WindowHandle window, int pane, int button, double x, double y) {
    if (!ui2_view_input_allowed(window, pane, kKindDirection)) return 0;
    ViewCamera* camera = view_msg_get_camera(window, pane);
    if (!camera) return 0;
    LoopClock clock;
    // The ring averages the last 16 nonzero gaps, so one slow turn changes the speed only a
    // little: gaps of 10 and 20 ms give 15 ms.
    ViewTickRing<16> ring;
    double ox = 0, oy = 0;
    return run_loop(window, pane, button, true, [&](NavigationLoop& loop, Step s) {
        if (s == Step::End) return false;
        if (s == Step::Move) {
            ox = loop.event().x - x;
            oy = loop.event().y - y;
        }
        // A step only when time went on: the speed follows the clock, not
        // how often the loop turns.
        const unsigned elapsed = clock.tick();
        // A zero gap adds nothing to the ring, since the ring's mean ignores zeros anyway.
        if (elapsed == 0) return true;
        ring.add(elapsed);
        // The clock and ring advance even while the pointer rests on the press point, so a later
        // move does not begin with a stale long gap.
        if (ox == 0.0 && oy == 0.0) return true;
        view_fly_step(camera, ox, oy, ring.mean() / 1000.0);
        loop.redraw(true);
        return true;
    });
}

int view_drag_dispatch(Document* doc, WindowHandle window, int pane, int button, int modifiers,
                       double x, double y) {
    ViewCamera* camera = view_msg_get_camera(window, pane);
    if (!camera || !gate_allows_view_commands()) return 0;
    const bool perspective = camera->type == kCameraPerspective;
    int (*mode)(Document*, WindowHandle, int, int, double, double) = nullptr;
    // Panning takes the middle button, or the left button with exactly Alt held; Alt combined with
    // other modifier bits does not pan.
    if (button == 2 || (button == 1 && modifiers == 4)) {
        mode = perspective ? view_pan_perspective : view_pan;
    } else if (button == 4) {
        if (perspective) {
            // Shift is tested before Ctrl, so Ctrl+Shift looks around. With the right button, a
            // camera that is neither perspective nor axonometric gets no mode.
            if (modifiers & 2)
                mode = view_look_around;
            else if (modifiers & 1)
                mode = view_turn_about_target;
            else
                mode = view_fly;
        } else if (camera->type == kCameraAxonometric) {
            mode = view_orbit;
        }
    }
    if (!mode) return 0;
    // The shell's feedback mode is cleared during the mode and the value it answered is put back
    // afterwards, whatever the mode did to it.
    const int feedback = ui2_cursor_feedback_mode(0);
    const int ran = mode(doc, window, pane, button, x, y);
    ui2_cursor_feedback_mode(feedback);
    return ran ? 1 : 0;
}

intptr_t view_wheel_zoom(Document* doc, WindowHandle window, int pane, double x, double y,
                         double amount) {
    if (!gate_allows_view_commands()) return 0;
    ViewCamera* camera = view_msg_get_camera(window, pane);
    if (!camera) return 0;
    // Perspective panes change their view angle and need the direction kind. Other panes zoom
    // their window about the pointer and need the window kind. Each accepted wheel turn enters the
    // history.
    const double factor = view_wheel_factor(amount, doc->settings.scroll_richtung);
    if (camera->type == kCameraPerspective) {
        if (!ui2_view_input_allowed(window, pane, kKindDirection)) return 0;
        camera->view_angle = view_wheel_perspective_angle(camera->view_angle, factor);
    } else {
        if (!ui2_view_input_allowed(window, pane, kKindWindow)) return 0;
        view_wheel_zoom_window(camera, x, y, factor);
    }
    view_msg_push_history(window);
    return view_msg_redraw(window, pane, 1);
}

int view_edge_pan(void* view, int pane, double x, double y, double dt) {
    // This is the same border test as view_edge_pan_step, made before any call to the shell, so a
    // pointer inside the pane costs nothing.
    const double m = std::max(std::fabs(2 * x - 1), std::fabs(2 * y - 1));
    if (!(m >= 1.0)) return 0;
    // The rights of the running input first: the gate would end a loop of
    // the same kind.
    if (!ui2_view_input_allowed(view, pane, kKindWindow)) return 0;
    if (!gate_allows_view_commands()) return 0;
    ViewCamera* camera = view_msg_get_camera(view, pane);
    // Camera types outside −5..5 are not panned.
    if (!camera || camera->type < -5 || camera->type > 5) return 0;
    if (!view_edge_pan_step(camera, x, y, dt)) return 0;
    view_msg_redraw(view, pane, 1);
    // The pane is painted at once and recorded on each call, since this runs repeatedly during a
    // drag.
    view_update_window(view);
    view_msg_push_history(view);
    return 1;
}

void view_rotate_axonometry_auto(Document* doc) {
    if (!gate_allows_view_commands()) return;
    Ui2ViewPane bound{};
    if (!ui2_bind_active_view(&bound)) return;
    WindowHandle window = bound.view;
    if (!ui2_view_input_allowed(window, 0, kKindDirection)) return;
    ViewCamera* camera = view_msg_get_camera(window, 0);
    // The rotation needs pane 0 of a single-pane view with an axonometric camera. When that is not
    // the case, the view is switched once and checked again, and the rotation gives up if the
    // switch did not take.
    if (ui2_view_is_four_pane() || !camera || camera->type != kCameraAxonometric) {
        view_set_view_type(doc, window, kCameraAxonometric, 0);
        camera = view_msg_get_camera(window, 0);
        if (ui2_view_is_four_pane() || !camera || camera->type != kCameraAxonometric) return;
    }
    ViewTransform* vt = view_msg_get_view_transform(window, 0);
    if (!vt) return;
    OrbitPivot pivot{};
    view_orbit_pivot(doc, vt, &pivot);
    input_prompt1_set(string_load_resource(kRotatePromptId, nullptr, 0));

    InputContext context;
    ui2_push_input_context(kContextKind, &context);
    // The nesting step lets the loop turn while no event arrives. The two accelerators answer with
    // commands 1 and 2 for '+' and '-'.
    ui2_input_nesting_add(1);
    const InputAccelerator keys[2] = {{0, '+', 1}, {0, '-', 2}};
    ui2_set_input_accelerators(keys, 2);
    // 0.1 is 36 degrees a second, per view_auto_rotate_step. Each key press changes the speed by
    // 0.01 with no bound, so it can reach zero or reverse.
    double speed = 0.1;
    LoopClock clock;
    ViewTickRing<4> ring;
    for (;;) {
        InputEvent event;
        ui2_wait_input_event(&event);
        const int64_t kind = event.kind & 0xFFFFFFFF;
        // Esc stops the rotation as Enter does: the view stays as it turned.
        if (kind == kInputEventCancel || kind == kInputEventAccept) break;
        // The rotation is bound to no window, so nothing cancels it when
        // the window goes: it looks itself.
        if (!platform_window_alive(window)) break;
        // An accelerator event also falls through to a rotation step if time has passed.
        if (kind == kInputEventAccelerator) speed += event.command == 1 ? 0.01 : -0.01;
        const unsigned elapsed = clock.tick();
        if (elapsed == 0) continue;
        ring.add(elapsed);
        // The camera pointer was fetched before the loop. It is used only after the window has
        // been found alive on that turn.
        view_orbit_step(doc, camera, view_auto_rotate_step(ring.mean(), speed), 0.0, &pivot);
        view_msg_redraw(window, 0, 1);
        view_update_window(window);
    }
    ui2_pop_input_context();
    // A send to a window that is gone answers 0 and touches nothing.
    view_msg_push_history(window);
    input_prompt1_clear();
}

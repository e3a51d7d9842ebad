// Measuring commands: each loops on the UI thread, picks points (with
// object snap) or edges and faces, computes, shows the result in prompt 1
// and commits the values to the input history (and so to the clipboard),
// until the user cancels. Nothing of the model changes: points a command
// adds to feed a model query are removed again, and the model-changed mark
// is put back, so the next refresh regenerates no section for them.
#include "input/measure_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/services_used.h"
#include "input/services_used.h"
#include "app/input_context.h"
#include "app/message_boxes.h"
#include "app/pause.h"
#include "foundation/degree_math.h"
#include "foundation/geometry.h"
#include "foundation/number_text.h"
#include "foundation/ui_texts.h"
#include "foundation/vec_matrix.h"
#include "input/input_history.h"
#include "input/pick_loops.h"
#include "input/pick_state.h"
#include "input/point_pick.h"
#include "input/point_services.h"
#include "input/prompts.h"
#include "input/selection_set.h"
#include "input/snap_aux.h"
#include "input/ucs.h"
#include "model/document.h"
#include "model/drawing_units.h"
#include "model/geometry_tables.h"
#include "model/model_queries.h"
#include "model/normals.h"
#include "model/pens.h"
#include "model/services_used.h"
#include "ogl2/highlights.h"
#include "ogl2/plane_frame.h"
#include "ogl2/view_projection.h"
#include "ogl2/view_transform.h"
#include "views/overlay_state.h"
#include "views/tool_overlays.h"
#include "views/view_services.h"

namespace {

// Resource ids of prompt and message texts, passed to the edit-text setters, the message boxes or
// text_of.
constexpr int kTextDistanceFirst = 17120, kTextDistanceSecond = 17121,
              kTextDistanceSecondGrid = 17122;
constexpr int kTextPickCircle = 10205, kTextPickArc = 10206;
constexpr int kTextPickEdge = 16891, kTextPickPlane = 17132, kTextPickPoint = 16009;
constexpr int kTextPlaneByThreePoints = 10204, kTextParallel = 17133;
constexpr int kTextNoEdge = 16370, kTextNoFace = 16368;
constexpr int kTextAngleEdge = 16460, kTextAndEdge = 16461, kTextAxis = 16462,
              kTextAngleWithEdge = 16463, kTextAndFace = 16464, kTextAngleFace = 16465,
              kTextAndFace2 = 16466, kTextFirstPlane = 16467, kTextSecondPlane = 16468;
// The snap result kind that measure_point_info answers directly from the auxiliary circle's own
// centre and radius, without collecting three points.
constexpr int kKindAuxCircle = 10;
// Pen number passed to doc_overlay_pen for the circle highlight.
constexpr int kHighlightPen = 37;
// Mask tested against event kinds that fit in 32 bits; a match makes the event update the pick
// from the pointer.
constexpr int64_t kPointerEvents = 0x7FFC0;
// Event kinds that confirm the second distance point with the mouse.
constexpr int64_t kLeftRelease = 128, kLeftDragEnd = 0x10000;

// Points the command adds to the model for a query, and the model-changed
// mark, put back as they were when the scope ends.
class TemporaryPoints {
public:
    // Called with -1, doc_point_count and section_model_changed only read, so construction records
    // the state without changing it.
    explicit TemporaryPoints(Document* doc)
        : doc_(doc), count_(doc_point_count(doc, -1)), mark_(section_model_changed(-1)) {}
    ~TemporaryPoints() { restore(); }
    TemporaryPoints(const TemporaryPoints&) = delete;
    TemporaryPoints& operator=(const TemporaryPoints&) = delete;
    // Points are cut back only when some were added, and the mark is then reset. Repeating the
    // call changes nothing further, so the explicit calls and the destructor can both run.
    void restore() {
        if (doc_point_count(doc_, -1) > count_) doc_point_count(doc_, count_);
        section_model_changed(mark_);
    }

private:
    Document* doc_;
    int count_;
    int mark_;
};

// Decimals are unit_kind(doc) plus extra_decimals.
std::string length_text(const Document& doc, double v, int extra_decimals = 0) {
    return format_length(doc, v, unit_kind(doc) + extra_decimals, 0, 0);
}
std::string angle_text(double v) {
    return format_length_decimal(v, 2, nullptr, 0, 0);
}
std::string text_of(int id) {
    return string_load_resource(id, nullptr, 0);
}
// Rounds to the nearest multiple of step: 29.99996 with step 0.001 gives 29999.96, rounded to
// 30000, which is 30.000.
double snap_to_grid(double v, double step) {
    return std::round(v / step) * step;
}
double distance(const Point3& a, const Point3& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                     (a.z - b.z) * (a.z - b.z));
}
// Axis 1 x, 2 y, 3 z, as the panes number them.
double axis_of(const Point3& p, int axis) {
    return axis == 1 ? p.x : axis == 2 ? p.y : p.z;
}
// True for the view types -3..-1 and 1..3.
bool standard_view(int type) {
    return type != 0 && type >= -3 && type <= 3;
}
void redraw(Document* doc) {
    view_redraw_all(doc);
    view_update_all();
}
// The values go into the history as one comma-separated text, and so onto the clipboard.
void history(Document* doc, std::initializer_list<double> values) {
    const std::vector<double> v(values);
    input_history_add_values(doc, static_cast<int>(v.size()), v.data());
}
Point3 to_ucs(const Document& doc, const Point3& world) {
    Point3 out{};
    input_world_to_ucs_safe(doc, &out, &world, 1);
    return out;
}
// Pick results 1..4 carry a point; callers ask again on any other result.
bool took_point(int r) {
    return r >= 1 && r <= 4;
}
void show_phi(Document* doc, double phi) {
    // Rounding to 1e-10 turns 89.999999999997 into 90, so the history gets the clean value; the
    // prompt shows two decimals.
    phi = snap_to_grid(phi, 1e-10);
    history(doc, {phi});
    input_prompt1_set(("Phi = " + angle_text(phi)).c_str());
}
Point3 edge_end(const Document& doc, int edge, bool start) {
    Point3 p{};
    // Edge end numbers may be negative; their magnitude is the point number. The coordinates are
    // in UCS.
    const int n = std::abs(start ? doc.edges.start[edge] : doc.edges.end[edge]);
    doc_point_xyz_ucs(doc, 0, n, &p);
    return p;
}
Point3 edge_direction(const Document& doc, int edge) {
    const Point3 a = edge_end(doc, edge, true), b = edge_end(doc, edge, false);
    Point3 d{b.x - a.x, b.y - a.y, b.z - a.z};
    // For a zero-length edge, vec_normalize leaves d unchanged, so the direction is the zero
    // vector.
    vec_normalize(&d);
    return d;
}
int edge_count(const Document& doc) {
    return doc.edges.count;
}

// One measuring pick with the snap state of the settings.
struct Picker {
    Document* doc;
    PickContext pick{};
    SnapResult result{};
    PointInputSettings settings{};
    PickState state{};
    explicit Picker(Document* d) : doc(d) {}
    // The state is released here, so a Picker is not copyable.
    ~Picker() { pick_state_free(&state); }
    Picker(const Picker&) = delete;
    Picker& operator=(const Picker&) = delete;
    // One point; a point typed as coordinates counts as a click on it, a
    // line that gives no point as no pick.
    int point(int coordinates = 1) {
        // Cleared first so a failed pick leaves no snap kind from the previous one.
        result = SnapResult{};
        PointInputOptions options{};
        options.typed_values = 1;
        const int r =
            snap_pick_measure_point(doc, &pick, &result, &settings, &state, coordinates, options);
        // Without typed text, or after a cancel, the pick's own result stands.
        if (!pick.text_typed || ui2_abort_flag(-1)) return r;
        Point3 world{}, ucs{};
        if (!snap_typed_point(doc, pick.typed_text.c_str(), &pick, nullptr, nullptr, &world, &ucs))
            return r;
        // A parsed point replaces the snapped one and counts as result 1, whatever r was.
        pick.snapped = world;
        pick.snapped_ucs = ucs;
        return 1;
    }
    // One edge picked under a prompt: its number, 0 when no edge was hit,
    // -1 when the user cancelled.
    int edge(int prompt_id, int first_pick = 1) {
        input_set_edit_text_id(prompt_id);
        int picked = 0;
        PointInputOptions options{};
        // Options preset 5 for edge picks.
        pick_point_input_options(&options, 5);
        const int r =
            pick_edge_for_measure(doc, &pick, &result, &settings, options, &picked, 0, first_pick);
        if (r == -1 || ui2_abort_flag(-1)) return -1;
        // A number outside 1..edge count counts as a miss (0).
        return picked > 0 && picked <= edge_count(*doc) ? picked : 0;
    }
};

}  // namespace

// ---- distance ---------------------------------------------------------------------------

double measure_distance_with_2d(Document* doc, PickContext* pick, SnapResult* result,
                                PickState* state, PointInputOptions* /*options*/, double x,
                                double y, double z) {
    const Point3 first{x, y, z};
    // Grid and axis tics only: while Shift is held, and when there is
    // little else to snap to.
    const bool few_targets = doc->points.count == 0 &&
                             (snap_aux_point_count(doc, -1) < 3 || !doc->display.auxiliary_lines);
    // Built here and freed at the end, so the snap state passed by the caller is not changed.
    PickState grid_only{};
    pick_snap_grid_and_tics(doc, &grid_only);
    // The confirm kind starts at 0 and becomes 1 or 2 only on a confirming event, so a cancel
    // leaves 0.
    input_confirm_kind(0);
    // Clears any earlier abort so it cannot end this loop; callers test the flag afterwards to
    // tell a cancel from a confirm.
    ui2_abort_flag(0);
    // No distance yet: the label of the previous measurement must not show
    // on the new line before the pointer moves.
    view_overlay_set_text("");
    doc_point_input_state(doc, 2);

    InputContext context;
    ui2_push_input_context(2, &context);
    ui2_apply_marker(1);
    void* view = nullptr;
    // The view under the mouse is used; failing that, the active view, as pane 1 in the four-pane
    // layout and otherwise pane 0.
    int pane = ui2_mouse_view(&view);
    if (!view || pane < 0) {
        view = ui2_active_view_window();
        pane = ui2_view_is_four_pane() ? 1 : 0;
    }
    ui2_bind_input_view(view, pane, 1, 9, -1, -1);
    ui2_accept_mouse_move(1);
    ui2_accept_button_up(1);
    ui2_accept_typed_input(static_cast<int>(kAcceptTypedInput));

    PointInputSettings settings{};
    double last = 0;
    bool pointed = false;  // the pick holds the point under the pointer
    for (;;) {
        InputEvent event;
        ui2_wait_input_event(&event);
        const int64_t k = event.kind;
        // Every pointer event re-picks, re-snaps and recomputes the rubber line, the label and the
        // last distance.
        if (k <= 0xFFFFFFFFLL && (k & kPointerEvents) != 0) {
            ui2_pick_from_event(doc, &event, pick, &settings);
            pointed = true;
            *result = SnapResult{};
            snap_find(doc, pick, result, &settings,
                      few_targets || (pick->shift != 0) ? &grid_only : state);
            // With no snap target, the cursor is projected onto the plane through the first point
            // facing the view. The normal is the UCS difference of first and first + view
            // direction, so the plane is given in UCS. If the projection fails, the point from the
            // event remains.
            if (result->kind == 0) {
                // Nothing to snap to: the point under the cursor at the
                // first point's depth in the view.
                Point3 dir{}, on_plane{};
                ogl2_camera_view_direction(&pick->view, &dir);
                const Point3 tip{first.x + dir.x, first.y + dir.y, first.z + dir.z};
                const Point3 base_ucs = to_ucs(*doc, first), tip_ucs = to_ucs(*doc, tip);
                const Point3 normal{tip_ucs.x - base_ucs.x, tip_ucs.y - base_ucs.y,
                                    tip_ucs.z - base_ucs.z};
                if (ogl2_view_point_to_model_on_plane(*doc, &pick->view, pick->cursor_x,
                                                      pick->cursor_y, &base_ucs, &normal,
                                                      &on_plane) == 0) {
                    pick->snapped = on_plane;
                    pick->snapped_ucs = to_ucs(*doc, on_plane);
                }
            }
            view_rubber_set_end(pick->snapped.x, pick->snapped.y, pick->snapped.z);
            snap_show_feedback(doc, pick, result, &settings, 0);
            // last always holds the distance shown, so a mouse confirm returns the pointer's
            // distance.
            last = distance(first, pick->snapped);
            view_overlay_set_text(
                view_measured_label(*doc, &pick->view, pick->view_type, first, pick->snapped)
                    .c_str());
            redraw(doc);
        }
        bool done = false;
        if (k == kInputEventTypedText) {
            // Coordinates, or a distance toward the point under the pointer.
            Point3 world{}, ucs{};
            // A bare distance runs toward the pointer's point, but only after the pointer has
            // moved at least once (pointed).
            const Point3 toward = pick->snapped;
            if (snap_typed_point(doc, event.typed_text.c_str(), pick, &first,
                                 pointed ? &toward : nullptr, &world, &ucs)) {
                pick->snapped = world;
                pick->snapped_ucs = ucs;
                last = distance(first, world);
                view_rubber_set_end(world.x, world.y, world.z);
                // The measured line takes this text as its label: the
                // typed point's distance, not the pointer's.
                view_overlay_set_text(
                    view_measured_label(*doc, &pick->view, pick->view_type, first, world).c_str());
                input_confirm_kind(1);
                done = true;
            } else {
                // Unreadable text is only deselected, and the loop keeps waiting.
                input_clear_edit_text_selected();
            }
        } else if (k == kLeftRelease || k == kLeftDragEnd) {
            // A drag end with buttons 2 confirms as kind 2; any other release confirms as kind 1.
            input_confirm_kind(k == kLeftDragEnd && event.buttons == 2 ? 2 : 1);
            done = true;
        } else if (k == kInputEventAccept) {
            input_confirm_kind(2);
            done = true;
        } else if (k == kInputEventCancel) {
            // A cancel still returns the last distance; callers tell it apart by the abort flag.
            ui2_abort_flag(1);
            done = true;
        }
        // The event is freed on every pass, including the one that breaks.
        ui2_free_input_event(&event);
        if (done) break;
    }
    ui2_pop_input_context();
    ui2_cursor_feedback_mode(0);
    pick_state_free(&grid_only);
    return last;
}

int measure_distance(Document* doc) {
    // No points: 0. With at most one snap target and no grid spacing, nothing can be measured, so
    // 1 is returned without a pick.
    if (doc->points.count <= 0) return 0;
    if (doc->points.count + snap_aux_point_count(doc, -1) <= 1 && doc->grid_spacing[0] == 0)
        return 1;
    snap_finish_flag(0);
    Picker first(doc);
    // The second point has its own context, so the first pick's point stays untouched.
    PickContext second{};
    SnapResult second_result{};
    // 0 means no earlier measurement; from the second measurement on, the ratio to the previous dr
    // is shown.
    double previous = 0;
    for (;;) {
        input_set_edit_text_id(kTextDistanceFirst);
        pick_snap_for_distance(doc, &first.state);
        const int r = first.point();
        doc_point_input_state(doc, 0);
        input_clear_edit_text();
        if (ui2_abort_flag(-1)) break;
        if (!took_point(r)) continue;
        const Point3 a = first.pick.snapped, a_ucs = first.pick.snapped_ucs;
        view_rubber_set_start(a.x, a.y, a.z);

        // The inner loop runs at most once: it breaks on a cancel with taken false, or after one
        // second point.
        bool taken = false;
        for (;;) {
            pick_snap_for_distance(doc, &first.state);
            // The grid prompt variant is shown only when grid snapping is on, the view shows the
            // grid and a spacing is set.
            const bool grid_hint = doc->settings.snap_raster != 0 && ui2_view_grid(-1, 0) != 0 &&
                                   doc->grid_spacing[0] != 0;
            input_set_edit_text_id(grid_hint ? kTextDistanceSecondGrid : kTextDistanceSecond);
            input_prompt1_clear();
            measure_distance_with_2d(doc, &second, &second_result, &first.state, nullptr, a.x, a.y,
                                     a.z);
            if (ui2_abort_flag(-1)) break;
            taken = true;
            break;
        }
        if (!taken) {
            doc_point_input_state(doc, 0);
            redraw(doc);
            continue;
        }
        const Point3 b = second.snapped;
        view_rubber_set_end(b.x, b.y, b.z);
        input_clear_edit_text();

        const Point3 b_ucs = second.snapped_ucs;
        // Differences are taken in UCS and as magnitudes, then committed as dx, dy, dz, dr.
        const double d[3] = {std::fabs(b_ucs.x - a_ucs.x), std::fabs(b_ucs.y - a_ucs.y),
                             std::fabs(b_ucs.z - a_ucs.z)};
        const double dr = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        history(doc, {d[0], d[1], d[2], dr});
        std::string text;
        if (standard_view(second.view_type)) {
            static const char* const labels[3] = {"dx", "dy", "dz"};
            // plane_axes holds axis numbers 1..3, clamped and turned into 0..2. Axes {1, 3} give h
            // = 0 and v = 2, so the text shows dx, dz and dr_2d = sqrt(dx² + dz²).
            const int h = std::clamp(second.plane_axes[0], 1, 3) - 1;
            const int v = std::clamp(second.plane_axes[1], 1, 3) - 1;
            const double dr_2d = std::sqrt(d[h] * d[h] + d[v] * d[v]);
            text = std::string(labels[h]) + "= " + length_text(*doc, d[h]) + " " + labels[v] +
                   "= " + length_text(*doc, d[v]) + " dr_2d= " + length_text(*doc, dr_2d);
        } else {
            text = "dx= " + length_text(*doc, d[0]) + " dy= " + length_text(*doc, d[1]) +
                   " dz= " + length_text(*doc, d[2]) + " dr= " + length_text(*doc, dr);
        }
        // The ratio gets one more decimal than the lengths: dr 6 after a previous dr of 4 shows
        // 1.5.
        if (previous != 0)
            text += "; a/b= " + std::string(format_length_decimal(
                                    dr / previous, unit_kind(*doc) + 1, nullptr, 0, 0));
        input_prompt1_set(text.c_str());
        view_markers_add_rubber_line(*doc, kMarkerMeasured);
        doc_point_input_state(doc, 0);
        redraw(doc);
        // Updated after display, so each ratio compares with the measurement just before.
        previous = dr;
    }
    view_markers_reset();
    doc_point_input_state(doc, 0);
    redraw(doc);
    input_prompt1_clear();
    return 1;
}

// ---- radius and centre ----------------------------------------------------------------

namespace {

// In a standard view a pick may land on a point behind the first one: the
// model point under the cursor at the first point's depth, nearest to the
// cursor within the aperture, replaces it. False when there is none.
bool point_at_depth(Document* doc, const PickContext& pick, double depth, Point3* out) {
    // plane_axes[2] is the depth axis of the standard view.
    const int axis = pick.plane_axes[2];
    // Only points within the pick radius qualify; with d <= best, a later point at the same
    // distance wins.
    double best = pick.pick_radius;
    bool found = false;
    for (int n = 1; n <= doc->points.count; ++n) {
        Point3 p{}, ucs{}, v{};
        doc_point_xyz(*doc, 0, n, &p);
        doc_point_xyz_ucs(*doc, 0, n, &ucs);
        // Depth is compared in UCS, while the projection uses world coordinates.
        if (std::fabs(axis_of(ucs, axis) - depth) > geom_tolerance) continue;
        ogl2_camera_project_point(&pick.view, &v, &p);
        const double d = std::hypot(v.x - pick.cursor_x, v.y - pick.cursor_y);
        if (d <= best) {
            best = d;
            *out = p;
            found = true;
        }
    }
    return found;
}

void end_point_info(Document* doc, TemporaryPoints* points) {
    input_prompt1_clear();
    ogl2_highlight_clear();
    pick_clear_markers();
    view_markers_reset();
    pick_clear_selection_sets(doc);
    redraw(doc);
    // Temporary points go last, after the highlights that may show them are cleared.
    points->restore();
}

}  // namespace

void measure_point_info(Document* doc) {
    if (doc->points.count <= 0) return;
    if (doc->points.count <= 2 && !doc->display.auxiliary_lines) return;
    // Set up before any point is added, so every point the loop adds is removed by restore.
    TemporaryPoints points(doc);
    Picker p(doc);
    do {
        std::vector<Point3> picked;  // world
        // Three distinct points are collected; an auxiliary circle hit answers at once, with z 0.
        while (picked.size() < 3) {
            input_set_edit_text_id(doc->display.auxiliary_lines ? kTextPickCircle : kTextPickArc);
            pick_snap_from_settings(doc, &p.state, 0);
            pick_snap_aux_circles_if_shown(doc, &p.state);
            const int r = p.point();
            if (ui2_abort_flag(-1)) {
                end_point_info(doc, &points);
                return;
            }
            if (!took_point(r)) continue;
            // The first point of a new circle clears the previous circle's markers.
            if (picked.empty()) pick_clear_markers();
            if (p.result.kind == kKindAuxCircle && p.result.aux_circle > 0) {
                double cx = 0, cy = 0, radius = 0;
                int pen = 0;
                snap_aux_circle_get(*doc, p.result.aux_circle, &cx, &cy, &radius, &pen);
                history(doc, {cx, cy, 0.0, radius});
                const std::string text =
                    " r = " + length_text(*doc, radius) + ";    x = " + length_text(*doc, cx) +
                    ", y = " + length_text(*doc, cy) + ", z = " + length_text(*doc, 0);
                input_prompt1_set(text.c_str());
                pick_clear_selection_sets(doc);
                // After this break, the size test's continue jumps to the doc_perma_mode test, so
                // outside that mode the command ends after this result.
                picked.clear();
                break;
            }
            Point3 at = p.pick.snapped;
            // In a standard view, the second and third points must lie at the first point's depth;
            // otherwise the nearest model point at that depth replaces them, or the pick is
            // ignored.
            if (!picked.empty() && standard_view(p.pick.view_type)) {
                const int axis = p.pick.plane_axes[2];
                const double depth = axis_of(to_ucs(*doc, picked[0]), axis);
                if (std::fabs(axis_of(p.pick.snapped_ucs, axis) - depth) > geom_tolerance &&
                    !point_at_depth(doc, p.pick, depth, &at))
                    continue;
            }
            const bool again = std::any_of(picked.begin(), picked.end(), [&](const Point3& q) {
                return distance(q, at) <= geom_tolerance;
            });
            // A point within geom_tolerance of one already picked is ignored.
            if (again) continue;
            picked.push_back(at);
            pick_add_marker_world(*doc, at.x, at.y, at.z, 1);
            redraw(doc);
        }
        if (picked.size() < 3) continue;

        // The circle is the model's: through three temporary points.
        int list[4] = {0, 0, 0, 0};
        // list is 1-based (list[0] unused); a failed add leaves a number of 0 or less, and then no
        // circle is computed.
        for (int i = 0; i < 3; ++i)
            list[i + 1] = doc_add_point(doc, 0, picked[i].x, picked[i].y, picked[i].z, 0);
        double radius = 0;
        Point3 centre{};
        PlaneFrame frame{};
        const bool made = list[1] > 0 && list[2] > 0 && list[3] > 0;
        if (made)
            doc_circle_through_points_world(doc, list, &radius, &centre.x, &centre.y, &centre.z,
                                            &frame);
        // Restored right after the query, before any result is shown, so the added points never
        // outlast it.
        points.restore();
        if (!made) continue;
        // The centre is shown and committed in UCS; the highlight and markers use the world
        // centre.
        const Point3 c = to_ucs(*doc, centre);
        history(doc, {c.x, c.y, c.z, radius});
        const std::string text =
            " r = " + length_text(*doc, radius) + ";    x = " + length_text(*doc, c.x) +
            ", y = " + length_text(*doc, c.y) + ", z = " + length_text(*doc, c.z);
        input_prompt1_set(text.c_str());

        // The normal (p0 - p1) x (p2 - p1) only orients the drawn circle.
        const Point3 u{picked[0].x - picked[1].x, picked[0].y - picked[1].y,
                       picked[0].z - picked[1].z};
        const Point3 w{picked[2].x - picked[1].x, picked[2].y - picked[1].y,
                       picked[2].z - picked[1].z};
        Point3 normal{};
        vec_cross(&normal, &u, &w);
        vec_normalize(&normal);
        HighlightSegment segment{};
        segment.pen = doc_overlay_pen(*doc, kHighlightPen);
        segment.width_pen = segment.pen;
        segment.wider = 2;
        segment.linetype = 1;
        ogl2_highlight_add_circle(doc, &centre, &normal, radius, &segment, 128);
        pick_add_marker_world(*doc, centre.x, centre.y, centre.z, 1);
        view_rubber_set_start(centre.x, centre.y, centre.z);
        // The rubber line from the centre to the first point carries the radius as its label.
        view_rubber_set_end(picked[0].x, picked[0].y, picked[0].z);
        view_overlay_set_text(length_text(*doc, radius).c_str());
        view_markers_add_rubber_line(*doc, kMarkerMeasured);
        pick_clear_selection_sets(doc);
        redraw(doc);
    } while (doc_perma_mode(doc, -1));
    end_point_info(doc, &points);
}

// ---- edge and plane ------------------------------------------------------------------------

void measure_edge_plane_intersection(Document* doc) {
    if (edge_count(*doc) <= 0) {
        ui2_message_with_dont_show_again(kTextNoEdge);
        return;
    }
    // With three points or fewer, the command ends without a message.
    if (doc->points.count <= 3) return;
    Picker p(doc);
    for (;;) {
        const int edge = p.edge(kTextPickEdge);
        // A miss (0) ends the command as a cancel does.
        if (edge <= 0) return;
        pick_select_edge(doc, edge);

        input_set_edit_text_id(kTextPickPlane);
        // Constructed per edge, so the points added here, including reference points, are removed
        // on every pass.
        TemporaryPoints points(doc);
        std::vector<Point3> plane;  // world
        while (plane.size() < 3) {
            pick_snap_from_settings(doc, &p.state, 0);
            input_set_edit_text_id(kTextPickPoint);
            input_prompt1_set_id(kTextPlaneByThreePoints);
            const int rp = p.point();
            if (ui2_abort_flag(-1)) {
                pick_deselect_edge(doc, edge);
                pick_clear_markers();
                redraw(doc);
                points.restore();
                return;
            }
            if (!took_point(rp)) continue;
            const Point3 at = p.pick.snapped;
            if (std::any_of(plane.begin(), plane.end(),
                            [&](const Point3& q) { return distance(q, at) <= geom_tolerance; }))
                continue;
            if (p.result.flags & kSnapRefPoints) doc_add_point(doc, 0, at.x, at.y, at.z, 0);
            plane.push_back(at);
            pick_add_marker_world(*doc, at.x, at.y, at.z, 1);
            redraw(doc);
        }
        // The plane through the three points, through temporary points.
        int list[3] = {0, 0, 0};
        for (int i = 0; i < 3; ++i)
            list[i] = doc_add_point(doc, 0, plane[i].x, plane[i].y, plane[i].z, 0);
        // Stays (0, 0, 1) when any temporary point could not be added.
        Point3 n{0, 0, 1};
        if (list[0] > 0 && list[1] > 0 && list[2] > 0)
            doc_points_triangle_normal(*doc, list, &n.x, &n.y, &n.z);
        // Restored before the edge ends are read; the edge's points existed before, so their
        // numbers still hold.
        points.restore();
        Point3 a{}, b{};
        // Edge ends and plane points are both in world coordinates; only the hit is converted to
        // UCS.
        doc_point_xyz(*doc, 0, std::abs(doc->edges.start[edge]), &a);
        doc_point_xyz(*doc, 0, std::abs(doc->edges.end[edge]), &b);
        Point3 hit{};
        double t = 0;
        // A non-zero result means no crossing; the parallel message is shown instead.
        if (geom_intersect_line_plane(&hit.x, &hit.y, &hit.z, &t, &n, &a, &b, &plane[0]) != 0) {
            ui2_message_box_id(kTextParallel);
        } else {
            const Point3 h = to_ucs(*doc, hit);
            history(doc, {h.x, h.y, h.z});
            const std::string text = " x = " + length_text(*doc, h.x) +
                                     ", y = " + length_text(*doc, h.y) +
                                     ", z = " + length_text(*doc, h.z);
            input_prompt1_set(text.c_str());
        }
        pick_deselect_edge(doc, edge);
        pick_clear_markers();
        redraw(doc);
    }
}

// ---- angles ------------------------------------------------------------------------------

void measure_angle_between_planes(Document* doc) {
    if (doc->points.count <= 3) return;
    Picker p(doc);
    for (;;) {
        pick_clear_markers();
        redraw(doc);
        // Each face is a 1-based 3x3 (13 doubles), point i in elements 3i+1..3i+3, with UCS
        // coordinates.
        double faces[2][13] = {};
        for (int f = 0; f < 2; ++f) {
            for (int i = 1; i <= 3; ++i) {
                char prompt[96];
                // The loaded text is the format, and i, the point number 1..3, is its argument.
                std::snprintf(prompt, sizeof prompt,
                              text_of(f == 0 ? kTextFirstPlane : kTextSecondPlane).c_str(), i);
                input_set_edit_text(prompt);
                pick_snap_from_settings(doc, &p.state, 0);
                const int r = p.point();
                if (ui2_abort_flag(-1)) {
                    pick_clear_markers();
                    redraw(doc);
                    return;
                }
                if (!took_point(r)) continue;
                const Point3 at = p.pick.snapped_ucs;
                faces[f][3 * i + 1] = at.x;
                faces[f][3 * i + 2] = at.y;
                faces[f][3 * i + 3] = at.z;
                pick_add_marker(at.x, at.y, at.z, 1);
                redraw(doc);
            }
        }
        // 180 minus the angle between the planes' normals.
        show_phi(doc, geom_face_angle(faces[0], faces[1]));
    }
}

void measure_angle_between_faces(Document* doc) {
    const int faces = doc->faces.count;
    if (faces < 2) return;
    // With exactly two faces, the angle is answered once, without picks.
    if (faces == 2) {
        show_phi(doc, doc_faces_normal_angle(doc, 1, 2));
        return;
    }
    PickContext pick{};
    for (;;) {
        int part = 0;
        const int a = pick_face(doc, &pick, &part, text_of(kTextAngleFace).c_str());
        // A pick outside 1..faces ends the command.
        if (a <= 0 || a > faces) return;
        const int b = pick_face(doc, &pick, &part, text_of(kTextAndFace2).c_str());
        if (b <= 0 || b > faces) {
            pick_deselect_face(doc, a);
            return;
        }
        show_phi(doc, doc_faces_normal_angle(doc, a, b));
        // The pause keeps both faces selected while the result shows.
        time_pause_or_cancel(3, nullptr);
        pick_deselect_face(doc, a);
        pick_deselect_face(doc, b);
    }
}

void measure_angle_edge_axis(Document* doc) {
    if (edge_count(*doc) <= 0) {
        ui2_message_box_id(kTextNoEdge);
        return;
    }
    Picker p(doc);
    int axis = 1;
    for (;;) {
        // The previous axis is offered again; an answer outside 1..3 ends the command.
        axis = ui2_ask_axis(text_of(kTextAxis).c_str(), axis);
        if (axis < 1 || axis > 3) return;
        for (;;) {
            const int edge = p.edge(kTextAngleWithEdge);
            // A cancel ends the command; a miss goes back to the axis question.
            if (edge < 0) return;
            if (edge == 0) break;
            pick_select_edge(doc, edge);
            const Point3 d = edge_direction(*doc, edge);
            const Point3 origin{0, 0, 0};
            Point3 along{0, 0, 0};
            (axis == 1 ? along.x : axis == 2 ? along.y : along.z) = 1;
            double out[9] = {};
            PlaneFrame frame{};
            // The edge direction and the unit axis are passed as points, so the frame is that of
            // the triangle origin, edge tip, axis tip.
            ogl2_plane_frame_from_triangle(&origin, &d, &along, out, &frame);
            // The chosen axis in the frame of the plane the edge spans with it.
            show_phi(doc, math_atan2_deg(out[6], out[7]));
            time_pause_or_cancel(3, nullptr);
            pick_deselect_edge(doc, edge);
        }
    }
}

void measure_angle_edge_face(Document* doc) {
    if (doc->faces.count <= 0) {
        ui2_message_with_dont_show_again(kTextNoFace);
        return;
    }
    Picker p(doc);
    for (;;) {
        const int edge = p.edge(kTextAngleWithEdge);
        if (edge <= 0) return;
        pick_select_edge(doc, edge);
        const Point3 d = edge_direction(*doc, edge);
        input_set_edit_text_id(kTextAndFace);
        int part = 0;
        const int face = pick_face(doc, &p.pick, &part, text_of(kTextAndFace).c_str());
        if (face <= 0 || face > doc->faces.count) {
            pick_deselect_edge(doc, edge);
            return;
        }
        Point3 n{};
        doc_face_normal_vec(doc, face, &n, 1);
        // Clamped because rounding can push the dot of two unit vectors past 1, where acos fails.
        const double dot = std::clamp(d.x * n.x + d.y * n.y + d.z * n.z, -1.0, 1.0);
        // An edge along the normal gives acos 0 -> 90; one lying in the face gives 90 + 90 = 180
        // -> 0; an opposite edge gives 180 + 90 = 270 -> 90.
        const double phi = std::fmod(math_acos_deg(dot) + 90.0, 180.0);
        pick_deselect_face(doc, face);
        show_phi(doc, phi);
        time_pause_or_cancel(3, nullptr);
        pick_deselect_edge(doc, edge);
    }
}

void measure_angle_between_edges(Document* doc) {
    if (edge_count(*doc) <= 1 && !doc->display.auxiliary_lines) return;
    Picker p(doc);
    // Only edges and, when shown, auxiliary lines are snap targets.
    pick_snap_clear(&p.state);
    pick_snap_edges(&p.state);
    pick_snap_aux_lines_if_shown(doc, &p.state);
    for (;;) {
        // With auxiliary lines shown, both references come from snapped lines or edges rather than
        // edge picks.
        if (doc->display.auxiliary_lines) {
            double angles[2] = {0, 0};
            int edges[2] = {0, 0};
            for (int i = 0; i < 2; ++i) {
                for (;;) {
                    input_set_edit_text_id(i == 0 ? kTextAngleEdge : kTextAndEdge);
                    const int r = p.point(0);
                    if (ui2_abort_flag(-1)) {
                        for (int e : edges)
                            if (e > 0) pick_deselect_edge(doc, e);
                        snap_aux_marked_circles_free();
                        redraw(doc);
                        return;
                    }
                    if (!took_point(r)) continue;
                    double x = 0, y = 0, line[3] = {0, 0, 0};
                    int element = 0;
                    const int kind =
                        snap_aux_take_reference(doc, &p.pick, &p.result, &x, &y, line, &element);
                    // Only references of kind 1 or 2 count. For kind 2, edges[i] keeps -element,
                    // and only positive entries are deselected later.
                    if (kind != 1 && kind != 2) continue;
                    angles[i] = line[2];
                    if (kind == 2) edges[i] = -element;
                    break;
                }
            }
            // Angles 30 and 100 give diff 70, so Phi1 = 70 and Phi2 = 110; the history gets Phi2
            // first.
            const double diff = std::fabs(angles[0] - angles[1]);
            const double phi1 = snap_to_grid(diff, 0.001);
            const double phi2 = snap_to_grid(180.0 - diff, 0.001);
            history(doc, {snap_to_grid(phi2, 1e-10), snap_to_grid(phi1, 1e-10)});
            time_pause_or_cancel(3, nullptr);
            input_prompt1_set(
                ("Phi1 = " + angle_text(phi1) + " Phi2 = " + angle_text(phi2)).c_str());
            for (int e : edges)
                if (e > 0) pick_deselect_edge(doc, e);
            snap_aux_marked_circles_free();
            redraw(doc);
            continue;
        }
        const int first = p.edge(kTextAngleEdge);
        if (first <= 0) return;
        pick_select_edge(doc, first);
        // first_pick 0 marks this as the second pick.
        const int second = p.edge(kTextAndEdge, 0);
        if (second <= 0) {
            pick_deselect_edge(doc, first);
            // A cancel ends the command; a miss starts again at the first edge.
            if (second < 0) return;
            continue;
        }
        pick_select_edge(doc, second);
        redraw(doc);
        double b = 0;
        doc_edges_angle(*doc, first, second, &b);
        // As in the auxiliary branch, the supplement comes first in the history.
        history(doc, {180.0 - b, b});
        input_prompt1_set(("Phi1 =" + angle_text(b) + " Phi2 =" + angle_text(180.0 - b)).c_str());
        time_pause_or_cancel(3, nullptr);
        pick_deselect_edge(doc, first);
        pick_deselect_edge(doc, second);
    }
}

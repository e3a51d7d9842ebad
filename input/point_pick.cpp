// Point input with snap feedback (see point_pick.h).
#include "input/point_pick.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "app/services_used.h"
#include "input/services_used.h"
#include "app/input_context.h"
#include "app/cursors.h"
#include "app/point_input.h"
#include "foundation/degree_math.h"
#include "foundation/number_text.h"
#include "foundation/ui_texts.h"
#include "input/pick_state.h"
#include "input/point_services.h"
#include "input/prompts.h"
#include "input/ucs.h"
#include "model/attribute_columns.h"
#include "model/document.h"
#include "model/drawing_units.h"
#include "views/overlay_state.h"

namespace {

// The finish flag shared by the point inputs and picking loops. Every point input resets it to 0,
// and it becomes 1 when the user confirms with kind 2 and no snap took the click.
int g_finish = 0;

constexpr int kStringLightSource = 24152;
constexpr int kStringLightSpot = 24153;
constexpr int kKindNoCoordinates = 17;
constexpr int kKindText = 14, kKindLeaderEnd = 16;
// The mask only applies to event kinds that fit in 32 bits; larger kinds never count as pointer
// events.
constexpr int64_t kPointerEvents = 0x7FFC0;
constexpr int64_t kLeftRelease = 128, kRightRelease = 256;
constexpr int kLeft = 1, kRight = 2;

bool is_zero(double v) {
    return std::fabs(v) < geom_tolerance;
}

std::string length_text(const Document& doc, double v) {
    return format_length(doc, v, unit_kind(doc), 0, 0);
}

}  // namespace

int snap_finish_flag(int value) {
    if (value != -1) g_finish = value;
    return g_finish;
}

// The listed kinds show three coordinates only when snap_depth is off the working plane. Kind 0 at
// depth 0 shows two, while a kind not in the list, such as 2, always shows three.
int snap_feedback_is_3d(int kind, const PointInputSettings* settings) {
    switch (kind) {
        case 0:
        case 1:
        case 6:
        case 7:
        case 8:
        case 10:
        case 12:
        case 14:
        case 16:
            return std::fabs(snap_depth(settings)) > geom_tolerance ? 1 : 0;
        default:
            return 1;
    }
}

void snap_format_2d_coords(const Document& doc, double a, double b, int view_type, std::string* out,
                           int plane_labels) {
    if (!out) return;
    out->clear();
    const bool a0 = is_zero(a), b0 = is_zero(b);
    // Both values zero gives an empty string; snap_feedback_text still adds its newline before it.
    if (a0 && b0) return;
    int type = std::abs(view_type);
    // The sign of the view type is dropped, so -2 labels like 2. With plane_labels, types 0 or 5
    // are labelled x-y; without it they give an empty string.
    if (plane_labels && (type < 1 || type > 3)) type = 1;
    const char* first = nullptr;
    const char* second = nullptr;
    switch (type) {
        case 1:
            first = "x=", second = "y=";
            break;
        case 2:
            first = "x=", second = "z=";
            break;
        case 3:
            first = "y=", second = "z=";
            break;
        default:
            return;
    }
    // A zero coordinate is left out: in view type 1, a = 0 and b = 3 give only the y= line.
    if (b0) {
        *out = first + length_text(doc, a);
    } else if (a0) {
        *out = second + length_text(doc, b);
    } else {
        *out = first + length_text(doc, a) + "\n" + second + length_text(doc, b);
    }
}

void snap_format_3d_coords(const Document& doc, double x, double y, double z, std::string* out) {
    if (!out) return;
    out->clear();
    const double v[3] = {x, y, z};
    const char* labels[3] = {"x=", "y=", "z="};
    for (int i = 0; i < 3; ++i) {
        // (2, 0, 5) gives an x= line and a z= line; all three zero give an empty string.
        if (std::fabs(v[i]) <= geom_tolerance) continue;
        if (!out->empty()) *out += '\n';
        *out += labels[i] + length_text(doc, v[i]);
    }
}

std::string snap_feedback_text(Document* doc, const PickContext* context, const SnapResult* result,
                               const PointInputSettings* settings, int coordinates) {
    std::string text;
    if (!doc || !context) return text;
    // A null result counts as kind 0: no name or caption, but coordinates can still be shown.
    const int kind = result ? result->kind : 0;
    if (kind != 0) {
        // The part name is used only when part_name is exactly 1 and a part was hit; the caption
        // resource fills in when the name is empty.
        if (settings && settings->part_name == 1 && result->part > 0)
            text = doc_part_name(*doc, result->part);
        if (text.empty() && result->caption != 0)
            text = string_load_resource(result->caption, nullptr, 0);
        // Sub-kinds 10 and 11 add a second line naming the kind of light.
        if (result->sub_kind == 10 || result->sub_kind == 11) {
            text += '\n';
            text += string_load_resource(
                result->sub_kind == 10 ? kStringLightSource : kStringLightSpot, nullptr, 0);
        }
    }
    // Kind 17 never shows coordinates, and the document's display setting can turn them off for
    // every kind.
    if (kind != kKindNoCoordinates && coordinates && doc->settings.snap_koordinaten_anzeigen) {
        std::string coords;
        if (snap_feedback_is_3d(kind, settings)) {
            snap_format_3d_coords(*doc, context->snapped_ucs.x, context->snapped_ucs.y,
                                  context->snapped_ucs.z, &coords);
        } else if (kind == kKindText || kind == kKindLeaderEnd) {
            snap_format_2d_coords(*doc, context->snapped_x, context->snapped_y, context->view_type,
                                  &coords, 1);
        } else {
            snap_format_2d_coords(*doc, context->snapped_plane_s, context->snapped_plane_t,
                                  context->view_type, &coords, 1);
        }
        // The newline is added even when the text or the coordinates are empty.
        text += '\n';
        text += coords;
    }
    return text;
}

void snap_show_feedback(Document* doc, PickContext* pick, SnapResult* result,
                        PointInputSettings* settings, int flags) {
    std::string text = snap_feedback_text(doc, pick, result, settings, flags);
    // The text is copied into a null-terminated buffer, and the size passed to the feedback call
    // includes the terminator.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    ui2_cursor_feedback_text(1, buffer.data(), buffer.size());
    ui2_cursor_feedback_mode(1);
}

int snap_typed_point(Document* doc, const char* text, const PickContext* pick, const Point3* base,
                     const Point3* toward, Point3* world, Point3* ucs) {
    if (!doc || !text) return 0;
    double v[3] = {0, 0, 0};
    // A non-zero answer from the parser means the line gave no values; the outputs stay untouched.
    if (input_parse_values(doc, text, v, 3, 1, 1) != 0) return 0;
    const int count = input_parsed_value_count();
    const Point3 origin{};
    const Point3 from = base ? *base : origin;
    Point3 from_ucs{};
    // The base is converted to user coordinates so the two-value case can keep its third
    // coordinate; without a base the origin is used.
    input_world_to_ucs_safe(*doc, &from_ucs, &from, 1);
    Point3 p_ucs{};
    // With more than three values, only the first three are used.
    if (count >= 3) {
        p_ucs = {v[0], v[1], v[2]};
    } else if (count == 2) {
        p_ucs = from_ucs;
        const int type = pick ? pick->view_type : 0;
        // plane_axes holds the pane's horizontal and vertical axes as indices 1 to 3. In view type
        // 2 with axes 1 and 3, "4,7" sets x = 4 and z = 7 and keeps the base's y.
        const int h = pick ? pick->plane_axes[0] : 0, vert = pick ? pick->plane_axes[1] : 0;
        const bool standard = type != 0 && type >= -3 && type <= 3;
        if (standard && h >= 1 && h <= 3 && vert >= 1 && vert <= 3 && h != vert) {
            double* axes[3] = {&p_ucs.x, &p_ucs.y, &p_ucs.z};
            *axes[h - 1] = v[0];
            *axes[vert - 1] = v[1];
        } else {
            p_ucs.x = v[0];
            p_ucs.y = v[1];
        }
    } else if (count == 1) {
        // A single value is a distance from base toward toward, measured in world coordinates.
        // From (0,0,0) toward (3,4,0) with 10, the length is 5, f is 2 and the point is (6,8,0).
        if (!base || !toward) return 0;
        const Point3 d{toward->x - base->x, toward->y - base->y, toward->z - base->z};
        const double length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // The negated comparison also rejects a NaN length, as well as base and toward being the
        // same point.
        if (!(length > geom_tolerance)) return 0;
        const double f = v[0] / length;
        const Point3 p{base->x + d.x * f, base->y + d.y * f, base->z + d.z * f};
        // In this case the world point is computed first and the user coordinates are derived from
        // it; the other cases go the other way.
        if (world) *world = p;
        if (ucs) input_world_to_ucs_safe(*doc, ucs, &p, 1);
        return 1;
    } else {
        return 0;
    }
    if (ucs) *ucs = p_ucs;
    if (world) input_ucs_to_world_safe(*doc, world, &p_ucs, 1);
    return 1;
}

int snap_pick_point(Document* doc, PickContext* context, SnapResult* result,
                    PointInputSettings* settings, PickState* state,
                    const PointInputOptions& options, int /*unused*/, double* corner1,
                    double* corner2, int* crossing, int coordinates, int accel_count,
                    const InputAccelerator* accels) {
    SnapResult own{};
    // A local result lets callers pass null and still have snap_find write somewhere.
    if (!result) result = &own;
    ui2_push_arrow_cursor(doc);
    snap_finish_flag(0);
    ui2_cursor_feedback_text(0, nullptr, 0);
    const int r = ui2_point_input(doc, context, result, settings, state, options, accel_count,
                                  accels, coordinates);
    input_prompt2_clear();
    ui2_push_arrow_cursor(doc);

    // Option and tree-item answers are returned without snapping or a rectangle.
    if (context && (context->option_index != 0 || context->tree_item || context->tree_item_second))
        return r;
    if (ui2_abort_flag(-1) || (settings && settings->gizmo_mode == 2)) return r;

    // With no drag, press or typed values, the final position is snapped. A confirmation of kind 2
    // that snapped to nothing ends the selection through the finish flag.
    if (!options.left_drag && !options.left_press_picks && !options.typed_values) {
        snap_find(doc, context, result, settings, state);
        if (result->kind == 0 && input_confirm_kind(-1) == 2) snap_finish_flag(1);
        return r;
    }
    if (context && context->text_typed) return r;
    // The finish flag is not set while the right button is set to pick.
    if (input_confirm_kind(-1) == 2 && state && pick_state_right_button(state, -1) == 0)
        snap_finish_flag(1);
    if (context && context->rectangle_requested) {
        *result = SnapResult{};
        double c1[2] = {0, 0}, c2[2] = {0, 0};
        int reversed = 0;
        // Corners and the crossing flag are written only when the drag succeeds and no abort
        // followed it.
        if (ui2_drag_rectangle(doc, context->cursor_x, context->cursor_y, c1, c2, 1, &reversed) &&
            !ui2_abort_flag(-1)) {
            if (corner1) corner1[0] = c1[0], corner1[1] = c1[1];
            if (corner2) corner2[0] = c2[0], corner2[1] = c2[1];
            if (crossing) *crossing = reversed;
        } else {
            // Clearing the request tells the caller no rectangle was taken.
            context->rectangle_requested = 0;
        }
    }
    return r;
}

int snap_pick_measure_point(Document* doc, PickContext* context, SnapResult* result,
                            PointInputSettings* settings, PickState* state, int coordinates,
                            PointInputOptions options) {
    // options is taken by value, so turning off left_drag does not change the caller's copy.
    options.left_drag = 0;
    return snap_pick_point(doc, context, result, settings, state, options, 0, nullptr, nullptr,
                           nullptr, coordinates);
}

int snap_pick_point_live(Document* doc, PickContext* context, int marker, SnapResult* result,
                         PointInputSettings* settings, PickState* state, int coordinates,
                         int unbound) {
    SnapResult own{};
    if (!result) result = &own;
    // A local context lets the loop write the snapped position when the caller passes null.
    PickContext own_context{};
    if (!context) context = &own_context;
    ui2_push_arrow_cursor(doc);
    snap_finish_flag(0);
    ui2_cursor_feedback_text(0, nullptr, 0);
    doc_point_input_state(doc, 1);
    ui2_abort_flag(0);

    InputContext input;
    // The input context pushed here is popped after the loop; the loop only exits through its
    // break, so the pop always runs.
    ui2_push_input_context(2, &input);
    ui2_apply_marker(marker);
    void* under = nullptr;
    const int under_pane = ui2_mouse_view(&under);
    bool bound = false;
    // The input is bound to the pane under the pointer unless `unbound` is set. A four-pane layout
    // or a missing active view takes raw moves and button-ups instead, and otherwise the active
    // view's pane 0 is bound.
    if (under && under_pane >= 0 && !unbound) {
        ui2_bind_input_view(under, under_pane, 1, 9, -1, -1);
        bound = true;
    } else if (ui2_view_is_four_pane() || !ui2_active_view_window()) {
        ui2_accept_mouse_move(1);
        ui2_accept_button_up(kLeft | kRight);
    } else {
        ui2_bind_input_view(ui2_active_view_window(), 0, 1, 9, -1, -1);
        bound = true;
    }
    ui2_accept_typed_input(static_cast<int>(kAcceptTypedInput));

    bool cancelled = false;
    for (;;) {
        InputEvent event;
        ui2_wait_input_event(&event);
        const int64_t k = event.kind;
        // Every pointer event snaps again and refreshes the feedback, so the text follows the
        // pointer.
        const bool pointer = k <= 0xFFFFFFFFLL && (k & kPointerEvents) != 0;
        if (pointer) {
            ui2_pick_from_event(doc, &event, context, settings);
            snap_find(doc, context, result, settings, state);
            snap_show_feedback(doc, context, result, settings, coordinates);
        }
        const bool drag_end = k == 0x10000 || k == 0x20000 || k == 0x40000;
        if (drag_end || k == kLeftRelease || k == kRightRelease) {
            input_confirm_kind(0);
            int kind = 1;
            // Unbound input confirms with kind 2 on a right release or a left release with
            // modifier bit 4; bound input confirms with kind 2 on a drag end with buttons value 2;
            // everything else confirms with kind 1.
            if (!bound) {
                if (k == kRightRelease || (k == kLeftRelease && (event.modifiers & 4))) kind = 2;
            } else if (drag_end && event.buttons == 2) {
                kind = 2;
            }
            input_confirm_kind(kind);
            view_rubber_set_end(context->snapped.x, context->snapped.y, context->snapped.z);
        }
        bool done = false;
        // A right release sets the confirmation kind but does not end the loop. Only drag ends,
        // left releases, accept and cancel end it.
        if (drag_end || k == kLeftRelease) {
            done = true;
        } else if (k == kInputEventAccept) {
            input_confirm_kind(2);
            done = true;
        } else if (k == kInputEventCancel) {
            ui2_abort_flag(1);
            cancelled = true;
            done = true;
        }
        // Each event is freed before the loop can break, so no event is left allocated.
        ui2_free_input_event(&event);
        if (done) break;
    }
    ui2_pop_input_context();
    ui2_cursor_feedback_mode(0);
    input_prompt2_clear();
    ui2_push_arrow_cursor(doc);
    // A cancel returns before the finish flag and the rubber-band end are touched.
    if (cancelled) return -1;
    if (result->kind == 0 && input_confirm_kind(-1) == 2) snap_finish_flag(1);
    view_rubber_set_end(context->snapped.x, context->snapped.y, context->snapped.z);
    return 0;
}

// 2D texts in the object snap, in window selections and in the extents of a
// drawing, all on the corner boxes of the texts.
#include "drawing2d/text_picking.h"

#include <cfloat>
#include <cmath>

#include "drawing2d/text_measure.h"
#include "drawing2d/texts.h"
#include "foundation/geometry.h"
#include "foundation/grow_array.h"
#include "foundation/pick_records.h"
#include "input/pick_state.h"
#include "input/services_used.h"
#include "input/ucs.h"
#include "model/layers.h"
#include "model/services_used.h"
#include "ogl2/view_projection.h"

namespace {

// Texts are numbered from 1 to text_count. A null table or any index outside that range gives
// nullptr, and text2d_point_by_kind then does nothing.
const TextObject* text_at(const Document& doc, int i) {
    if (doc.texts == nullptr || i < 1 || i > doc.text_count) return nullptr;
    return &doc.texts[i];
}

// Only the plane codes -3..3, with 0 left out, count as standard. These get a camera from
// PlaneCameras and are converted to plane coordinates. Other codes, such as the sheet planes 5 and
// 6, keep the coordinates they come with.
bool is_standard_type(int type) {
    return type != 0 && type >= -3 && type <= 3;
}

// The pick's own camera is used when it has one; otherwise its view transform is used.
const ViewTransform* transform_of(const PickContext* c) {
    return c->camera != nullptr ? c->camera : &c->view;
}

// The corner box as text2d_corner_box measures it now, without a viewport.
bool fresh_box(Document* doc, int i, double corners[4][2]) {
    // Sheet 0 and viewport 0 measure the box in model sizes. A failed measurement gives false, and
    // every caller then skips the text.
    return text2d_corner_box(doc, i, corners, 0, 0, 0) == 0;
}

// The box point of a kind from four corners (bottom left, bottom right, top
// right, top left); false for a kind without one.
bool box_point(const double c[4][2], int kind, double* x, double* y) {
    // The kinds follow the anchor layout. Kinds 1-3 lie on the left edge from bottom to top, 4-6
    // on the middle line and 7-9 on the right edge. For example, kind 5 is the midpoint of bottom
    // left and top right, which is the centre even of a turned box, and kind 8 is the middle of
    // the right edge.
    auto mid = [&](int a, int b) {
        *x = (c[a][0] + c[b][0]) / 2;
        *y = (c[a][1] + c[b][1]) / 2;
    };
    auto corner = [&](int a) {
        *x = c[a][0];
        *y = c[a][1];
    };
    switch (kind) {
        case 1:
            corner(0);
            return true;
        case 2:
            mid(0, 3);
            return true;
        case 3:
            corner(3);
            return true;
        case 4:
            mid(0, 1);
            return true;
        case 5:
            mid(0, 2);
            return true;
        case 6:
            mid(2, 3);
            return true;
        case 7:
            corner(1);
            return true;
        case 8:
            mid(1, 2);
            return true;
        case 9:
            corner(2);
            return true;
        // Any kind outside 1..9, kTextInsideBox included, leaves x and y as they were.
        default:
            return false;
    }
}

// The stored box of text i; a box that was never measured (or went stale)
// is measured first, so a snap never lands on the corners of an empty box.
void stored_box(Document* doc, int i, double corners[4][2]) {
    if (!doc->texts[i].boxValid) text2d_update_box(doc, i, 0, 0);
    for (int k = 0; k < 4; ++k) {
        corners[k][0] = doc->texts[i].corners[k][0];
        corners[k][1] = doc->texts[i].corners[k][1];
    }
}

// Slots 0-2 stay zero and the four vertices fill slots 3..10, so the table needs eleven entries.
// Only the return value decides the result; the edge flag is not read.
bool inside_quad(double x, double y, const double c[4][2]) {
    // 1-based vertex table of the polygon test: vertex k at 2k + 1 and 2k + 2.
    double v[11] = {};
    for (int k = 0; k < 4; ++k) {
        v[2 * (k + 1) + 1] = c[k][0];
        v[2 * (k + 1) + 2] = c[k][1];
    }
    int on_edge = 0;
    return geom_point_in_polygon_2d(x, y, v, 4, &on_edge) != 0;
}

// The cursor and the snapped point of the pick move to (x, y).
void move_pick_to(Document* doc, PickContext* c, double x, double y) {
    // The cursor and the snap are moved together, in view coordinates and in the plane coordinates
    // (s, t) derived from them.
    c->cursor_x = c->snapped_x = x;
    c->cursor_y = c->snapped_y = y;
    double s = 0, t = 0;
    ogl2_view_point_to_plane_coords(doc, c->view_type, transform_of(c), x, y, 0.0, &s, &t);
    c->cursor_plane_s = c->snapped_plane_s = s;
    c->cursor_plane_t = c->snapped_plane_t = t;
    // Only for a non-standard view type is the 3D snap point set, from (x, y) with z = 0, and then
    // expressed in the UCS.
    if (!is_standard_type(c->view_type)) {
        c->snapped = Point3{x, y, 0.0};
        input_world_to_ucs(*doc, &c->snapped_ucs, &c->snapped, 1);
    }
}

int text_layer(Document* doc, int i) {
    return text2d_layer_or_current(doc, i);
}

// The text a leader belongs to, 0 when its serial names none.
int leader_text(const Document& doc, int j) {
    return text2d_point_owner_index(doc, j);
}

// This inclusive test is used for text corners. Leader ends use the strict test below, so a leader
// end lying exactly on the window border is not taken.
bool in_window(double x, double y, double x1, double y1, double x2, double y2) {
    return x >= x1 && x <= x2 && y >= y1 && y <= y2;
}

bool strictly_in_window(double x, double y, double x1, double y1, double x2, double y2) {
    return x > x1 && x < x2 && y > y1 && y < y2;
}

// This lets callers pass the window corners in any order.
void order(double& a, double& b) {
    if (a > b) std::swap(a, b);
}

void widen(double v, double& lo, double& hi) {
    if (v < lo) lo = v;
    if (v > hi) hi = v;
}

// Widens the bounds of the plane by a point (s, t) in that plane.
struct Bounds {
    // These are references to the caller's bounds, so add() widens the output arguments of
    // text2d_extents in place. Any plane code not listed, 0 included, adds nothing.
    double &xmin, &ymin, &zmin, &xmax, &ymax, &zmax;
    double &sxmin, &symin, &sxmax, &symax;
    void add(int plane, double s, double t) {
        switch (plane) {
            case 1:
            case -1:
                widen(s, xmin, xmax);
                widen(t, ymin, ymax);
                break;
            case 2:
            case -2:
                widen(s, xmin, xmax);
                widen(t, zmin, zmax);
                break;
            case 3:
            case -3:
                widen(s, ymin, ymax);
                widen(t, zmin, zmax);
                break;
            case 5:
            case 6:
                widen(s, sxmin, sxmax);
                widen(t, symin, symax);
                break;
            default:
                break;
        }
    }
};

// The cameras of the standard view types, set up once per extents call.
struct PlaneCameras {
    Document* doc;
    // The array is indexed by type + 3, which maps types -3..3 to 0..6. A camera is built on its
    // first use and reused for every later text in the same plane.
    ViewTransform vt[7]{};
    bool made[7]{};
    const ViewTransform* of(int type) {
        // The type must be in -3..3; every caller checks is_standard_type first.
        const int k = type + 3;
        if (!made[k]) {
            ogl2_camera_for_view_type(doc, &vt[k], type, 0.0, 0.0, nullptr);
            made[k] = true;
        }
        return &vt[k];
    }
};

}  // namespace

// =============================================================================
// Box points
// =============================================================================

void text2d_point_by_kind(Document* doc, int text, int kind, double* x, double* y) {
    // This reads the stored corners directly. Unlike stored_box, it does not measure a stale box
    // again.
    const TextObject* t = text_at(*doc, text);
    if (t == nullptr) return;
    box_point(t->corners, kind, x, y);
}

// =============================================================================
// Snap
// =============================================================================

void text2d_snap(Document* doc, PickContext* context, SnapResult* result, PickState* state) {
    // Nothing snaps while the UCS test returns nonzero or when there are no texts.
    if (input_ucs_enabled(doc, -1) != 0 || doc->text_count < 1 || doc->texts == nullptr) return;
    // Without a pick state the mode is 0, so only the inside-box test runs.
    const uint64_t mode = state != nullptr ? state->snap_mode : 0;
    // best is shared across all texts and shrinks with each box-point hit. A later text's box
    // point must therefore be nearer than any earlier box-point hit.
    double best = DBL_MAX;
    for (int i = 1; i <= doc->text_count; ++i) {
        if (!doc_layer_is_visible(*doc, text_layer(doc, i), 0, 0)) continue;
        if (state != nullptr && pick_text_excluded(i, state)) continue;
        if (doc->texts[i].plane != context->view_type) continue;

        int kind = 0;
        double hx = 0, hy = 0;
        if (mode & kSnapTextBoxPoints) {
            double corners[4][2];
            stored_box(doc, i, corners);
            // The loop stops at the first of the nine points that is within the radius and beats
            // best, not at the nearest one. For example, with radius 5 and points 1 and 5 at
            // distances 4 and 2, kind 1 is taken.
            for (int k = 1; k <= 9 && kind == 0; ++k) {
                double px = 0, py = 0;
                box_point(corners, k, &px, &py);
                const double d = std::hypot(px - context->cursor_x, py - context->cursor_y);
                if (d < context->pick_radius && d < best) {
                    kind = k;
                    hx = px;
                    hy = py;
                    best = d;
                }
            }
        }
        // If no box point hits, a cursor inside the freshly measured box counts as a hit. Such a
        // hit does not lower best.
        if (kind == 0) {
            double corners[4][2];
            if (!fresh_box(doc, i, corners) ||
                !inside_quad(context->cursor_x, context->cursor_y, corners))
                continue;
            kind = kTextInsideBox;
            hx = context->cursor_x;
            hy = context->cursor_y;
        }
        // Each hit overwrites the result and moves the pick, so the last hitting text in index
        // order is reported. An inside hit of a later text also replaces an earlier box-point hit.
        result->flags |= kSnapTexts;
        result->text_x = hx;
        result->text_y = hy;
        result->kind = kSnapKindText;
        result->caption = kSnapCaptionText;
        result->text = i;
        result->text_element = kind;
        move_pick_to(doc, context, hx, hy);
    }
}

void text2d_snap_points(Document* doc, PickContext* context, SnapResult* result, PickState* state) {
    int found = 0;
    double best = DBL_MAX, fx = 0, fy = 0;
    for (int j = 1; j <= doc->text_point_count; ++j) {
        // A leader whose serial names no text is skipped, and so is one whose text is on a layer
        // that cannot be changed.
        const int text = leader_text(*doc, j);
        if (text < 1) continue;
        if (!doc_layer_is_changeable(*doc, text_layer(doc, text))) continue;
        if (doc->texts[text].plane != context->view_type) continue;
        double ex = 0, ey = 0;
        text2d_point_position(doc, j, &ex, &ey);
        const double d = std::hypot(ex - context->cursor_x, ey - context->cursor_y);
        // The nearest leader end within the pick radius wins. With two ends at distances 3 and 1
        // and radius 4, the second is taken.
        if (d < context->pick_radius && d < best) {
            best = d;
            found = j;
            fx = ex;
            fy = ey;
        }
    }
    if (found != 0) {
        result->flags = (result->flags & ~kSnapLeaderEnds) | kSnapLeaders;
        result->text_x = fx;
        result->text_y = fy;
        result->kind = kSnapKindLeader;
        result->caption = kSnapCaptionLeader;
        result->leader = found;
        // Unlike text2d_snap, this moves only the snapped point; the cursor and the plane
        // coordinates stay as they are.
        context->snapped_x = fx;
        context->snapped_y = fy;
        return;
    }

    // A leader is to be started at a text: the text snap finds it.
    const uint64_t mode = state != nullptr ? state->snap_mode : 0;
    // The code goes on only when kSnapLeaderEnds is set and kSnapLeaders is clear in the mode.
    if ((mode & (kSnapLeaders | kSnapLeaderEnds)) != kSnapLeaderEnds) return;
    // The cursor is saved first because text2d_snap moves it onto the hit point.
    const double cx = context->cursor_x, cy = context->cursor_y;
    text2d_snap(doc, context, result, state);
    if (result->kind != kSnapKindText) return;
    // The leader starts at the box point of the text nearest to where the
    // user pointed, a real point that callers can show and use.
    const int text = result->text;
    double corners[4][2];
    stored_box(doc, text, corners);
    double nx = cx, ny = cy, nearest = DBL_MAX;
    // All nine points are tried with no radius limit, so one box point is always chosen.
    for (int k = 1; k <= 9; ++k) {
        double px = 0, py = 0;
        box_point(corners, k, &px, &py);
        const double d = std::hypot(px - cx, py - cy);
        if (d < nearest) {
            nearest = d;
            nx = px;
            ny = py;
        }
    }
    // A negative leader carries the negated text index, not the number of an existing leader.
    result->kind = kSnapKindLeader;
    result->caption = kSnapCaptionLeader;
    result->leader = -text;
    result->text_x = nx;
    result->text_y = ny;
    context->snapped_x = nx;
    context->snapped_y = ny;
}

// =============================================================================
// Window selection
// =============================================================================

void text2d_window_select_texts(Document* doc, const PickContext* context, IntList* texts,
                                IntList* leaders, double x1, double y1, double x2, double y2,
                                int mode) {
    // Any mode other than 0 or 1 selects nothing.
    if (mode != 0 && mode != 1) return;
    order(x1, x2);
    order(y1, y2);
    // doc->texts is checked on every pass, so a null table ends the loop at once.
    for (int i = 1; i <= doc->text_count && doc->texts != nullptr; ++i) {
        if (doc->texts[i].plane != context->view_type) continue;
        if (!doc_layer_is_selectable(*doc, text_layer(doc, i))) continue;
        double corners[4][2];
        if (!fresh_box(doc, i, corners)) continue;
        int inside = 0;
        for (const auto& c : corners)
            if (in_window(c[0], c[1], x1, y1, x2, y2)) ++inside;
        // Mode 0 needs all four corners inside the window and mode 1 needs at least one. A text
        // with two corners inside is taken only in mode 1.
        if (mode == 0 ? inside != 4 : inside == 0) continue;
        // A text already in the list is skipped, so repeated window selections add no duplicates.
        if (array_int_find(i, texts) != 0) continue;
        // A failed append ends the whole selection. Everything taken before it stays in the lists
        // and stays marked.
        if (array_int_append(i, texts) < 0) return;
        doc->texts[i].selected = 1;
        const int serial = doc->texts[i].serial;
        // The text's leaders are matched here by serial, and every leader with that serial is
        // taken.
        for (int j = 1; j <= doc->text_point_count; ++j) {
            if (doc->text_points[j].textSerial != serial) continue;
            if (array_int_find(j, leaders) == 0 && array_int_append(j, leaders) < 0) return;
            doc->text_points[j].selected = 1;
        }
    }
}

void text2d_window_select_points(Document* doc, const PickContext* context, IntList* leaders,
                                 double x1, double y1, double x2, double y2, int mode) {
    if (mode != 0 && mode != 1) return;
    order(x1, x2);
    order(y1, y2);
    for (int j = 1; j <= doc->text_point_count; ++j) {
        const int text = leader_text(*doc, j);
        if (text < 1) continue;
        // Leader ends need their text on a changeable layer, while texts above need a selectable
        // layer.
        if (!doc_layer_is_changeable(*doc, text_layer(doc, text))) continue;
        if (doc->texts[text].plane != context->view_type) continue;
        double ex = 0, ey = 0;
        text2d_point_position(doc, j, &ex, &ey);
        if (!strictly_in_window(ex, ey, x1, y1, x2, y2)) continue;
        if (array_int_find(j, leaders) != 0) continue;
        if (array_int_append(j, leaders) < 0) return;
        doc->text_points[j].selected = 1;
    }
}

void text2d_window_select(Document* doc, const PickContext* context, IntList* texts,
                          IntList* leaders, double x1, double y1, double x2, double y2, int mode) {
    text2d_window_select_texts(doc, context, texts, leaders, x1, y1, x2, y2, mode);
    text2d_window_select_points(doc, context, leaders, x1, y1, x2, y2, mode);
    // A leader stays selected only together with its text.
    for (int k = leaders->count; k >= 1; --k) {
        const int j = leaders->items[k];
        // A leader number out of range counts as having no text. It is dropped from the list
        // without touching text_points.
        const int text = j >= 1 && j <= doc->text_point_count ? leader_text(*doc, j) : 0;
        if (text >= 1 && array_int_find(text, texts) != 0) continue;
        if (j >= 1 && j <= doc->text_point_count) doc->text_points[j].selected = 0;
        leaders->items[k] = leaders->items[leaders->count];
        --leaders->count;
    }
}

// =============================================================================
// Extents
// =============================================================================

void text2d_extents(Document* doc, double& xmin, double& ymin, double& zmin, double& xmax,
                    double& ymax, double& zmax, double& sheet_xmin, double& sheet_ymin,
                    double& sheet_xmax, double& sheet_ymax, int plane_filter) {
    // The caller's starting values take part in every comparison, since add only ever widens them.
    Bounds bounds{xmin, ymin,       zmin,       xmax,       ymax,
                  zmax, sheet_xmin, sheet_ymin, sheet_xmax, sheet_ymax};
    PlaneCameras cameras{doc};
    // A text counts when it lies on the filter's plane (4 takes every plane) and its layer is
    // visible. Leaders are tested through their text.
    auto counts = [&](int i) {
        const int plane = doc->texts[i].plane;
        if (plane_filter != 4 && plane != plane_filter) return false;
        return doc_layer_is_visible(*doc, text_layer(doc, i), 0, 0) != 0;
    };
    for (int i = 1; i <= doc->text_count && doc->texts != nullptr; ++i) {
        if (!counts(i)) continue;
        const int plane = doc->texts[i].plane;
        double corners[4][2];
        if (!fresh_box(doc, i, corners)) continue;
        // These are the axis-aligned extremes of the four corners in view coordinates. For
        // standard planes only these two points are converted, not each corner.
        double lo[2] = {corners[0][0], corners[0][1]}, hi[2] = {lo[0], lo[1]};
        for (const auto& c : corners) {
            widen(c[0], lo[0], hi[0]);
            widen(c[1], lo[1], hi[1]);
        }
        if (is_standard_type(plane)) {
            const ViewTransform* vt = cameras.of(plane);
            for (double* p : {lo, hi}) {
                double s = 0, t = 0;
                ogl2_view_point_to_plane_coords(doc, plane, vt, p[0], p[1], 0.0, &s, &t);
                p[0] = s;
                p[1] = t;
            }
        }
        bounds.add(plane, lo[0], lo[1]);
        bounds.add(plane, hi[0], hi[1]);
    }
    for (int j = 1; j <= doc->text_point_count; ++j) {
        const int text = leader_text(*doc, j);
        if (text < 1 || !counts(text)) continue;
        const int plane = doc->texts[text].plane;
        double x = 0, y = 0, z = 0;
        // Leader ends come in world coordinates and go through the model-point conversion. Text
        // boxes go through the view-point conversion instead.
        text2d_point_world(doc, j, text, &x, &y, &z);
        // For non-standard planes, x and y serve directly as plane coordinates and z is dropped.
        double s = x, t = y;
        if (is_standard_type(plane))
            ogl2_model_point_to_plane_coords(doc, plane, cameras.of(plane), x, y, z, &s, &t);
        bounds.add(plane, s, t);
    }
}

// The pick and snap records' operations (see pick_state.h). The snap
// settings are Document words read at start-up; the objects and grid
// switches are the 3D view's display flags.
#include "input/pick_state.h"

#include "app/services_used.h"
#include "input/services_used.h"
#include "foundation/geometry.h"
#include "foundation/vec_matrix.h"

namespace {

// Grouping the three grid bits lets pick_snap_no_grid clear them together and snap_hit_is_not_grid
// test them together.
constexpr uint64_t kGridSnaps = kSnapGridFallback | kSnapAxisTics | kSnapGrid;

// Only adds bits; a false condition leaves the word unchanged and never clears a bit that is
// already set.
void set_if(PickState* state, bool on, uint64_t bits) {
    if (on) state->snap_mode |= bits;
}

// Only the x spacing is tested: a grid with zero x spacing gets no grid snap, whatever its other
// spacings are.
bool grid_spacing_x_set(const Document& doc) {
    return doc.grid_spacing[0] != 0.0;
}

// An empty or unallocated list answers 0 without searching; otherwise a binary search, so each
// list must be kept sorted ascending.
int in_sorted(int value, const IntList& list) {
    if (list.count < 1 || !list.items) return 0;
    return array_int_bsearch(value, &list);
}

}  // namespace

// ---- set-ups ----------------------------------------------------------------------------------

void pick_snap_clear(PickState* state) {
    // The plane constraint and the word are reset, but no_grid_first and the four lists keep their
    // values.
    state->plane_mode = 0;
    state->reference_angle = 0;
    state->plane_point = Point3{};
    state->plane_normal = Point3{};
    state->snap_mode = 0;
}

void pick_snap_from_settings(Document* doc, PickState* state, int a) {
    pick_snap_clear(state);
    const AppSettings& s = doc->settings;
    // Object snaps need the objects display flag. When it is on, faces and face centres are always
    // added, whatever the settings say.
    if (ui2_view_objects(-1, 0)) {
        set_if(state, s.snap_punkt != 0, kSnapPoints);
        set_if(state, s.snap_referenzpunkt != 0, kSnapRefPoints | kSnapGroupRefPoints);
        set_if(state, s.snap_kante != 0, kSnapEdges);
        set_if(state, s.snap_kantenmitte != 0, kSnapEdgeCentres);
        state->snap_mode |= kSnapFaces | kSnapFaceCentres;
    }
    // The grid fallback is set even when grid snapping itself is off.
    state->snap_mode |= kSnapGridFallback;
    set_if(state, s.snap_raster != 0 && grid_spacing_x_set(*doc), kSnapGrid);
    set_if(state, s.snap_axtic != 0, kSnapAxisTics);
    // snap_hilfspunkt is read as two bits. Bit 0 gives the auxiliary points and crossings, bit 1
    // the circle centres: 3 gives both, 2 only the centres.
    if (doc->display.auxiliary_lines) {
        set_if(state, (s.snap_hilfspunkt & 1) != 0,
               kSnapAuxPoints | kSnapAuxLineCrossing | kSnapAuxCircleCrossing);
        set_if(state, (s.snap_hilfspunkt & 2) != 0, kSnapAuxCircleCentres);
    }
    set_if(state, doc->curves_shown != 0, kSnapCurveControlPoints);
    // a = 0 gives no_grid_first 1 and a = 1 gives 0; pick_snap_for_distance passes 0.
    state->no_grid_first = 1 - a;
}

void pick_snap_for_distance(Document* doc, PickState* state) {
    pick_snap_from_settings(doc, state, 0);
    // Face centres stay set when the objects are shown, because only edges and faces are removed.
    state->snap_mode &= ~(kSnapEdges | kSnapFaces);
    // With auxiliary lines shown, points and crossings are forced on even when bit 0 of
    // snap_hilfspunkt is off, and the circle centres are dropped.
    if (doc->display.auxiliary_lines) {
        state->snap_mode &= ~kSnapAuxCircleCentres;
        state->snap_mode |= kSnapAuxPoints | kSnapAuxLineCrossing | kSnapAuxCircleCrossing;
    }
    set_if(state, doc->curves_shown != 0, kSnapCurveControlPoints | kSnapCurvePoints);
}

void pick_snap_grid_and_tics(Document* doc, PickState* state) {
    state->snap_mode |= kSnapGridFallback | kSnapAxisTics;
    // Unlike pick_snap_from_settings, the grid bit here also needs the grid view flag. The
    // existing word is kept and only bits are added.
    set_if(state,
           doc->settings.snap_raster != 0 && ui2_view_grid(-1, 0) != 0 && grid_spacing_x_set(*doc),
           kSnapGrid);
}

void pick_snap_points_edges_faces(PickState* state) {
    state->snap_mode |= kSnapPoints | kSnapRefPoints | kSnapEdges | kSnapEdgeCentres | kSnapFaces;
}
void pick_snap_points(PickState* state) {
    state->snap_mode |= kSnapPoints;
}
void pick_snap_edges(PickState* state) {
    state->snap_mode |= kSnapEdges;
}
void pick_snap_edge_centres(PickState* state) {
    state->snap_mode |= kSnapEdgeCentres;
}
void pick_snap_faces(PickState* state) {
    state->snap_mode |= kSnapFaces;
}
void pick_snap_faces_and_centres(PickState* state) {
    state->snap_mode |= kSnapFaceCentres | kSnapFaces;
}
void pick_snap_group_ref_points(PickState* state) {
    state->snap_mode |= kSnapGroupRefPoints;
}
void pick_snap_face_edges_only(PickState* state) {
    state->snap_mode |= kSnapFaceEdgesOnly;
}
void pick_snap_aux_circles_if_shown(Document* doc, PickState* state) {
    set_if(state, doc->display.auxiliary_lines != 0, kSnapAuxCircles);
}
void pick_snap_aux_lines_if_shown(Document* doc, PickState* state) {
    set_if(state, doc->display.auxiliary_lines != 0, kSnapAuxLines);
}
void pick_snap_dimensions_if_any(Document* doc, PickState* state) {
    set_if(state, dim_used_count(doc) > 0, kSnapDimensions);
}
void pick_snap_texts_if_any(Document* doc, PickState* state) {
    set_if(state, text2d_count(doc, -1) > 0, kSnapTexts);
}
void pick_snap_no_edges(PickState* state) {
    state->snap_mode &= ~kSnapEdges;
}
void pick_snap_no_grid(PickState* state) {
    // Clears all three bits, including the fallback that pick_snap_from_settings always sets.
    state->snap_mode &= ~kGridSnaps;
    state->no_grid_first = 1;
}

// ---- plane constraint ----------------------------------------------------------------------

void pick_constraint_set(PickState* state, int mode, int plane_type, double value) {
    // The mode is stored before the early return, so mode 0 leaves the old plane point and normal
    // in place; pick_constraint_clear behaves the same.
    state->plane_mode = mode;
    if (mode == 0) return;
    int first = 1, second = 2, normal = 3;
    // geom_plane_axes gives the plane's two in-plane axes and its normal axis as indices 1 to 3.
    geom_plane_axes(plane_type, &first, &second, &normal);
    // Maps 1, 2 and 3 to the x, y and z unit vectors; any other index gives the zero vector.
    const auto unit = [](int axis) {
        return Point3{axis == 1 ? 1.0 : 0.0, axis == 2 ? 1.0 : 0.0, axis == 3 ? 1.0 : 0.0};
    };
    const Point3 u = unit(first), v = unit(second);
    // The normal is the cross product of the two in-plane unit axes, so its sign follows their
    // order: axes 1 then 2 give (0,0,1), axes 2 then 1 give (0,0,-1).
    vec_cross(&state->plane_normal, &u, &v);
    // The plane point lies on the normal axis at `value`: normal axis 3 with value 5 gives
    // (0,0,5).
    state->plane_point =
        Point3{normal == 1 ? value : 0.0, normal == 2 ? value : 0.0, normal == 3 ? value : 0.0};
}

void pick_constraint_clear(PickState* state) {
    state->plane_mode = 0;
}

int pick_constraint_mode(const PickState* state) {
    return state->plane_mode;
}

// ---- membership ------------------------------------------------------------------------------

int pick_part_included(int part, const PickState* state) {
    // An empty include list lets every part through; a non-empty one works as a whitelist.
    if (state->include.count < 1) return 1;
    return in_sorted(part, state->include);
}
int pick_part_excluded(int part, const PickState* state) {
    return in_sorted(part, state->excluded_parts);
}
int pick_point_excluded(int point, const PickState* state) {
    return in_sorted(point, state->excluded_points);
}
int pick_text_excluded(int text, const PickState* state) {
    return in_sorted(text, state->excluded_texts);
}
int pick_group_ref_excluded(const PickState* state, int group, int index) {
    // Only one group and reference pair can be excluded at a time, not a list.
    return state->excluded_group == group && state->excluded_group_ref == index ? 1 : 0;
}

// ---- accessors ------------------------------------------------------------------------------

int pick_state_right_button(PickState* state, int value) {
    // Because -1 means read, the flag can never be stored as -1.
    if (value != -1) state->right_button_picks = value;
    return state->right_button_picks;
}

void pick_state_free(PickState* state) {
    array_free(&state->include);
    array_free(&state->excluded_points);
    array_free(&state->excluded_parts);
    array_free(&state->excluded_texts);
}

// bits = 5 (binary 101) gives left_drag 1, left_press_picks 0, typed_values 1 and both tree
// options 0.
void pick_point_input_options(PointInputOptions* options, int bits) {
    options->left_drag = bits & 1;
    options->left_press_picks = (bits >> 1) & 1;
    options->typed_values = (bits >> 2) & 1;
    options->tree_items = (bits >> 3) & 1;
    options->tree_items_second = (bits >> 4) & 1;
}

void pick_store_int(int* place, int value) {
    *place = value;
}

void pick_free_context_list(PickContext* context) {
    // A null context is ignored. clear followed by shrink_to_fit asks the vector to release its
    // storage as well as its items.
    if (!context) return;
    context->item_list.clear();
    context->item_list.shrink_to_fit();
}

// ---- hit tests -------------------------------------------------------------------------------

int snap_hit_is_not_point(const SnapResult* result) {
    // An edge-centre hit counts as a point here and as an edge in snap_hit_is_not_edge, so both
    // tests answer 0 for it.
    return (result->flags & (kSnapPoints | kSnapRefPoints | kSnapEdgeCentres)) == 0 ? 1 : 0;
}
int snap_hit_is_not_edge(const SnapResult* result) {
    return (result->flags & (kSnapEdges | kSnapEdgeCentres)) == 0 ? 1 : 0;
}
int snap_hit_is_not_grid(const SnapResult* result) {
    return (result->flags & kGridSnaps) == 0 ? 1 : 0;
}
int snap_hit_ref_point_part(const SnapResult* result) {
    // Other kinds of hit answer 0 even when result->part is set.
    return (result->flags & kSnapRefPoints) != 0 ? result->part : 0;
}

// The records every pick passes between the input loops, the object snap and
// the commands: where the user pointed (PickContext), what a command snaps to
// and leaves out (PickState), what the snap hit (SnapResult), and the two
// small records of the point input. Plain data, Qt-free, so the model's own
// snaps (lights, curves) fill them too; the operations on them live in
// input/pick_state.h, and the shell fills a PickContext from an event.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/grow_array.h"
#include "foundation/renderer_records.h"
#include "foundation/vec_matrix.h"

// ---- bits of the snap-mode word and of a snap result's hit flags ------------------------
// One bit per test; a hit sets the bit of the test that found it, plus
// refinements (a tic hit 0x30, a crossing 0x1000 or 0x2000, a screen corner
// 0x800000).
inline constexpr uint64_t kSnapPoints = 0x1;
inline constexpr uint64_t kSnapRefPoints = 0x2;
inline constexpr uint64_t kSnapEdges = 0x4;
inline constexpr uint64_t kSnapEdgeCentres = 0x8;
inline constexpr uint64_t kSnapGridFallback = 0x10;  // grid, axis and tic fallback
inline constexpr uint64_t kSnapAxisTics = 0x20;
inline constexpr uint64_t kSnapGrid = 0x40;  // while the grid is shown
inline constexpr uint64_t kSnapAuxPoints = 0x80;
inline constexpr uint64_t kSnapAuxCircleCentres = 0x100;
inline constexpr uint64_t kSnapAuxLines = 0x200;
inline constexpr uint64_t kSnapAuxCircles = 0x400;
inline constexpr uint64_t kSnapObjectTests = 0x800;  // runs the object tests, no test of its own
inline constexpr uint64_t kSnapAuxLineCrossing = 0x1000;  // an auxiliary line crossing an edge
inline constexpr uint64_t kSnapAuxCircleCrossing = 0x2000;
inline constexpr uint64_t kSnapCurveControlPoints = 0x4000;
inline constexpr uint64_t kSnapDimensions = 0x8000;
inline constexpr uint64_t kSnapTexts = 0x10000;
inline constexpr uint64_t kSnapLeaders = 0x20000;
inline constexpr uint64_t kSnapLeaderEnds = 0x40000;
inline constexpr uint64_t kSnapGizmo = 0x80000;
inline constexpr uint64_t kSnapLights = 0x100000;
inline constexpr uint64_t kSnapLightFilter = 0x200000;  // only some lights: the directed ones
inline constexpr uint64_t kSnapViewingRay = 0x400000;
inline constexpr uint64_t kSnapScreenCorner = 0x800000;  // hit flag only
inline constexpr uint64_t kSnapParallelEdges = 0x2000000;
inline constexpr uint64_t kSnapFaces = 0x4000000;
inline constexpr uint64_t kSnapFaceCentres = 0x8000000;
inline constexpr uint64_t kSnapFaceEdgesOnly = 0x10000000;
inline constexpr uint64_t kSnapFrameHook = 0x20000000;
inline constexpr uint64_t kSnapCurveTangents = 0x40000000;
inline constexpr uint64_t kSnapCurvePoints = 0x80000000;
inline constexpr uint64_t kSnapGroupRefPoints = uint64_t{1} << 32;

// ---- PickContext -------------------------------------------------------------------------
// One pick: where the user pointed, in which pane, and where the snap moved
// the point. Owned by the caller, filled from a view point or an event
// (cleared first); the snaps move the snapped fields.
struct PickContext {
    // The pane's camera type (1 top, 2 front, 3 side, -1 to -3 their
    // reverses, 5 axonometric, 6 perspective).
    int view_type = 0;
    int plane_axes[3] = {0, 0, 0};      // the pane's working plane: two axes and the normal
    double pick_radius = 0;             // aperture in view coordinates
    double pitch = 0, yaw = 0;          // the camera's axonometric angles
    double perspective[9] = {};         // the camera's eye, target, angle, near limit, aspect
    int shift = 0, ctrl = 0, alt = 0;   // modifier flags of the event
    double cursor_x = 0, cursor_y = 0;  // the pointer in view coordinates
    double cursor_plane_s = 0, cursor_plane_t = 0;  // the pointer ray on the working plane
    // The snapped point in view coordinates (the cursor while nothing
    // snapped) and in the working plane's coordinates.
    double snapped_x = 0, snapped_y = 0;
    double snapped_plane_s = 0, snapped_plane_t = 0;
    Point3 snapped{};                       // the snapped 3D point
    Point3 snapped_ucs{};                   // the same in the user coordinate system
    ViewTransform view{};                   // a copy of the pane's view transform
    const ViewTransform* camera = nullptr;  // projects model points into the pane
    std::string typed_text;                 // a value typed during point input, 256 characters
    int option_index = 0;                   // option command chosen during point input (0 none)
    int accelerator_command = 0;
    // Items handed over from the project tree and the value sent with them
    // (not 0: the part selection removes the items); freed by
    // pick_free_context_list.
    std::vector<int> item_list;
    int item_value = 0;
    // How the input ended: a press that starts a rectangle, a press that
    // picks, typed text, tree items of the first or the second kind.
    int rectangle_requested = 0;
    int press = 0;
    int text_typed = 0;
    int tree_item = 0;
    int tree_item_second = 0;
    double sheet_x = 0, sheet_y = 0;  // sheet coordinates in the plot view
};

// ---- PickState ---------------------------------------------------------------------------
// What a command snaps to and what it leaves out. Owned by the command,
// zero-initialised by it; pick_state_free frees its lists. The lists are
// sorted ascending (1-based IntLists) and searched by bisection.
struct PickState {
    int part_restriction = 0;  // n >= 1: point, reference-point and edge snaps look at part n only
    int curve_first = 0;       // curve the curve snaps try first
    int curve_skip = 0;        // curve the curve snaps leave out
    int no_grid_first = 0;     // 1: the grid is not tried before the other tests
    int right_button_picks = 0;  // 1: a right release picks like the left one
    IntList include{};           // parts to consider; empty: all (and the grid tests run)
    IntList excluded_points{};
    IntList excluded_parts{};
    IntList excluded_texts{};
    int excluded_group = 0;      // group and reference point index left out
    int excluded_group_ref = 0;  // (both must match)
    // The snap block, cleared as a whole by pick_snap_clear and
    // pick_snap_from_settings: from the plane mode through the word.
    int plane_mode = 0;  // 0 off, 1 snapped points lie on the plane, 2 moved to the working depth
    double reference_angle = 0;  // degrees; an edge within 1 degree of it is parallel
    Point3 plane_point{};
    Point3 plane_normal{};
    uint64_t snap_mode = 0;  // kSnap* bits
};

// ---- SnapResult --------------------------------------------------------------------------
// What one snap hit; cleared to zero before every snap, owned by the caller.
struct SnapResult {
    int kind = 0;           // 0 nothing; otherwise the snap kind
    int caption = 0;        // string-table id of the kind's caption
    int sub_kind = 0;       // marker of a gizmo item; 10 and 11 add "Light source"/"Light spot"
    uint64_t flags = 0;     // hit flags: the kSnap* bit of the test that hit, plus refinements
    int point = 0;          // point number of a point hit
    int edge = 0;           // edge number of an edge hit
    int face = 0;           // face number of a face hit
    int aux_point = 0;      // index of an auxiliary point hit
    int part = 0;           // part of a point, reference point, edge or face hit
    int ref_point = 0;      // index of a reference point hit
    int aux_circle = 0;     // index of an auxiliary circle hit
    int curve = 0;          // curve number of a curve hit
    int curve_point = 0;    // control point, or span of a curve-point hit
    double curve_t = 0;     // position on the span of a curve-point hit
    double curve_step = 0;  // the sampling step (0.02)
    int text = 0;           // 2D text number
    int text_element = 0;   // the element of the text that was hit
    double text_x = 0, text_y = 0;  // snapped position of a text or leader end, in the view's plane
    int leader = 0;         // leader of a leader-end hit; minus the text when it falls back to one
    int element_code = 0;   // screen corner 13, viewing ray 12 or 14, gizmo element 2 to 7
    int light = 0;          // light number of a light hit
    int screen_corner = 0;  // 0 to 3
    int dimension = 0;      // dimension found under the cursor
    int gizmo_item = 0;
    int group = 0;            // group of a group reference point hit
    Point3 vector{};          // face normal in user coordinates (face and face-centre hits)
    int group_ref_point = 0;  // index of a group reference point hit
    int aux_line = 0;         // index of an auxiliary line hit
};

// ---- point input -----------------------------------------------------------------------
// What a command passes to the point input and the snap.
struct PointInputSettings {
    double depth = 0;     // the working depth along the pane's normal axis
    int part_name = 0;    // 1: the feedback shows the part's name instead of the kind's caption
    int gizmo_mode = 0;   // 1: the key G toggles it; 2: switched off with G (no snap after a click)
    int marker_flag = 0;  // non-zero: marker kind 5 at the pointer, zero: kind 3
    // The one-part rule of the picking loops: with one_part set, the first
    // element picked records itself and its part here, and elements of
    // another part are refused.
    int one_part = 0;
    int one_part_first = 0;
    int one_part_part = 0;
};

// The five options of a point input (pick_point_input_options fills them
// from bits 0 to 4; commands pass 5, drag and typed values, or 1).
struct PointInputOptions {
    int left_drag = 0;          // a left-button drag is accepted
    int left_press_picks = 0;   // a left press picks (otherwise it starts a rectangle)
    int typed_values = 0;       // typed values are accepted
    int tree_items = 0;         // project-tree items of the first kind
    int tree_items_second = 0;  // and of the second kind
};

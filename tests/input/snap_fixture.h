// A pick in a pane of a started document beside a fake 3D view, for the
// object-snap tests: an orthographic standard view over a 2000 x 1500
// window centred on the origin with an aperture of 20, or an axonometry or
// a perspective pane.
#pragma once

#include <memory>

#include "foundation/geometry.h"
#include "foundation/pick_records.h"
#include "foundation/renderer_records.h"
#include "input/pick_state.h"
#include "input/point_services.h"
#include "ogl2/view_projection.h"
#include "ogl2/view_transform.h"
#include "fake_view.h"
#include "test_document.h"

namespace kvtest {

struct SnapPane {
    std::unique_ptr<StartedDocument> owned = std::make_unique<StartedDocument>();
    Document* doc = owned->d;
    FakeFrame frame;
    PickContext pick{};
    PickState state{};
    SnapResult result{};
    PointInputSettings settings{};

    SnapPane() {
        show(kRenderObjects, true);
        show(kRenderSolid, false);
        show(kRenderGrid, false);
        look(1);
    }
    ~SnapPane() { pick_state_free(&state); }
    SnapPane(const SnapPane&) = delete;
    SnapPane& operator=(const SnapPane&) = delete;

    void show(uint32_t bit, bool on) {
        frame.view.args.flags = on ? (frame.view.args.flags | bit) : (frame.view.args.flags & ~bit);
    }

    // A standard view (1, 2, 3 or their reverses) or an axonometry (5) with
    // the pitch and yaw given.
    void look(int type, double pitch = 30, double yaw = 30) {
        ViewTransform vt = ogl2_view_transform_default();
        ogl2_camera_set_window(&vt, kViewOrthographic, -1000, 1000, -750, 750, -5000, 5000);
        if (type == 5) {
            ogl2_camera_set_axonometric_view(&vt, pitch, yaw, nullptr, nullptr);
        } else {
            ogl2_camera_set_standard_view(&vt, type, nullptr, nullptr);
        }
        take(vt, type);
        pick.pitch = pitch;
        pick.yaw = yaw;
    }
    // A perspective pane looking down at the origin from (0, -2000, 2000).
    void look_perspective() {
        ViewTransform vt = ogl2_view_transform_default();
        const Point3 eye{0, -2000, 2000}, target{0, 0, 0};
        ogl2_camera_set_look_at(&vt, &eye, &target);
        ogl2_camera_set_window(&vt, kViewPerspective, -0.5, 0.5, -0.375, 0.375, 10, 10000);
        take(vt, 6);
        pick.pick_radius = 0.01;
    }
    void take(const ViewTransform& vt, int type) {
        pick = PickContext{};
        pick.view = vt;
        pick.camera = &pick.view;
        pick.view_type = type;
        geom_plane_axes(type, &pick.plane_axes[0], &pick.plane_axes[1], &pick.plane_axes[2]);
        pick.pick_radius = 20;
    }

    Point3 view_of(Point3 p) const {
        Point3 v{};
        ogl2_camera_project_point(&pick.view, &v, &p);
        return v;
    }
    // The cursor at view (x, y): the snapped fields start there, the plane
    // point and the world point at the working depth 0, as the point input
    // gives them.
    void at(double x, double y) {
        pick.cursor_x = pick.snapped_x = x;
        pick.cursor_y = pick.snapped_y = y;
        ogl2_view_point_to_model_at_depth(*doc, pick.view_type, &pick.view, x, y, 0.0,
                                          &pick.snapped);
        pick.snapped_ucs = pick.snapped;
        ogl2_view_point_to_plane_coords(doc, pick.view_type, &pick.view, x, y, 0.0,
                                        &pick.cursor_plane_s, &pick.cursor_plane_t);
        pick.snapped_plane_s = pick.cursor_plane_s;
        pick.snapped_plane_t = pick.cursor_plane_t;
        result = SnapResult{};
    }
    // The cursor at a model point's view position.
    void at_point(Point3 p, double dx = 0, double dy = 0) {
        const Point3 v = view_of(p);
        at(v.x + dx, v.y + dy);
    }
    int find(uint64_t mode) {
        state.snap_mode = mode;
        snap_find(doc, &pick, &result, &settings, &state);
        return result.kind;
    }
};

}  // namespace kvtest

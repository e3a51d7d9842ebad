// Loops fed by events posted from timers inside their waits, on small models
// in a top view whose window is 0..100 x 0..100 beside a fake 3D view: a
// pane fraction f is the world coordinate 100 f and the aperture is 1.
// Objects are shown, the solid display and the grid are off.
#pragma once

#include <vector>

#include "app/services_used.h"
#include "app/input_context.h"
#include "fake_view.h"
#include "foundation/geometry.h"
#include "input/pick_loops.h"
#include "input/pick_state.h"
#include "input/point_pick.h"
#include "input/selection_set.h"
#include "loop_script.h"
#include "model/document.h"
#include "ogl2/camera_setup.h"
#include "ogl2/render_pass_args.h"
#include "ogl2/view_transform.h"
#include "platform/message_box.h"
#include "test_document.h"
#include "tests/model/mesh_fixture.h"

namespace kvtest {

class PickPane {
public:
    PickPane() {
        ui2_forget_mouse_view();
        ViewTransform& vt = frame.view.transforms[0];
        vt = ogl2_view_transform_default();
        ogl2_camera_set_window(&vt, kViewOrthographic, 0, 100, 0, 100, -1000, 1000);
        ogl2_camera_set_standard_view(&vt, 1, nullptr, nullptr);
        frame.view.pane_types[0] = 1;
        frame.view.cameras[0].type = 1;
        int* axes = frame.view.frames[0].plane_axes;
        geom_plane_axes(1, &axes[0], &axes[1], &axes[2]);
        show(kRenderObjects, true);
        show(kRenderSolid, false);
        show(kRenderGrid, false);
        doc->settings.snap_raster = 0;
        doc->settings.snap_axtic = 0;
        platform_message_box_set_scripted(true);
    }
    ~PickPane() {
        while (ui2_current_input_context()) ui2_pop_input_context();
        ui2_abort_flag(0);
        snap_finish_flag(0);
        ui2_forget_mouse_view();
        ui2_cursor_feedback_mode(0);
        pick_free_selection_sets();
        platform_message_box_set_scripted(false);
    }
    PickPane(const PickPane&) = delete;
    PickPane& operator=(const PickPane&) = delete;

    void show(uint32_t bit, bool on) {
        frame.view.args.flags = on ? (frame.view.args.flags | bit) : (frame.view.args.flags & ~bit);
    }
    WindowHandle win() { return &frame.view; }
    static bool waiting() {
        const InputContext* c = ui2_current_input_context();
        return c && c->waiting;
    }
    // A click at world (x, y) once the loop waits.
    LoopScript& click(double x, double y, int button = 1) {
        return script.then(
            [=, this] { ui2_post_button_up(win(), 0, x / 100, y / 100, button, 0, 1); }, waiting);
    }
    LoopScript& enter() {
        return script.then([] { ui2_post_accept_event(2, 0); }, waiting);
    }
    LoopScript& escape() {
        return script.then([] { ui2_post_cancel_event(512, 0); }, waiting);
    }
    // Text typed for the running input and sent with Enter.
    LoopScript& type(const char* text) {
        return script.then([text] { ui2_post_typed_text(text); }, waiting);
    }
    LoopScript& key(int command) {
        return script.then([command] { ui2_post_accelerator_event(command); }, waiting);
    }
    // A flat polygon at z = 0, counter-clockwise seen from above.
    int flat(const std::vector<Pt>& corners) {
        std::vector<int> loop;
        for (size_t i = 1; i <= corners.size(); ++i) loop.push_back(static_cast<int>(i));
        return add_mesh_part(doc.d, corners, {loop});
    }

    StartedDocument doc;
    FakeFrame frame;
    LoopScript script;
};

inline std::vector<int> list_items(const IntList& l) {
    if (!l.items) return {};
    return std::vector<int>(l.items + 1, l.items + 1 + l.count);
}

}  // namespace kvtest

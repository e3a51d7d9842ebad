// The object snap as a distance measurement runs it on every pointer move:
// snap_find with the distance set-up (points, reference points, edge
// centres, face centres, grid and tics) over the grid model
// (bench/grid_model.h, 2 000 parts) in an axonometry with the solid
// display on, the cursor over one part; beside the baseline in the same
// run: projecting every point of the model once. Target: the snap within
// 0.2x the baseline.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>

#include "app/app_settings.h"
#include "bench/grid_model.h"
#include "foundation/pick_records.h"
#include "foundation/renderer_records.h"
#include "foundation/services_used.h"
#include "input/pick_state.h"
#include "input/point_services.h"
#include "model/layers.h"
#include "model/part_boxes.h"
#include "ogl2/view_projection.h"
#include "ogl2/view_transform.h"
#include "tests/support/fake_view.h"

namespace {

using namespace kvtest;

struct Scene {
    int argc = 1;
    char name[8] = "bench";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    Document* doc = grid_model_build();
    FakeFrame frame;  // the 3D view's display flags: objects and solid shown
    ViewTransform vt{};
    Scene() {
        ui2_read_settings(nullptr, doc);  // the snap settings' coded defaults
        doc_reset_layer_table(&doc->layers);
        doc->current_layer = 1;
        frame.view.args.flags = kRenderObjects | kRenderSolid;
        // An axonometry whose window holds the whole model.
        vt = ogl2_view_transform_default();
        ogl2_camera_set_axonometric_view(&vt, 30, 30, nullptr, nullptr);
        Point3 lo{}, hi{};
        doc_model_extents(doc, &lo, &hi);
        double w[4] = {1e300, -1e300, 1e300, -1e300};
        for (int k = 0; k < 8; ++k) {
            const Point3 c{(k & 1) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 4) ? hi.z : lo.z};
            Point3 v{};
            ogl2_camera_project_point(&vt, &v, &c);
            w[0] = std::min(w[0], v.x);
            w[1] = std::max(w[1], v.x);
            w[2] = std::min(w[2], v.y);
            w[3] = std::max(w[3], v.y);
        }
        ogl2_camera_set_window(&vt, kViewOrthographic, w[0] - 20, w[1] + 20, w[2] - 20, w[3] + 20,
                               -5000, 5000);
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

void BM_SnapFindDistance(benchmark::State& state) {
    Scene& s = scene();
    PickState ps{};
    pick_snap_for_distance(s.doc, &ps);
    PickContext pick{};
    pick.view = s.vt;
    pick.camera = &pick.view;
    pick.view_type = 5;
    pick.pitch = 30;
    pick.yaw = 30;
    pick.plane_axes[0] = 1;
    pick.plane_axes[1] = 2;
    pick.plane_axes[2] = 3;
    pick.pick_radius = (s.vt.x1 - s.vt.x0) * 0.01;
    // Over part 1 (x 0..25, y 0..5), a little beside its point (12, 2).
    Point3 p{12, 2, 0.24}, v{};
    ogl2_camera_project_point(&s.vt, &v, &p);
    PointInputSettings settings{};
    int kinds = 0;
    for (auto _ : state) {
        pick.cursor_x = pick.snapped_x = v.x + 0.1 * pick.pick_radius;
        pick.cursor_y = pick.snapped_y = v.y - 0.1 * pick.pick_radius;
        SnapResult result{};
        snap_find(s.doc, &pick, &result, &settings, &ps);
        kinds += result.kind;
    }
    benchmark::DoNotOptimize(kinds);
    state.counters["kind"] = kinds / static_cast<double>(state.iterations());
    pick_state_free(&ps);
}
BENCHMARK(BM_SnapFindDistance)->Unit(benchmark::kMicrosecond);

// The baseline: every point of the model projected into the view.
void BM_ProjectEveryPoint(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) benchmark::DoNotOptimize(grid_model_project_every_point(*s.doc, s.vt));
}
BENCHMARK(BM_ProjectEveryPoint)->Unit(benchmark::kMicrosecond);

}  // namespace

// The point, edge and face snaps at a cursor over one part of the grid
// model (bench/grid_model.h, 2 000 parts) in a top view, with Alt held so
// that points and edge feet are tested for visibility, beside the baseline
// in the same run: projecting every point of the model once. Target: the
// three snaps within 0.2x the baseline, as the box culling keeps all but a
// few parts out.
#include <benchmark/benchmark.h>

#include "bench/grid_model.h"
#include "foundation/pick_records.h"
#include "foundation/services_used.h"
#include "input/snap_model.h"
#include "ogl2/view_transform.h"

namespace {

struct Scene {
    Document* doc = grid_model_build();
    ViewTransform vt{};
    Scene() {
        // Every layer shown and selectable, the parts on layer 1.
        doc_reset_layer_table(&doc->layers);
        doc->current_layer = 1;
        vt = ogl2_view_transform_default();
        ogl2_camera_set_window(&vt, kViewOrthographic, -20, 1520, -20, 1520, -5000, 5000);
        ogl2_camera_set_standard_view(&vt, 1, nullptr, nullptr);
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

void BM_SnapPointsEdgesFace(benchmark::State& state) {
    Scene& s = scene();
    PickContext pick{};
    pick.view = s.vt;
    pick.camera = &pick.view;
    pick.view_type = 1;
    pick.plane_axes[0] = 1;
    pick.plane_axes[1] = 2;
    pick.plane_axes[2] = 3;
    pick.pick_radius = 15.4;  // 1 % of the window's width
    pick.alt = 1;
    // Over part 1 (x 0..25, y 0..5): a little beside its point (12, 2).
    pick.cursor_x = 12.3;
    pick.cursor_y = 2.2;
    PickState ps{};
    PointInputSettings settings{};
    int kinds = 0;
    for (auto _ : state) {
        SnapResult result{};
        ps.snap_mode = kSnapPoints;
        snap_part_points(s.doc, &pick, &result, &settings, &ps, 1, s.doc->parts.count, nullptr, 0);
        kinds += result.kind;
        result = SnapResult{};
        ps.snap_mode = kSnapEdges | kSnapEdgeCentres;
        snap_edges_all_parts(s.doc, &pick, &result, &settings, &ps);
        kinds += result.kind;
        result = SnapResult{};
        ps.snap_mode = kSnapFaces;
        snap_face(s.doc, &pick, &result, &settings, &ps, nullptr, 0);
        kinds += result.kind;
    }
    benchmark::DoNotOptimize(kinds);
    state.counters["kinds"] = kinds / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SnapPointsEdgesFace)->Unit(benchmark::kMicrosecond);

// The baseline: every point of the model projected into the view.
void BM_ProjectEveryPoint(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) benchmark::DoNotOptimize(grid_model_project_every_point(*s.doc, s.vt));
}
BENCHMARK(BM_ProjectEveryPoint)->Unit(benchmark::kMicrosecond);

}  // namespace

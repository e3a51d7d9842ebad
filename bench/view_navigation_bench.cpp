// The pivot of an orbit over a model of a million points, against projecting
// the same points into the same view and nothing else (the floor of any
// pivot). The view sees the whole model, so every point is weighed.
#include <benchmark/benchmark.h>

#include "model/document.h"
#include "model/geometry_tables.h"
#include "model/part_table.h"
#include "ogl2/camera_setup.h"
#include "ogl2/view_transform.h"
#include "views/view_navigation.h"

namespace {

constexpr int kPartsPerAxis = 10;   // 1000 parts
constexpr int kPointsPerAxis = 10;  // of 1000 points each

Document* lattice_model() {
    static Document* doc = [] {
        auto* d = new Document{};
        doc_set_defaults(d);
        for (int i = 0; i < kPartsPerAxis; ++i)
            for (int j = 0; j < kPartsPerAxis; ++j)
                for (int k = 0; k < kPartsPerAxis; ++k) {
                    const int first = d->points.count + 1;
                    for (int a = 0; a < kPointsPerAxis; ++a)
                        for (int b = 0; b < kPointsPerAxis; ++b)
                            for (int c = 0; c < kPointsPerAxis; ++c)
                                doc_add_point_xyz(d, 0, 20.0 * i + a, 20.0 * j + b, 20.0 * k + c);
                    doc_add_part_with_entry(d, 0, 1, first, d->points.count, 1, 0, 0, 0);
                }
        return d;
    }();
    return doc;
}

// An axonometric view whose window holds the whole model.
ViewTransform whole_model_view() {
    ViewCamera camera{};
    ogl2_camera_record_init(&camera);
    camera.type = kCameraAxonometric;
    camera.pitch = 30;
    camera.yaw = 40;
    camera.x0 = camera.y0 = -400;
    camera.x1 = camera.y1 = 400;
    const double box[6] = {0, 0, 0, 200, 200, 200};
    ViewTransform vt = ogl2_view_transform_default();
    ogl2_camera_setup_axonometric(&vt, &camera, 1.0, box, nullptr, nullptr);
    return vt;
}

void BM_OrbitPivot(benchmark::State& state) {
    Document* doc = lattice_model();
    ViewTransform vt = whole_model_view();
    for (auto _ : state) {
        OrbitPivot pivot{};
        view_orbit_pivot(doc, &vt, &pivot);
        benchmark::DoNotOptimize(pivot);
    }
    state.SetItemsProcessed(state.iterations() * doc->points.count);
}
BENCHMARK(BM_OrbitPivot)->Unit(benchmark::kMillisecond);

void BM_ProjectPointsOnly(benchmark::State& state) {
    Document* doc = lattice_model();
    const ViewTransform vt = whole_model_view();
    const double* coords = doc_point_coordinates(*doc);
    const int n = doc->points.count;
    for (auto _ : state) {
        double sum = 0;
        for (int k = 1; k <= n; ++k) {
            const double* c = coords + 3 * k + 1;
            const Point3 p{c[0], c[1], c[2]};
            Point3 q;
            ogl2_camera_project_point(&vt, &q, &p);
            sum += q.x + q.y;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ProjectPointsOnly)->Unit(benchmark::kMillisecond);

}  // namespace

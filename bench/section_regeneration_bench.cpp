// Regenerating one live section of 200 boards (copy, view beyond the cut
// with hidden edges, hatched cut faces, placement), beside its baseline in
// the same run: the hidden-line extraction of the same boards alone, seen
// as the section sees them. Target: the regeneration within 3x the
// baseline.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <utility>

#include "drawing2d/hidden_lines.h"
#include "drawing2d/section_generation.h"
#include "drawing2d/sections.h"
#include "foundation/geometry.h"
#include "model/bvh.h"
#include "model/change_notify.h"
#include "model/document.h"
#include "model/layers.h"
#include "model/part_boxes.h"
#include "model/part_table.h"
#include "ogl2/face_tessellation.h"
#include "ogl2/view_projection.h"
#include "ogl2/view_transform.h"
#include "tools/make_sample/kitchen_model.h"

namespace {

constexpr int kBoards = 200;

struct Scene {
    Document* doc = nullptr;
    int section = 0;
    ViewTransform camera{};
    int view = 0;
    double alpha = 0, beta = 0;

    Scene() {
        doc = new Document{};
        doc_set_defaults(doc);
        doc_reset(doc);
        doc_asso_live_update(doc, 1);
        // Boards standing on z = 0 in rows: the cut at z = 0 keeps them all
        // and finds one cut face on each.
        for (int b = 0; b < kBoards; ++b) {
            const int p = kitchen::add_board(doc, 150.0 * (b % 20), 100.0 * (b / 20), 0, 100, 50,
                                             20 + (b % 7) * 10, 1, 4);
            doc_part_set_id(doc, p, 1000 + p);
        }
        doc_part_id_max_update(doc);
        for (int p = 1; p <= doc->parts.count; ++p) ogl2_part_triangles_ensure(doc, p);

        section = section_add(doc, 0);
        Section& s = doc->sections[section];
        s.type = 1;
        s.cutPosition = 0;
        s.inputCount = -1;
        s.objectUnits = 1;
        s.ownLayer = 1;
        s.layer = 9;
        s.number = section;
        s.withView = 1;
        s.showHiddenEdges = 1;
        s.hiddenLineType = 2;
        s.hatchType = 1;
        s.hatchAngle = 45;
        s.hatchSpacing = 10;
        s.hatchLineType = 1;
        s.hatchPen = 2;
        s.dimensionStyle = doc->dim_model;

        // The camera the section's view takes: the boards' box in the plane
        // of the view, one percent round it.
        const int c = section_signed_cut_code(s.type);
        view = std::abs(c) == 2 ? c : -c;
        double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
        for (int p = 1; p <= doc->parts.count; ++p) {
            double a[3], b[3];
            doc_part_bounding_box(doc, p, &a[0], &b[0], &a[1], &b[1], &a[2], &b[2]);
            for (int k = 0; k < 3; ++k)
                lo[k] = std::min(lo[k], a[k]), hi[k] = std::max(hi[k], b[k]);
        }
        const double margin = std::hypot(hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]) * 0.01;
        int i1 = 1, i2 = 2, i3 = 3;
        geom_plane_axes(view, &i1, &i2, &i3);
        double x0 = lo[i1 - 1] - margin, x1 = hi[i1 - 1] + margin;
        double y0 = lo[i2 - 1] - margin, y1 = hi[i2 - 1] + margin;
        if (view < 0) std::swap(x0, x1), x0 = -x0, x1 = -x1;
        doc_axo_angles(*doc, &alpha, &beta);
        ogl2_camera_for_view_type_window(doc, &camera, view, alpha, beta, nullptr, x0, x1, y0, y1);
        section_regenerate(doc, section, 1);  // the first drawing and its placement
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

void BM_RegenerateOneSection(benchmark::State& state) {
    Scene& s = scene();
    int faces = 0;
    for (auto _ : state) {
        section_regenerate(s.doc, s.section, 0);
        faces = doc_part_face_count(*s.doc, section_part(*s.doc, s.section));
    }
    state.counters["cut_faces"] = faces;
    state.counters["parts"] = s.doc->parts.count;
}
BENCHMARK(BM_RegenerateOneSection)->Unit(benchmark::kMillisecond);

// The baseline: the hidden-line extraction of the boards from the section's
// view. The copies a regeneration draws are new parts, so the hierarchies
// the extraction casts through are built afresh here too.
void BM_HiddenLinesOfTheBoards(benchmark::State& state) {
    Scene& s = scene();
    IntList list{};
    for (int p = 1; p <= kBoards; ++p) array_int_append(p, &list);
    int pieces = 0;
    for (auto _ : state) {
        for (int p = 1; p <= kBoards; ++p) doc_part_bvh_free(s.doc, p);
        doc_model_bvh_free(s.doc);
        HiddenLineSegment *visible = nullptr, *hidden = nullptr;
        HiddenPoint* points = nullptr;
        int point_count = 0, visible_count = 0, hidden_count = 0;
        hidden_visible_edges(s.doc, &list, 0, 0, &visible, &hidden, &point_count, &visible_count,
                             &hidden_count, &points, s.view, s.alpha, s.beta, &s.camera, 0, 0);
        pieces = visible_count + hidden_count;
        std::free(visible);
        std::free(hidden);
        std::free(points);
    }
    array_free(&list);
    state.counters["pieces"] = pieces;
}
BENCHMARK(BM_HiddenLinesOfTheBoards)->Unit(benchmark::kMillisecond);

}  // namespace

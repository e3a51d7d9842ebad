// The benchmark model of the renderer's hot paths: 500 000 triangles in
// 2 000 parts, each a 5 x 25 grid of quadrilaterals with its 280 edges
// (line types 1..3 and pens 1 and 2), triangulated and with vertex normals.
#pragma once

#include "model/document.h"
#include "model/geometry_tables.h"
#include "model/normals.h"
#include "model/part_table.h"
#include "ogl2/face_tessellation.h"
#include "ogl2/view_transform.h"

namespace grid_model {

constexpr int kParts = 2000;
constexpr int kCols = 25;  // quads along x
constexpr int kRows = 5;   // quads along y

inline int add_grid_part(Document* doc, double x0, double y0) {
    const int first_point = doc->points.count + 1;
    for (int j = 0; j <= kRows; ++j)
        for (int i = 0; i <= kCols; ++i) doc_add_point_xyz(doc, 0, x0 + i, y0 + j, 0.01 * i * j);
    auto point = [&](int i, int j) { return first_point + j * (kCols + 1) + i; };
    const int first_face = doc->faces.count + 1;
    for (int j = 0; j < kRows; ++j) {
        for (int i = 0; i < kCols; ++i) {
            int list[5] = {0, point(i, j), point(i + 1, j), point(i + 1, j + 1), point(i, j + 1)};
            doc_add_face(doc, 0, 4, list);
        }
    }
    auto face = [&](int i, int j) {
        return (i < 0 || j < 0 || i >= kCols || j >= kRows) ? 0 : first_face + j * kCols + i;
    };
    const int first_edge = doc->edges.count + 1;
    for (int j = 0; j <= kRows; ++j) {
        for (int i = 0; i < kCols; ++i) {
            const int a = face(i, j - 1), b = face(i, j);
            doc_add_edge(doc, 0, point(i, j), point(i + 1, j), a ? a : b, a ? b : 0, 1 + i % 3, 1);
        }
    }
    for (int i = 0; i <= kCols; ++i) {
        for (int j = 0; j < kRows; ++j) {
            const int a = face(i - 1, j), b = face(i, j);
            doc_add_edge(doc, 0, point(i, j), point(i, j + 1), a ? a : b, a ? b : 0, 1, 2);
        }
    }
    return doc_add_part_with_entry(doc, 0, 1, first_point, doc->points.count, first_face,
                                   doc->faces.count, first_edge, doc->edges.count);
}

}  // namespace grid_model

// The model, made once and kept for the program's run.
inline Document* grid_model_build() {
    auto* d = new Document{};
    doc_set_defaults(d);
    for (int p = 0; p < grid_model::kParts; ++p)
        grid_model::add_grid_part(d, 30.0 * (p % 50), 10.0 * (p / 50));
    for (int p = 1; p <= d->parts.count; ++p) {
        ogl2_part_triangles_ensure(d, p);
        doc_part_vertex_normals_ensure(d, p);
    }
    return d;
}

// The snap benchmarks' baseline: every point of the model projected into the
// view once; answers the sum of the view x so the work is not optimised away.
inline double grid_model_project_every_point(const Document& doc, const ViewTransform& vt) {
    double sum = 0;
    for (int k = 1; k <= doc.points.count; ++k) {
        Point3 p{}, v{};
        doc_point_xyz(doc, 0, k, &p);
        ogl2_camera_project_point(&vt, &v, &p);
        sum += v.x;
    }
    return sum;
}

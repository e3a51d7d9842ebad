// Building the face and edge buffers of a model of 500 000 triangles in
// 2 000 parts (each a 5 x 25 grid of quadrilaterals with its 280 edges),
// beside one glBufferData of the same number of bytes. Target: within 5x of
// that single upload. The triangles and normals are made once beforehand;
// each iteration drops the display caches and fetches them again. Without a
// display (no GL context) the buffers stay in client memory and the baseline
// is a copy of the same bytes.
#include "platform/gl_headers.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "model/document.h"
#include "model/geometry_tables.h"
#include "model/normals.h"
#include "model/part_table.h"
#include "ogl2/face_tessellation.h"
#include "ogl2/geometry_upload.h"
#include "ogl2/gl_buffers.h"
#include "ogl2/gpu_cache.h"
#include "ogl2/shared_context.h"

namespace {

constexpr int kParts = 2000;
constexpr int kCols = 25;  // quads along x
constexpr int kRows = 5;   // quads along y

bool g_have_gl = false;

int add_grid_part(Document* doc, double x0, double y0) {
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

Document* model() {
    static Document* doc = [] {
        auto* d = new Document{};
        doc_set_defaults(d);
        for (int p = 0; p < kParts; ++p) add_grid_part(d, 30.0 * (p % 50), 10.0 * (p / 50));
        for (int p = 1; p <= d->parts.count; ++p) {
            ogl2_part_triangles_ensure(d, p);
            doc_part_vertex_normals_ensure(d, p);
        }
        return d;
    }();
    return doc;
}

// Bytes of the face and edge buffers of the whole model.
long model_bytes(Document* doc) {
    long bytes = 0;
    for (int p = 1; p <= doc->parts.count; ++p) {
        if (FaceVertexBuffer* f = ogl2_element_face_buffer(doc, p)) bytes += f->buffer.size;
        if (EdgeVertexBuffer* e = ogl2_element_edge_buffer(doc, p, 0)) bytes += e->buffer.size;
    }
    return bytes;
}

void drop_all(Document* doc) {
    for (int p = 1; p <= doc->parts.count; ++p)
        ogl2_element_cache_invalidate(doc, p, 0x8F | 0x3B, 0, 0, 0, 0);
}

void BM_BuildFaceAndEdgeBuffers(benchmark::State& state) {
    Document* doc = model();
    long triangles = 0;
    for (int p = 1; p <= doc->parts.count; ++p) {
        int count = 0;
        const int* corners = nullptr;
        ogl2_part_triangles_get(*doc, p, &count, &corners);
        triangles += count;
    }
    for (auto _ : state) {
        state.PauseTiming();
        drop_all(doc);
        if (g_have_gl) glFinish();
        state.ResumeTiming();
        benchmark::DoNotOptimize(model_bytes(doc));
        if (g_have_gl) glFinish();
    }
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["parts"] = doc->parts.count;
}
BENCHMARK(BM_BuildFaceAndEdgeBuffers)->Unit(benchmark::kMillisecond);

void BM_OneUploadOfTheSameBytes(benchmark::State& state) {
    Document* doc = model();
    drop_all(doc);
    const long bytes = model_bytes(doc);
    std::vector<unsigned char> data(static_cast<size_t>(bytes), 1);
    std::vector<unsigned char> copy(static_cast<size_t>(bytes));
    GLuint name = 0;
    if (g_have_gl) glGenBuffers(1, &name);
    for (auto _ : state) {
        if (g_have_gl) {
            glBindBuffer(GL_ARRAY_BUFFER, name);
            glBufferData(GL_ARRAY_BUFFER, bytes, data.data(), GL_STATIC_DRAW);
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            glFinish();
        } else {
            std::memcpy(copy.data(), data.data(), data.size());
            benchmark::DoNotOptimize(copy.data());
        }
    }
    if (g_have_gl) glDeleteBuffers(1, &name);
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_OneUploadOfTheSameBytes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_XCB_GL_INTEGRATION")) setenv("QT_XCB_GL_INTEGRATION", "xcb_glx", 1);
    const bool display = std::getenv("DISPLAY") != nullptr;
    if (!display) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    g_have_gl = display && CreateDummyContext() >= 0;
    if (g_have_gl) {
        ogl2_make_shared_context_current();
    } else {
        ogl2_buffer_force_missing_entry_points(1);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_have_gl) ogl2_destroy_dummy_context();
    return 0;
}

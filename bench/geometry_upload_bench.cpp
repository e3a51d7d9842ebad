// Building the face and edge buffers of a model of 500 000 triangles in
// 2 000 parts (each a 5 x 25 grid of quadrilaterals with its 280 edges),
// beside one glBufferData of the same number of bytes. Target: within 5x of
// that single upload, built as a frame builds them (batch:1). The triangles
// and normals are made once beforehand; each iteration drops the display
// caches and fetches them again, after two untimed rounds of each (a round
// takes about as long as the minimum time, so the first rounds, which grow
// the heap and the GL stores, would otherwise be most of what is timed).
// Without a display (no GL context) the buffers stay in client memory and
// the baseline is a copy of the same bytes.
#include "platform/gl_headers.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/grid_model.h"
#include "model/document.h"
#include "model/geometry_tables.h"
#include "model/normals.h"
#include "model/part_table.h"
#include "ogl2/face_tessellation.h"
#include "ogl2/geometry_upload.h"
#include "ogl2/gl_buffers.h"
#include "ogl2/gpu_cache.h"
#include "ogl2/shared_buffers.h"
#include "ogl2/shared_context.h"
#include "platform/process_heap.h"

namespace {

bool g_have_gl = false;

Document* model() {
    static Document* doc = grid_model_build();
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

// Builds every part's buffers; with `batch`, their ranges are written in one
// write batch of the stores, as a frame's passes build them (one mapping of
// each store, not one per part). false when a store lost what the batch
// wrote.
bool build_all(Document* doc, bool batch) {
    if (batch) ogl2_shared_buffers_batch_begin();
    benchmark::DoNotOptimize(model_bytes(doc));
    return !batch || ogl2_shared_buffers_batch_end() == 0;
}

// batch:1 builds as a frame does; batch:0 maps a range for each part, as a
// part built on its own outside a frame does.
void BM_BuildFaceAndEdgeBuffers(benchmark::State& state) {
    Document* doc = model();
    const bool batch = g_have_gl && state.range(0) != 0;
    long triangles = 0;
    for (int p = 1; p <= doc->parts.count; ++p) {
        int count = 0;
        const int* corners = nullptr;
        ogl2_part_triangles_get(*doc, p, &count, &corners);
        triangles += count;
    }
    // Two untimed rounds first: the first lays out the heap and the GL
    // stores, the second meets the stores emptied by a drop, which stay until
    // a frame ends (no frame ends here, as none does between a change and the
    // next frame's builds); from the third on every round builds into memory
    // that is already there, as the baseline's repeated upload does.
    bool kept = true;
    for (int round = 0; round < 2; ++round) {
        drop_all(doc);
        kept = build_all(doc, batch) && kept;
        if (g_have_gl) glFinish();
    }
    for (auto _ : state) {
        state.PauseTiming();
        drop_all(doc);
        if (g_have_gl) glFinish();
        state.ResumeTiming();
        kept = build_all(doc, batch) && kept;
        if (g_have_gl) glFinish();
    }
    if (!kept) state.SkipWithError("a store lost what a write batch wrote");
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["parts"] = doc->parts.count;
}
BENCHMARK(BM_BuildFaceAndEdgeBuffers)
    ->ArgName("batch")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);

void BM_OneUploadOfTheSameBytes(benchmark::State& state) {
    Document* doc = model();
    drop_all(doc);
    const long bytes = model_bytes(doc);
    std::vector<unsigned char> data(static_cast<size_t>(bytes), 1);
    std::vector<unsigned char> copy(static_cast<size_t>(bytes));
    GLuint name = 0;
    if (g_have_gl) glGenBuffers(1, &name);
    // As above: two untimed uploads first.
    for (int round = 0; round < 2 && g_have_gl; ++round) {
        glBindBuffer(GL_ARRAY_BUFFER, name);
        glBufferData(GL_ARRAY_BUFFER, bytes, data.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glFinish();
    }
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
    block_heap_setup();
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

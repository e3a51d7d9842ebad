// 100 000 line segments through the line batch (400 flushes of its 16 KB
// buffer into the stream buffer), and through its client-memory fallback,
// beside one glDrawArrays of the same vertices from a buffer prepared
// beforehand with the same pen and line-type state. Target: the batch
// within 2x of that single draw. All draw into the shared context's
// surface and finish. Without a display there is no GL context and nothing
// to compare.
#include "platform/gl_headers.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cstdlib>
#include <vector>

#include "model/line_types.h"
#include "ogl2/gl_buffers.h"
#include "ogl2/line_batch.h"
#include "ogl2/linetype_textures.h"
#include "ogl2/shared_context.h"
#include "ogl2/view_transform.h"
#include "platform/process_heap.h"

namespace {

bool g_have_gl = false;
constexpr int kSegments = 100000;

ViewTransform view() {
    ViewTransform vt = ogl2_view_transform_default();
    ogl2_camera_set_window(&vt, kViewOrthographic, 0, 1000, 0, 1000, -1, 1);
    return vt;
}

// A zigzag polyline over the window, in pens 1..8.
double zig(int i) {
    return (i % 2) * 900.0 + 50.0;
}

// The zigzag through a batch: 400 flushes of its 16 KB buffer.
void draw_zigzag(ViewTransform* vt) {
    LineBatch b;
    ogl2_batch_begin_fixed_scale(&b, vt);
    ogl2_batch_move_to(&b, 0, 0);
    for (int i = 1; i <= kSegments; ++i) {
        if (i % 1000 == 0) ogl2_batch_set_pen(&b, 1 + i / 1000 % 8, 0);
        ogl2_batch_line_to(&b, zig(i), (i % 997) * 1.0);
    }
    ogl2_batch_end(&b);
}

void BM_SegmentsThroughTheBatch(benchmark::State& state) {
    if (!g_have_gl) {
        state.SkipWithError("no GL context");
        return;
    }
    ViewTransform vt = view();
    ogl2_camera_load_gl(&vt);
    for (auto _ : state) {
        draw_zigzag(&vt);
        glFinish();
    }
    state.counters["segments"] = kSegments;
}
BENCHMARK(BM_SegmentsThroughTheBatch)->Unit(benchmark::kMillisecond);

// The same through the batch's fallback for drivers without buffer
// objects: every flush draws from the client buffer. The stream buffer
// should cost no more: a flush writes only a slot whose draws completed, so
// it neither waits for a queued draw nor takes a fresh store.
void BM_SegmentsThroughTheBatchFromClientMemory(benchmark::State& state) {
    if (!g_have_gl) {
        state.SkipWithError("no GL context");
        return;
    }
    ViewTransform vt = view();
    ogl2_camera_load_gl(&vt);
    ogl2_buffer_force_missing_entry_points(1);
    for (auto _ : state) {
        draw_zigzag(&vt);
        glFinish();
    }
    ogl2_buffer_force_missing_entry_points(0);
    state.counters["segments"] = kSegments;
}
BENCHMARK(BM_SegmentsThroughTheBatchFromClientMemory)->Unit(benchmark::kMillisecond);

// The zigzag's vertices as the batch writes them, in one array.
std::vector<LineBatchVertex> zigzag_vertices() {
    std::vector<LineBatchVertex> v;
    v.reserve(2 * static_cast<size_t>(kSegments));
    LineBatchVertex last{0, 0, 0, 1, 1, 0, 0, 0};
    for (int i = 1; i <= kSegments; ++i) {
        const auto pen = static_cast<float>(i < 1000 ? 1 : 1 + i / 1000 % 8);
        last.pen = pen;
        const LineBatchVertex end{
            static_cast<float>(zig(i)), static_cast<float>(i % 997), 0, 1, pen, 0, 0, 0};
        v.push_back(last);
        v.push_back(end);
        last = end;
    }
    return v;
}

// The same vertices from a buffer prepared beforehand, drawn in one call
// with the state the batch draws with (pen colours, line type), so that
// the difference is the batching itself.
void BM_OneDrawOfTheSameVertices(benchmark::State& state) {
    if (!g_have_gl) {
        state.SkipWithError("no GL context");
        return;
    }
    const std::vector<LineBatchVertex> v = zigzag_vertices();
    GLuint name = 0;
    glGenBuffers(1, &name);
    glBindBuffer(GL_ARRAY_BUFFER, name);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(LineBatchVertex)),
                 v.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    ViewTransform vt = view();
    ogl2_camera_load_gl(&vt);
    // A batch only for its drawing state; its own buffers stay unused.
    LineBatch b;
    ogl2_batch_begin_fixed_scale(&b, &vt);
    for (auto _ : state) {
        glBindBuffer(GL_ARRAY_BUFFER, name);
        ogl2_camera_load_gl(&b.transform);
        ogl2_batch_draw_lines(&b, nullptr, static_cast<int>(v.size()));
        ogl2_camera_load_gl(&vt);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glFinish();
    }
    ogl2_batch_end(&b);
    glDeleteBuffers(1, &name);
    state.counters["segments"] = kSegments;
}
BENCHMARK(BM_OneDrawOfTheSameVertices)->Unit(benchmark::kMillisecond);

// For reference: the same vertices without pen or line-type texturing.
void BM_OneUntexturedDraw(benchmark::State& state) {
    if (!g_have_gl) {
        state.SkipWithError("no GL context");
        return;
    }
    const std::vector<LineBatchVertex> v = zigzag_vertices();
    GLuint name = 0;
    glGenBuffers(1, &name);
    glBindBuffer(GL_ARRAY_BUFFER, name);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(LineBatchVertex)),
                 v.data(), GL_STATIC_DRAW);
    ViewTransform vt = view();
    ogl2_camera_load_gl(&vt);
    for (auto _ : state) {
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(4, GL_FLOAT, sizeof(LineBatchVertex), nullptr);
        glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(v.size()));
        glDisableClientState(GL_VERTEX_ARRAY);
        glFinish();
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDeleteBuffers(1, &name);
    state.counters["segments"] = kSegments;
}
BENCHMARK(BM_OneUntexturedDraw)->Unit(benchmark::kMillisecond);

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
        linetype_table_init();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_have_gl) {
        ogl2_linetype_textures_cleanup();
        linetype_table_free();
        ogl2_destroy_dummy_context();
    }
    return 0;
}

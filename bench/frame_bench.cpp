// One shaded frame of a model of 500 000 triangles in 2 000 parts (the
// display-cache benchmark's model) rendered through the render passes into
// the 3D view's off-screen target, beside one draw of the same triangles
// from a single buffer with the same program in the same context. Target:
// the shaded frame within 2x of that draw; the full frame with edges is
// reported beside it. Needs a display (Xvfb); without one nothing runs.
#include "platform/gl_headers.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/grid_model.h"
#include "model/layers.h"
#include "ogl2/frame.h"
#include "ogl2/gl_buffers.h"
#include "ogl2/glsl_programs.h"
#include "ogl2/gpu_cache.h"
#include "ogl2/lights.h"
#include "ogl2/shared_buffers.h"
#include "ogl2/shared_context.h"
#include "ogl2/view_transform.h"
#include "ogl2/viewport.h"
#include "views/proj_display.h"
#include "views/view_camera.h"
#include "platform/process_heap.h"

namespace {

// The side in pixels of the window, of its pane and of the viewport that every benchmark draws
// into.
constexpr int kSize = 512;

// Set in main only after the window's Setup succeeds, and cleared before the window is destroyed;
// the benchmarks dereference it without a check.
Ogl2ProjDisplay* g_window = nullptr;

// Built once, on the first call, which main makes when it constructs the window, so the build
// happens before any timing. The layer table is allocated with its defaults and layer 1 is made
// current.
Document* model() {
    static Document* doc = [] {
        Document* d = grid_model_build();
        // Every part on a visible layer.
        doc_layer_table_alloc(&d->layers, kLayerCount);
        doc_layer_table_defaults(&d->layers);
        d->current_layer = 1;
        // Fetch every face buffer once: the frames draw, they do not build.
        for (int p = 1; p <= d->parts.count; ++p) ogl2_element_face_buffer(d, p);
        // Edge buffers are fetched here as well, so the frame with edges also only draws.
        for (int p = 1; p <= d->parts.count; ++p) ogl2_element_edge_buffer(d, p, 0);
        return d;
    }();
    return doc;
}

// Every step before the loop sets up the camera and fits the model into the view at factor 1.0, so
// only ogl2_render_frame and the finish are timed.
void frame(benchmark::State& state, std::uint32_t flags) {
    Document* doc = model();
    g_window->MakeCurrent();
    RenderPassArgs* args = g_window->pass_args();
    args->flags = flags;
    args->overlay_mode = kOverlayImage;
    ViewCamera* camera = g_window->camera(0);
    view_camera_init(camera, kCameraAxonometric, -360, -360, nullptr);
    view_camera_complete(doc, camera, 0);
    const ViewPaneRect pane{0, 0, kSize, kSize, 1.0};
    ViewTransform* view = g_window->view_transform(0);
    ogl2_camera_fit_model(doc, view, camera, 1.0);
    for (auto _ : state) {
        ogl2_render_frame(doc, args, g_window->render_target_state(), g_window->offscreen(),
                          g_window->accumulation(), g_window->model_canvas(), g_window->subframe(),
                          &pane, camera, view, g_window->pane_frame(0), 0, 0);
        // Without glFinish the loop would time only the queuing of commands, not their completion
        // on the GPU.
        glFinish();
    }
}

void BM_ShadedFrame(benchmark::State& state) {
    frame(state, kRenderObjects | kRenderShaded);
}
BENCHMARK(BM_ShadedFrame)->Unit(benchmark::kMillisecond);

void BM_ShadedFrameWithEdges(benchmark::State& state) {
    frame(state, kRenderObjects | kRenderShaded | kRenderEdges);
}
BENCHMARK(BM_ShadedFrameWithEdges)->Unit(benchmark::kMillisecond);

// All face vertices in one buffer, drawn once with the material program.
void BM_OneDrawOfTheSameTriangles(benchmark::State& state) {
    // Reads each part's face vertices back from the GPU into one host array; a part with no buffer
    // or with name 0 is skipped. The offset locates the part's bytes inside its shared GL buffer.
    Document* doc = model();
    g_window->MakeCurrent();
    std::vector<unsigned char> all;
    for (int p = 1; p <= doc->parts.count; ++p) {
        const FaceVertexBuffer* fb = ogl2_element_face_buffer(doc, p);
        if (!fb || fb->buffer.name == 0) continue;
        const std::size_t at = all.size();
        all.resize(at + std::size_t(fb->buffer.size));
        glBindBuffer(GL_ARRAY_BUFFER, fb->buffer.name);
        glGetBufferSubData(GL_ARRAY_BUFFER, ogl2_shared_buffer_offset(fb->buffer), fb->buffer.size,
                           all.data() + at);
    }
    GLuint name = 0;
    glGenBuffers(1, &name);
    glBindBuffer(GL_ARRAY_BUFFER, name);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(all.size()), all.data(), GL_STATIC_DRAW);
    // Each vertex takes 32 bytes, with the normal at byte 8 and the position at byte 20, three
    // floats each. For 500 000 triangles that is 1.5 million vertices, about 48 MB.
    const GLsizei vertices = GLsizei(all.size() / 32);

    const ViewPaneRect pane{0, 0, kSize, kSize, 1.0};
    ViewTransform* view = g_window->view_transform(0);
    ogl2_set_viewport(&pane);
    ogl2_camera_load_gl(view);
    GlslProgram program{};
    // A nonzero result leaves the fixed-function path with client arrays in place of the program's
    // attributes.
    const bool with_program = ogl2_material_program(&program) == 0;
    for (auto _ : state) {
        // Each iteration clears, enables, draws and then disables the same state, so every
        // iteration starts from the same GL state.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        if (with_program) {
            ogl2_program_begin(&program, nullptr);
            ogl2_lights_setup(view, &program);
            glEnableVertexAttribArrayARB(program.vertex);
            glVertexAttribPointerARB(program.vertex, 3, GL_FLOAT, GL_FALSE, 32,
                                     reinterpret_cast<const void*>(20));
            glEnableVertexAttribArrayARB(program.normal);
            glVertexAttribPointerARB(program.normal, 3, GL_FLOAT, GL_FALSE, 32,
                                     reinterpret_cast<const void*>(8));
        } else {
            ogl2_lights_setup(view, nullptr);
            glEnableClientState(GL_VERTEX_ARRAY);
            glEnableClientState(GL_NORMAL_ARRAY);
            glVertexPointer(3, GL_FLOAT, 32, reinterpret_cast<const void*>(20));
            glNormalPointer(GL_FLOAT, 32, reinterpret_cast<const void*>(8));
        }
        glDrawArrays(GL_TRIANGLES, 0, vertices);
        if (with_program) {
            glDisableVertexAttribArrayARB(program.vertex);
            glDisableVertexAttribArrayARB(program.normal);
            ogl2_program_end(&program);
        } else {
            glDisableClientState(GL_NORMAL_ARRAY);
            glDisableClientState(GL_VERTEX_ARRAY);
        }
        ogl2_lights_off(with_program ? &program : nullptr);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        glFinish();
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDeleteBuffers(1, &name);
    // Three vertices per triangle, counted from the bytes that were actually read back.
    state.counters["triangles"] = vertices / 3;
}
BENCHMARK(BM_OneDrawOfTheSameTriangles)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    block_heap_setup();
    // Sets xcb_glx only when the variable is unset, so a value that is already set is kept.
    if (!std::getenv("QT_XCB_GL_INTEGRATION")) setenv("QT_XCB_GL_INTEGRATION", "xcb_glx", 1);
    // With no display, or no dummy context below, main returns 0 and no benchmark runs.
    if (std::getenv("DISPLAY") == nullptr) return 0;
    QGuiApplication app(argc, argv);
    if (CreateDummyContext() < 0) return 0;
    {
        auto window = std::make_unique<Ogl2ProjDisplay>(model());
        window->resize(kSize, kSize);
        window->show();
        QElapsedTimer timer;
        timer.start();
        // Waits up to 5 s for the window to be exposed, handling events in slices of 50 ms; Setup
        // is attempted even if the wait times out.
        while (!window->isExposed() && timer.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (window->Setup() == 0) {
            g_window = window.get();
            benchmark::Initialize(&argc, argv);
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
        }
        // The pointer is cleared before the unique_ptr destroys the window at the end of the
        // block, and the dummy context is destroyed only after that.
        g_window = nullptr;
    }
    ogl2_destroy_dummy_context();
    return 0;
}

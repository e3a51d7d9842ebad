// The plot view's repaint of an A3 sheet with four model viewports of the
// sample kitchen (four axonometric views, solid, shaded and edged), beside
// the four frames of the 3D renderer alone, on the same pixel rectangles,
// cameras and pass arguments as the sheet gave them, in the same run.
// Target: sheet_vs_frames at most 1.3. Needs a display (Xvfb); without one,
// or without the sample project, nothing runs.
#include "platform/gl_headers.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <ctime>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/app_settings.h"
#include "model/document.h"
#include "ogl2/camera_setup.h"
#include "ogl2/frame.h"
#include "ogl2/shared_context.h"
#include "ogl2/view_transform.h"
#include "platform/window_message.h"
#include "plot/drawing_extents.h"
#include "plot/plot_gl_device.h"
#include "plot/plot_sheets.h"
#include "projectfile/load_project.h"
#include "views/plot_display.h"
#include "views/plot_view_state.h"
#include "views/view_messages.h"
#include "platform/process_heap.h"

namespace {

Ogl2PlotDisplay* g_view = nullptr;

// What the sheet's model viewports handed to the renderer.
struct Frame {
    RenderPassArgs args;
    ViewPaneRect rect;
    ViewCamera camera;
    int row, col;
};
std::vector<Frame> g_frames;
void record(const RenderPassArgs& args, const ViewPaneRect& rect, const ViewCamera& camera, int row,
            int col) {
    g_frames.push_back(Frame{args, rect, camera, row, col});
}

// Seconds on the wall clock and of the process's CPU time. With
// LP_NUM_THREADS=0 the software rasteriser runs on this thread, so the CPU
// time is the GL work as well, and it stays comparable on a loaded machine.
struct Seconds {
    double wall = 0, cpu = 0;
    Seconds& operator+=(const Seconds& o) {
        wall += o.wall;
        cpu += o.cpu;
        return *this;
    }
};

double clock_seconds(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + 1e-9 * double(ts.tv_nsec);
}

Seconds now() {
    return {clock_seconds(CLOCK_MONOTONIC), clock_seconds(CLOCK_PROCESS_CPUTIME_ID)};
}

Seconds since(const Seconds& t0) {
    const Seconds t1 = now();
    return {t1.wall - t0.wall, t1.cpu - t0.cpu};
}

// A repaint that renders the sheet anew (pending), or only recomposes the
// window from the sheet's image of the last one.
Seconds repaint_seconds(uintptr_t pending = 1) {
    platform_send_message(g_view->msg_handle(), kViewMsgRedraw, pending, 0);
    const Seconds t0 = now();
    g_view->PaintNow();
    g_view->MakeCurrent();
    glFinish();
    return since(t0);
}

Seconds frames_seconds() {
    g_view->MakeCurrent();
    PlotRenderTargets t{};
    g_view->GetRenderTargets(&t);
    const Seconds t0 = now();
    for (Frame f : g_frames) {
        ViewTransform vt = ogl2_view_transform_default();
        ogl2_camera_fit_model(&theDocument, &vt, &f.camera, f.rect.aspect);
        ViewPaneFrame pane{};
        ogl2_render_frame(&theDocument, &f.args, t.state, t.buffers, t.frames[0], t.canvas,
                          t.frames[1], &f.rect, &f.camera, &vt, &pane, f.row, f.col);
    }
    glFinish();
    const Seconds s = since(t0);
    ogl2_make_shared_context_current();
    return s;
}

// All three alternate in every iteration, so they meet the same state. The
// recomposing repaint shows what the window costs without the sheet. The
// _cpu counters are the same on the process's CPU time: the swap's copy in
// the X server is not in them.
void BM_SheetWithFourViewportsVsTheirFrames(benchmark::State& state) {
    Seconds sheet, frames, recompose;
    for (auto _ : state) {
        sheet += repaint_seconds();
        frames += frames_seconds();
        recompose += repaint_seconds(0);
    }
    const double n = double(state.iterations());
    state.counters["sheet_ms"] = 1000 * sheet.wall / n;
    state.counters["recompose_ms"] = 1000 * recompose.wall / n;
    state.counters["frames_ms"] = 1000 * frames.wall / n;
    state.counters["sheet_vs_frames"] = frames.wall > 0 ? sheet.wall / frames.wall : 0;
    state.counters["sheet_cpu_ms"] = 1000 * sheet.cpu / n;
    state.counters["frames_cpu_ms"] = 1000 * frames.cpu / n;
    state.counters["sheet_vs_frames_cpu"] = frames.cpu > 0 ? sheet.cpu / frames.cpu : 0;
}
BENCHMARK(BM_SheetWithFourViewportsVsTheirFrames)->Unit(benchmark::kMillisecond);

// An A3 landscape sheet with the kitchen four times, one view in each
// quarter of the drawing area. The sheet's row, 0 when it could not be made.
int add_four_view_sheet(Document* doc) {
    if (plot_create_sheet(doc, "four", 1) != 1) return 0;
    const int row = plot_sheet_count(doc, -1);
    const double width = 16800, height = 11880, margin = 200;
    plot_sheet_set_size(doc, row, width, height);
    plot_sheet_set_offsets(doc, row, margin, margin, margin, margin);
    plot_sheet_set_frame_margins(doc, row, margin, margin, margin, margin);
    plot_sheet_set_frame_mode(doc, row, 1);
    const double turns[4] = {50, 140, 230, 320};
    for (int k = 0; k < 4; ++k) {
        const int col = plot_append_viewport(doc, row);
        if (col < 1) return 0;
        plot_viewport_set_kind(doc, row, col, kPlotKindAxonometric);
        plot_viewport_set_angles(doc, row, col, 23, turns[k]);
        plot_viewport_set_flags(doc, row, col, 0x1 | 0x4 | 0x40 | 0x100);
        double ext[4] = {};
        plot_drawing_extents_2d(doc, 23, turns[k], ext, 0, nullptr);
        plot_viewport_set_scale(doc, row, col, 20);
        plot_viewport_set_window(doc, row, col, ext[0], ext[2], ext[1], ext[3]);
        plot_viewport_set_fixed_window(doc, row, col, 1);
        const double f = plot_viewport_factor(*doc, row, col);
        const double cx = width * (k % 2 == 0 ? 0.25 : 0.75);
        const double cy = height * (k < 2 ? 0.75 : 0.25);
        plot_viewport_set_origin_x(doc, row, col, cx - f * (ext[0] + ext[1]) / 2);
        plot_viewport_set_origin_y(doc, row, col, cy - f * (ext[2] + ext[3]) / 2);
    }
    return row;
}

std::string sample_path() {
    if (const char* given = std::getenv("KV_SAMPLE")) return given;
    // ./kv bench runs in the source tree.
    return "examples/sample.kvo";
}

}  // namespace

int main(int argc, char** argv) {
    block_heap_setup();
    if (!std::getenv("QT_XCB_GL_INTEGRATION")) setenv("QT_XCB_GL_INTEGRATION", "xcb_glx", 1);
    if (std::getenv("DISPLAY") == nullptr) return 0;
    QGuiApplication app(argc, argv);
    if (CreateDummyContext() < 0) return 0;
    doc_set_defaults(&theDocument);
    ui2_read_settings(nullptr, &theDocument);
    doc_reset(&theDocument);
    const int row = projfile_load_project(&theDocument, sample_path().c_str(), 0) == 0
                        ? add_four_view_sheet(&theDocument)
                        : 0;
    if (row == 0) {
        doc_clear(&theDocument);
        ogl2_destroy_dummy_context();
        return 0;
    }
    {
        auto view = std::make_unique<Ogl2PlotDisplay>(&theDocument);
        view->resize(800, 600);
        view->show();
        QElapsedTimer timer;
        timer.start();
        while (!view->isExposed() && timer.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (view->Setup() == 0) {
            // The whole sheet in view, as the fit to the page shows it.
            const PlotViewState s{
                plot_sheet_id(theDocument, row), kPlotViewKeepWindow, -400, 17200, -660, 12540};
            platform_send_message(view->msg_handle(), kViewMsgSetPlotView, 0,
                                  reinterpret_cast<intptr_t>(&s));
            g_view = view.get();
            plot_gl_set_frame_observer(record);
            repaint_seconds();
            plot_gl_set_frame_observer(nullptr);
            if (g_frames.size() == 4) {
                benchmark::Initialize(&argc, argv);
                benchmark::RunSpecifiedBenchmarks();
                benchmark::Shutdown();
            }
        }
        g_view = nullptr;
    }
    doc_clear(&theDocument);
    ogl2_destroy_dummy_context();
    return 0;
}

// The 3D view's repaint with nothing pending (background, model images, 2D
// content, overlays and separator recomposed from textures) beside a
// repaint that renders all four panes, on the sample project in the same
// run. Target: nothing_vs_all at most 0.3. Needs a display (Xvfb); without
// one, or without the sample project, nothing runs.
#include "platform/gl_headers.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/app_settings.h"
#include "model/document.h"
#include "ogl2/shared_context.h"
#include "platform/window_message.h"
#include "projectfile/load_project.h"
#include "views/proj_display.h"
#include "views/view_commands.h"
#include "views/view_messages.h"
#include "platform/process_heap.h"

namespace {

Ogl2ProjDisplay* g_view = nullptr;

using Clock = std::chrono::steady_clock;

double paint_seconds(uintptr_t pending) {
    platform_send_message(g_view->msg_handle(), kViewMsgRedraw, pending, 0);
    const auto t0 = Clock::now();
    g_view->PaintNow();
    g_view->MakeCurrent();
    glFinish();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Both repaints alternate in every iteration, so they meet the same state.
void BM_RepaintNothingPendingVsAllPanes(benchmark::State& state) {
    double nothing = 0, all = 0;
    for (auto _ : state) {
        all += paint_seconds(kViewAllPanes);
        nothing += paint_seconds(0);
    }
    state.counters["nothing_ms"] = 1000 * nothing / double(state.iterations());
    state.counters["all_panes_ms"] = 1000 * all / double(state.iterations());
    state.counters["nothing_vs_all"] = all > 0 ? nothing / all : 0;
}
BENCHMARK(BM_RepaintNothingPendingVsAllPanes)->Unit(benchmark::kMillisecond);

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
    if (projfile_load_project(&theDocument, sample_path().c_str(), 0) != 0) {
        ogl2_destroy_dummy_context();
        return 0;
    }
    {
        auto view = std::make_unique<Ogl2ProjDisplay>(&theDocument);
        view->resize(800, 600);
        view->show();
        QElapsedTimer timer;
        timer.start();
        while (!view->isExposed() && timer.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (view->Setup() == 0 &&
            view_set_four_pane_layout(&theDocument, view->msg_handle(), 3, 5) >= 0 &&
            view->layout() == 2) {
            g_view = view.get();
            benchmark::Initialize(&argc, argv);
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
        }
        g_view = nullptr;
    }
    doc_clear(&theDocument);
    ogl2_destroy_dummy_context();
    return 0;
}

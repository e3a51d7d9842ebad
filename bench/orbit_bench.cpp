// The redraw of one orbit step of the 3D view on projects of 1,000, 10,000
// and 100,000 boards, the project's own (bench/board_project.h's writer) and
// the outside generator's (../shared/bench/make_boards.py beside the source
// tree, or the file KV_MAKE_BOARDS names), with the display a new view
// starts with (shaded, solid, edges, shadow plane, anti-aliasing), in a
// window of 1280 x 800:
//   step_ms: the camera turned by one step, the pane rendered, the window
//     composed and swapped, glFinish;
//   one_draw_ms: in the same context, one draw of the same triangles with
//     the material program and one of the same edges as plain lines;
//     vs_one_draw = step / one draw (target 2);
//   f3d_step_ms: `f3d --edges` on the same triangles (the PLY of the same
//     boards) playing an interaction log of kF3dSteps orbit moves of a left
//     drag, less the same run with a log of no move (its start-up, load and
//     first frame), over kF3dSteps; vs_f3d = step / F3D's step (target 1.0
//     at 100,000 boards). Left out when f3d is not installed.
// BM_OrbitOwnBoards/1 is the step of one board: what a step costs before
// the model's size counts (the clears, the ground plane's draws, the
// multisample resolve, the window's composition and the swap).
// BM_OrbitFlags/100000 draws the outside boards' orbit step with one display
// switch after another taken off, and with every edge through the pen-line
// program's geometry stage, so that the passes' shares of the frame show
// beside each other.
// Needs a display (run it under xvfb-run); without DISPLAY it does nothing.
#include "platform/gl_headers.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/app_settings.h"
#include "bench/outside_boards.h"
#include "model/document.h"
#include "model/drawing_units.h"
#include "model/geometry_tables.h"
#include "ogl2/geometry_upload.h"
#include "ogl2/gl_buffers.h"
#include "ogl2/glsl_programs.h"
#include "ogl2/gpu_cache.h"
#include "ogl2/lights.h"
#include "ogl2/render_passes.h"
#include "ogl2/shared_buffers.h"
#include "ogl2/shared_context.h"
#include "ogl2/view_transform.h"
#include "ogl2/viewport.h"
#include "platform/process_heap.h"
#include "platform/window_message.h"
#include "projectfile/load_project.h"
#include "projectfile/project_writer.h"
#include "tools/make_sample/kitchen_model.h"
#include "views/proj_display.h"
#include "views/view_camera.h"
#include "views/view_messages.h"

extern char** environ;

namespace {

constexpr int kWidth = 1280, kHeight = 800;
constexpr int kF3dSteps = 10;     // orbit moves in F3D's log
constexpr int kF3dStepPx = 6;     // pixels a move
constexpr double kStepDeg = 1.0;  // the viewer's turn a step

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

std::string folder() {
    return kvbench::temp_folder("/tmp/kv_orbit_XXXXXX");
}

// ---- the projects and their PLYs ---------------------------------------------------

// The project's own boards: the kitchen writer's boards in a square, pens
// 1..20 in turn, 700 mm apart.
std::string own_project(int boards) {
    const std::string path = folder() + "/own_" + std::to_string(boards) + ".kvo";
    if (access(path.c_str(), R_OK) == 0) return path;
    auto doc = std::make_unique<Document>();
    unit_set_drawing_unit(doc.get(), "mm", 0);
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(boards))));
    for (int i = 0; i < boards; ++i)
        if (kitchen::add_board(doc.get(), (i % side) * 700.0, (i / side) * 700.0, 0, 600, 19, 720,
                               1 + i % 20) < 0)
            std::abort();
    if (projfile_write_project_body(doc.get(), path.c_str()) != 0) std::abort();
    doc_clear(doc.get());
    return path;
}

// The outside boards' project (its PLY beside it); empty when the generator
// is missing or fails.
std::string outside_project(int boards) {
    return kvbench::outside_project(folder(), boards);
}

// The triangles of a loaded project as a binary PLY (the points of every
// face's triangles, as the viewer draws them).
std::string write_ply(const std::string& project, const std::vector<float>& triangles) {
    const std::string path = project.substr(0, project.size() - 4) + "_triangles.ply";
    if (access(path.c_str(), R_OK) == 0) return path;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    const int vertices = static_cast<int>(triangles.size() / 3);
    std::fprintf(f,
                 "ply\nformat binary_little_endian 1.0\nelement vertex %d\n"
                 "property float x\nproperty float y\nproperty float z\nelement face %d\n"
                 "property list uchar int vertex_indices\nend_header\n",
                 vertices, vertices / 3);
    std::fwrite(triangles.data(), sizeof(float), triangles.size(), f);
    for (int t = 0; t < vertices / 3; ++t) {
        const unsigned char n = 3;
        const int v[3] = {3 * t, 3 * t + 1, 3 * t + 2};
        std::fwrite(&n, 1, 1, f);
        std::fwrite(v, sizeof v, 1, f);
    }
    std::fclose(f);
    return path;
}

// ---- F3D -------------------------------------------------------------------------------

std::string f3d_path() {
    for (const char* p : {"/usr/bin/f3d", "/usr/local/bin/f3d"})
        if (access(p, X_OK) == 0) return p;
    return {};
}

// An interaction log of a left drag of `moves` moves from the window's
// middle to the right; with 0 moves the log holds the press and release only.
std::string f3d_log(int moves) {
    const std::string path = folder() + "/orbit_" + std::to_string(moves) + ".log";
    if (access(path.c_str(), R_OK) == 0) return path;
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) std::abort();
    const int x0 = kWidth / 2 - moves * kF3dStepPx / 2, y = kHeight / 2;
    std::fprintf(f, "# StreamVersion 1.2\n");
    std::fprintf(f, "MouseMoveEvent %d %d 0 0 0 0 0 0\n", x0, y);
    std::fprintf(f, "LeftButtonPressEvent %d %d 0 0 0 0 0 0\n", x0, y);
    for (int i = 1; i <= moves; ++i)
        std::fprintf(f, "MouseMoveEvent %d %d 0 0 0 0 0 0\n", x0 + i * kF3dStepPx, y);
    std::fprintf(f, "LeftButtonReleaseEvent %d %d 0 0 0 0 0 0\n", x0 + moves * kF3dStepPx, y);
    std::fclose(f);
    return path;
}

// Seconds from the spawn to the end of `argv`; negative when it failed.
double run_seconds(const std::vector<std::string>& argv) {
    std::vector<std::string> copy = argv;
    std::vector<char*> args;
    for (auto& s : copy) args.push_back(s.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto t0 = Clock::now();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    const double s = seconds_since(t0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? s : -1;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// F3D's seconds for one orbit move on `ply`: three runs with kF3dSteps
// moves and three without, alternating; 0 when F3D is missing or fails.
double f3d_step_seconds(const std::string& ply) {
    const std::string f3d = f3d_path();
    if (f3d.empty()) return 0;
    const std::string png = folder() + "/f3d.png";
    std::vector<double> with, without;
    for (int i = 0; i < 3; ++i) {
        for (int moves : {kF3dSteps, 0}) {
            const double s =
                run_seconds({f3d, "--edges", "--up=+Z", "--camera-azimuth-angle=30",
                             "--camera-elevation-angle=35", "--resolution",
                             std::to_string(kWidth) + "," + std::to_string(kHeight),
                             "--interaction-test-play=" + f3d_log(moves), "--output=" + png, ply});
            if (s < 0) return 0;
            (moves ? with : without).push_back(s);
        }
    }
    return std::max(0.0, median(with) - median(without)) / kF3dSteps;
}

// ---- the viewer -------------------------------------------------------------------------

// A loaded project in the application's document and a 3D view window on it.
class Scene {
public:
    explicit Scene(const std::string& project) {
        doc_clear(&theDocument);
        doc_set_defaults(&theDocument);
        ui2_read_settings(nullptr, &theDocument);
        doc_reset(&theDocument);
        if (projfile_load_project(&theDocument, project.c_str(), 0) != 0) return;
        view_ = std::make_unique<Ogl2ProjDisplay>(&theDocument);
        view_->resize(kWidth, kHeight);
        view_->show();
        QElapsedTimer timer;
        timer.start();
        while (!view_->isExposed() && timer.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (view_->Setup() != 0) {
            view_.reset();
            return;
        }
        // The first picture builds the buffers; the steps only draw.
        step();
    }
    ~Scene() {
        view_.reset();
        doc_clear(&theDocument);
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Ogl2ProjDisplay* view() { return view_.get(); }

    // One orbit step: the camera turned, the pane drawn and shown.
    double step() {
        ViewCamera* camera = view_->camera(0);
        // Back and forth about the start, so every step sees the same model.
        camera->yaw += (steps_++ % 2 == 0) ? kStepDeg : -kStepDeg;
        platform_send_message(view_->msg_handle(), kViewMsgRedraw, 1, 0);
        const auto t0 = Clock::now();
        view_->PaintNow();
        view_->MakeCurrent();
        glFinish();
        return seconds_since(t0);
    }

private:
    std::unique_ptr<Ogl2ProjDisplay> view_;
    int steps_ = 0;
};

// The drawn parts' face triangles as positions (x, y, z each vertex).
std::vector<float> face_positions(Document* doc) {
    std::vector<float> out;
    std::vector<unsigned char> bytes;
    for (int p = 1; p <= doc->parts.count; ++p) {
        const FaceVertexBuffer* fb = ogl2_element_face_buffer(doc, p);
        if (!fb || fb->buffer.name == 0 || fb->vertex_count <= 0) continue;
        bytes.resize(std::size_t(fb->buffer.size));
        glBindBuffer(GL_ARRAY_BUFFER, fb->buffer.name);
        glGetBufferSubData(GL_ARRAY_BUFFER, ogl2_shared_buffer_offset(fb->buffer), fb->buffer.size,
                           bytes.data());
        for (int v = 0; v < fb->vertex_count; ++v) {
            const FaceVertex* fv = reinterpret_cast<const FaceVertex*>(bytes.data()) + v;
            out.push_back(fv->x);
            out.push_back(fv->y);
            out.push_back(fv->z);
        }
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return out;
}

// The document's edges as line end points.
std::vector<float> edge_positions(Document* doc) {
    std::vector<float> out;
    out.reserve(std::size_t(doc->edges.count) * 6);
    for (int e = 1; e <= doc->edges.count; ++e) {
        for (int end : {std::abs(doc->edges.start[e]), std::abs(doc->edges.end[e])}) {
            Point3 p{};
            doc_point_xyz(*doc, 0, end, &p);
            out.push_back(float(p.x));
            out.push_back(float(p.y));
            out.push_back(float(p.z));
        }
    }
    return out;
}

// One draw of the same triangles with the material program and one of the
// same edges as plain lines, in the window's context, into its back buffer
// at the window's size (not shown).
class OneDraw {
public:
    OneDraw(Ogl2ProjDisplay* view, Document* doc, const std::vector<float>& triangles)
        : view_(view) {
        view->MakeCurrent();
        const std::vector<float> lines = edge_positions(doc);
        glGenBuffers(2, names_);
        glBindBuffer(GL_ARRAY_BUFFER, names_[0]);
        // Positions and one normal a triangle, as the face buffers carry them.
        std::vector<float> faces;
        faces.reserve(triangles.size() * 2);
        for (std::size_t t = 0; t + 9 <= triangles.size(); t += 9) {
            const float* a = &triangles[t];
            const float u[3] = {a[3] - a[0], a[4] - a[1], a[5] - a[2]};
            const float w[3] = {a[6] - a[0], a[7] - a[1], a[8] - a[2]};
            float n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                          u[0] * w[1] - u[1] * w[0]};
            const float l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            for (float& c : n) c = l > 0 ? c / l : 0;
            for (int k = 0; k < 3; ++k) {
                faces.insert(faces.end(), a + 3 * k, a + 3 * k + 3);
                faces.insert(faces.end(), n, n + 3);
            }
        }
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(faces.size() * sizeof(float)), faces.data(),
                     GL_STATIC_DRAW);
        triangle_vertices_ = GLsizei(faces.size() / 6);
        glBindBuffer(GL_ARRAY_BUFFER, names_[1]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(lines.size() * sizeof(float)), lines.data(),
                     GL_STATIC_DRAW);
        line_vertices_ = GLsizei(lines.size() / 3);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    ~OneDraw() {
        view_->MakeCurrent();
        glDeleteBuffers(2, names_);
    }
    OneDraw(const OneDraw&) = delete;
    OneDraw& operator=(const OneDraw&) = delete;

    double seconds() {
        view_->MakeCurrent();
        ViewTransform* vt = view_->view_transform(0);
        const ViewPaneRect pane{0, 0, kWidth, kHeight, double(kWidth) / kHeight};
        const auto t0 = Clock::now();
        ogl2_set_viewport(&pane);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ogl2_camera_load_gl(vt);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        GlslProgram program{};
        const bool with_program = ogl2_material_program(&program) == 0;
        glBindBuffer(GL_ARRAY_BUFFER, names_[0]);
        if (with_program) {
            ogl2_program_begin(&program, nullptr);
            ogl2_lights_setup(vt, &program);
            glEnableVertexAttribArrayARB(program.vertex);
            glVertexAttribPointerARB(program.vertex, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
            glEnableVertexAttribArrayARB(program.normal);
            glVertexAttribPointerARB(program.normal, 3, GL_FLOAT, GL_FALSE, 24,
                                     reinterpret_cast<const void*>(12));
        } else {
            ogl2_lights_setup(vt, nullptr);
            glEnableClientState(GL_VERTEX_ARRAY);
            glEnableClientState(GL_NORMAL_ARRAY);
            glVertexPointer(3, GL_FLOAT, 24, nullptr);
            glNormalPointer(GL_FLOAT, 24, reinterpret_cast<const void*>(12));
        }
        glDrawArrays(GL_TRIANGLES, 0, triangle_vertices_);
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
        glDepthFunc(GL_LEQUAL);
        glBindBuffer(GL_ARRAY_BUFFER, names_[1]);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, nullptr);
        glColor4f(0, 0, 0, 1);
        glDrawArrays(GL_LINES, 0, line_vertices_);
        glDisableClientState(GL_VERTEX_ARRAY);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glDepthFunc(GL_LESS);
        glDisable(GL_DEPTH_TEST);
        glFinish();
        return seconds_since(t0);
    }

private:
    Ogl2ProjDisplay* view_;
    GLuint names_[2] = {0, 0};
    GLsizei triangle_vertices_ = 0, line_vertices_ = 0;
};

// ---- benchmarks ---------------------------------------------------------------------------

// The orbit step beside one draw (both alternating in each iteration) and
// beside F3D's step on the same triangles.
void orbit(benchmark::State& state, const std::string& project) {
    if (project.empty()) {
        state.SkipWithError("no project (make_boards.py missing or failed)");
        return;
    }
    Scene scene(project);
    if (!scene.view()) {
        state.SkipWithError("no view window");
        return;
    }
    const std::vector<float> triangles = face_positions(&theDocument);
    OneDraw one(scene.view(), &theDocument, triangles);
    std::vector<double> steps, draws;
    for (auto _ : state) {
        const double s = scene.step();
        state.SetIterationTime(s);
        steps.push_back(s);
        draws.push_back(one.seconds());
    }
    const double step_s = median(steps), draw_s = median(draws);
    state.counters["step_ms"] = 1000 * step_s;
    state.counters["one_draw_ms"] = 1000 * draw_s;
    state.counters["vs_one_draw"] = draw_s > 0 ? step_s / draw_s : 0;
    state.counters["triangles"] = double(triangles.size() / 9);
    if (const double f3d = f3d_step_seconds(write_ply(project, triangles)); f3d > 0) {
        state.counters["f3d_step_ms"] = 1000 * f3d;
        state.counters["vs_f3d"] = step_s / f3d;
    }
}

void BM_OrbitOwnBoards(benchmark::State& state) {
    orbit(state, own_project(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_OrbitOwnBoards)
    ->Arg(1)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(15)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_OrbitOutsideBoards(benchmark::State& state) {
    orbit(state, outside_project(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_OrbitOutsideBoards)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(15)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The orbit step with the display switches taken off one after another:
// the default display, with thin edges as quads, without anti-aliasing,
// without the shadow plane, without edges, without solid (so without the
// solid depth pass), and the shaded faces alone. Each iteration draws
// every variant once, so that all meet the same load.
void BM_OrbitFlags(benchmark::State& state) {
    Scene scene(outside_project(static_cast<int>(state.range(0))));
    if (!scene.view()) {
        state.SkipWithError("no project or no view window");
        return;
    }
    RenderPassArgs* args = scene.view()->pass_args();
    const std::uint32_t start = args->flags;
    struct Variant {
        const char* name;
        std::uint32_t off;
        bool plain_lines = true;  // the plain pen-line program for thin lines
    };
    static constexpr Variant kVariants[] = {
        {"default_ms", 0},
        {"quads_for_thin_lines_ms", 0, false},
        {"no_antialias_ms", kRenderAntialias},
        {"no_shadow_ms", kRenderShadowPlane},
        {"no_edges_ms", kRenderEdges},
        {"no_solid_ms", kRenderSolid},
        {"no_hatching_ms", kRenderHatching},
        {"faces_only_ms", kRenderAntialias | kRenderShadowPlane | kRenderEdges | kRenderSolid |
                              kRenderAllAxes | kRenderSmallAxes | kRenderHatching},
    };
    std::vector<std::vector<double>> seconds(std::size(kVariants));
    for (auto _ : state) {
        double total = 0;
        for (std::size_t v = 0; v < std::size(kVariants); ++v) {
            args->flags = start & ~kVariants[v].off;
            ogl2_plain_pen_lines(kVariants[v].plain_lines ? 1 : 0);
            scene.step();  // the first picture of a switch may build buffers
            const double s = scene.step();
            seconds[v].push_back(s);
            total += s;
        }
        state.SetIterationTime(total);
    }
    args->flags = start;
    ogl2_plain_pen_lines(1);
    for (std::size_t v = 0; v < std::size(kVariants); ++v)
        state.counters[kVariants[v].name] = 1000 * median(seconds[v]);
}
BENCHMARK(BM_OrbitFlags)
    ->Arg(100000)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    block_heap_setup();
    if (!std::getenv("QT_XCB_GL_INTEGRATION")) setenv("QT_XCB_GL_INTEGRATION", "xcb_glx", 1);
    if (std::getenv("DISPLAY") == nullptr) return 0;
    QGuiApplication app(argc, argv);
    if (CreateDummyContext() < 0) return 0;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    doc_clear(&theDocument);
    ogl2_destroy_dummy_context();
    return 0;
}

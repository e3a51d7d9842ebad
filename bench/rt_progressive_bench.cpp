// The progressive ray tracer's first whole pass against POV-Ray 3.7 on the
// sample kitchen, in the same run. The program starts with the sample (its
// opening view), the camera of the 3D view's pane is fitted to 640 x 480,
// and the job gets the viewer's default ray-trace settings.
//   ours: from rt_start_job to the first progress message that reports 1
//     sample per pixel, refreshes asked one after another (one in flight),
//     one worker per processor;
//   POV-Ray: the same scene exported to a .pov file (the job's own
//     triangles with their vertex normals and colours, the Document's
//     lights, the same camera and sky) and rendered by `povray +W640 +H480
//     -A -D +WT<cores>` as a process in a temporary folder, from the spawn
//     to its end. It runs at the priority of our workers (nice 19), so both
//     meet the same competition on a busy machine.
// Counters: ours_s, povray_s and vs_povray = ours / POV-Ray (target at most
// 1). Needs a display (run it under xvfb-run) and the sample project;
// without them nothing runs. Without povray only ours is measured.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "model/document.h"
#include "ogl2/camera_setup.h"
#include "ogl2/view_transform.h"
#include "platform/message_box.h"
#include "platform/registry.h"
#include "platform/window_message_qt.h"
#include "raytracer/rt_film.h"
#include "raytracer/rt_job.h"
#include "raytracer/rt_lights.h"
#include "raytracer/rt_scene.h"
#include "shell/dovud_app.h"
#include "shell/main_frame.h"
#include "views/proj_display.h"
#include "platform/process_heap.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 640;
constexpr int kHeight = 480;

RtSettings g_settings{};
std::string g_folder;  // the temporary folder of the .pov file
bool g_povray = false;

// Counts the progress messages posted to it.
class Sink : public QObject {
public:
    int got = 0;
    bool event(QEvent* e) override {
        if (e->type() == PlatformMessageEvent::event_type()) {
            if (static_cast<PlatformMessageEvent*>(e)->message == kRtProgressMessage) ++got;
            return true;
        }
        return QObject::event(e);
    }
};

// Seconds from the start of a job to its first whole pass; negative when
// the job cannot start or no pass comes within a minute.
double first_pass_seconds() {
    Sink sink;
    RtJobHandle job{};
    RtImage* image = nullptr;
    const auto t0 = Clock::now();
    if (rt_start_job(&theDocument, &job, &image, &g_settings) < 0) return -1;
    double seconds = -1;
    int asked = 0;
    while (std::chrono::duration<double>(Clock::now() - t0).count() < 60) {
        if (sink.got == asked) {
            if (asked > 0 && image->samples_per_pixel >= 1) {
                seconds = std::chrono::duration<double>(Clock::now() - t0).count();
                break;
            }
            rt_request_refresh(&job, &sink, asked++);
        }
        // Sleeps until the next event: the workers keep every core.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    rt_stop_job(&job);
    rt_image_release(image);
    return seconds;
}

// ---- the scene for POV-Ray --------------------------------------------------------------

void vec(std::ofstream& f, const float* v) {
    f << '<' << v[0] << ',' << v[1] << ',' << v[2] << '>';
}

// The job's own scene (the same build), camera and lights as a .pov file.
bool write_pov(const std::string& path) {
    RtScene scene{};
    RtShadeContext ctx{};
    RtSettings job = g_settings;
    if (rt_build_scene(&theDocument, &scene, &ctx, 1, &job) < 0) return false;
    std::ofstream f(path);
    f.precision(9);
    f << "#version 3.7;\n"
      << "global_settings { assumed_gamma 1.0 ambient_light rgb <" << job.ambient[0] << ','
      << job.ambient[1] << ',' << job.ambient[2] << "> max_trace_level 128 }\n";

    // Camera: the job's own, with rays through the window at distance 1
    // along the view (perspective) or from the window's plane (orthographic).
    const ViewTransform& vt = job.view;
    RtCamera cam{};
    if ((vt.kind == 1 ? rt_camera_setup_orthographic(&cam, &job)
                      : rt_camera_setup_perspective(&cam, &job)) != 0)
        return false;
    const double xc = (vt.x0 + vt.x1) / 2, yc = (vt.y0 + vt.y1) / 2;
    const double w = vt.x1 - vt.x0, h = vt.y1 - vt.y0;
    float centre[3], right[3], up[3];
    for (int k = 0; k < 3; ++k) {
        centre[k] = static_cast<float>(xc * cam.right[k] + yc * cam.up[k]);
        right[k] = static_cast<float>(w * cam.right[k]);
        up[k] = static_cast<float>(h * cam.up[k]);
    }
    float location[3], direction[3];
    for (int k = 0; k < 3; ++k) {
        location[k] = cam.origin[k] + (vt.kind == 1 ? centre[k] : 0.0f);
        direction[k] = cam.direction[k] + (vt.kind == 1 ? 0.0f : centre[k]);
    }
    f << (vt.kind == 1 ? "camera { orthographic location " : "camera { perspective location ");
    vec(f, location);
    f << " direction ";
    vec(f, direction);
    f << " right ";
    vec(f, right);
    f << " up ";
    vec(f, up);
    f << " }\n";

    // The sky: nadir straight down to zenith straight up.
    if (ctx.environment.kind == kRtEnvironmentSky) {
        float zenith[3];
        for (int k = 0; k < 3; ++k)
            zenith[k] = ctx.environment.nadir[k] + ctx.environment.zenith_minus_nadir[k];
        f << "sky_sphere { pigment { gradient z color_map { [0 rgb ";
        vec(f, ctx.environment.nadir);
        f << "] [1 rgb ";
        vec(f, zenith);
        f << "] } scale 2 translate -z } }\n";
    }

    // Lights: the colours without the factor pi the job keeps.
    for (int i = 0; i < ctx.light_count; ++i) {
        const RtLight& L = ctx.lights[i];
        if (L.kind != kRtLightDocument) continue;
        const float c[3] = {L.colour[0] / 3.14159265f, L.colour[1] / 3.14159265f,
                            L.colour[2] / 3.14159265f};
        f << "light_source { ";
        vec(f, L.position);
        f << " color rgb ";
        vec(f, c);
        if (L.flags & kRtLightCone) {
            const float at[3] = {L.position[0] + L.direction[0], L.position[1] + L.direction[1],
                                 L.position[2] + L.direction[2]};
            const double angle = std::acos(L.cos_half_cone) * 180 / 3.14159265358979;
            f << " spotlight point_at ";
            vec(f, at);
            f << " radius " << angle << " falloff " << angle;
        }
        if (L.flags & kRtLightFalloff) f << " fade_distance 1 fade_power 2";
        if (!(L.flags & kRtLightShadows)) f << " shadowless";
        f << " }\n";
    }

    // The triangles as one mesh with a texture per material.
    const int n = scene.triangle_count;
    std::vector<const RtMaterial*> materials;
    std::vector<int> texture(n + 1, 0);
    for (int k = 1; k <= n; ++k) {
        const RtMaterial* m = ctx.records[k].material;
        size_t j = 0;
        while (j < materials.size() && materials[j] != m) ++j;
        if (j == materials.size()) materials.push_back(m);
        texture[k] = static_cast<int>(j);
    }
    f << "mesh2 {\n vertex_vectors { " << 3 * n;
    for (int k = 1; k <= n; ++k)
        for (int c = 0; c < 3; ++c) {
            const RtTriangle& t = scene.triangles[k];
            const float p[3] = {t.x[c], t.y[c], t.z[c]};
            f << ",\n  ";
            vec(f, p);
        }
    f << " }\n normal_vectors { " << 3 * n;
    for (int k = 1; k <= n; ++k)
        for (int c = 0; c < 3; ++c) {
            f << ",\n  ";
            vec(f, ctx.records[k].normals[c]);
        }
    f << " }\n texture_list { " << materials.size();
    for (const RtMaterial* m : materials) {
        f << ",\n  texture { pigment { rgb";
        const float white[3] = {1, 1, 1};
        vec(f, m ? m->diffuse : white);
        if (m && m->transparent) f << " transmit " << m->transparency;
        f << " } finish { ambient 0 emission 0 diffuse " << (m ? m->diffuse_factor : 1.0f);
        if (m && m->reflective) f << " reflection " << m->reflectivity;
        f << " } }";
    }
    f << " }\n face_indices { " << n;
    for (int k = 1; k <= n; ++k)
        f << ",\n  <" << 3 * (k - 1) << ',' << 3 * (k - 1) + 1 << ',' << 3 * (k - 1) + 2 << ">, "
          << texture[k];
    f << " }\n}\n";
    rt_scene_free(&scene);
    rt_shade_context_free(&ctx);
    return f.good();
}

// Seconds POV-Ray takes for the exported scene; negative when it fails.
double povray_seconds() {
    const std::string threads = "+WT" + std::to_string(std::thread::hardware_concurrency());
    const std::string size_w = "+W" + std::to_string(kWidth);
    const std::string size_h = "+H" + std::to_string(kHeight);
    const auto t0 = Clock::now();
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        // POV-Ray writes only below its working folder.
        if (chdir(g_folder.c_str()) != 0) _exit(127);
        (void)setpriority(PRIO_PROCESS, 0, 19);
        if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(127);
        execlp("povray", "povray", "scene.pov", "+Oscene.png", size_w.c_str(), size_h.c_str(), "-A",
               "-D", threads.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Both alternate in every iteration, so they meet the same machine.
void BM_FirstPassVsPovray(benchmark::State& state) {
    double ours = 0, pov = 0;
    for (auto _ : state) {
        const double a = first_pass_seconds();
        if (a < 0) {
            state.SkipWithError("the ray-trace job gave no whole pass");
            return;
        }
        ours += a;
        if (g_povray) {
            const double b = povray_seconds();
            if (b < 0) {
                state.SkipWithError("povray failed");
                return;
            }
            pov += b;
        }
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_s"] = ours / n;
    if (g_povray) {
        state.counters["povray_s"] = pov / n;
        state.counters["vs_povray"] = pov > 0 ? ours / pov : 0;
    }
}
BENCHMARK(BM_FirstPassVsPovray)->Unit(benchmark::kMillisecond)->Iterations(3);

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
    const std::string sample = sample_path();
    if (access(sample.c_str(), R_OK) != 0) {
        std::fprintf(stderr, "%s cannot be read: nothing is measured\n", sample.c_str());
        return 0;
    }
    QApplication qt(argc, argv);
    platform_message_box_set_scripted(true);
    auto app = std::make_unique<CDovudApp>(std::vector<std::string>{sample});
    if (!app->InitInstance()) {
        std::fprintf(stderr, "the program did not start: nothing is measured\n");
        return 0;
    }
    int rc = 0;
    Ogl2ProjDisplay* view = app->main_window() ? app->main_window()->proj_display() : nullptr;
    if (!view || theDocument.parts.count == 0) {
        std::fprintf(stderr, "the sample did not open in the 3D view: nothing is measured\n");
    } else {
        // Let the opening view reach the pane.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // The pane's camera at 640 x 480, as a trace in a window of its own
        // takes it, with the default options.
        view_rt_options(theDocument, &g_settings);
        g_settings.width = kWidth;
        g_settings.height = kHeight;
        g_settings.view = ogl2_view_transform_default();
        ViewCamera camera = *view->camera(0);
        ogl2_camera_fit_model(&theDocument, &g_settings.view, &camera, double(kWidth) / kHeight);

        char folder[] = "/tmp/kv_rt_bench_XXXXXX";
        if (mkdtemp(folder)) {
            g_folder = folder;
            g_povray = write_pov(g_folder + "/scene.pov") && povray_seconds() >= 0;
            if (!g_povray) std::fprintf(stderr, "povray is not available: only ours is measured\n");
        }
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        if (!g_folder.empty()) {
            for (const char* name : {"/scene.pov", "/scene.png"})
                std::remove((g_folder + name).c_str());
            rmdir(g_folder.c_str());
        }
    }
    app->ExitInstance();
    app.reset();
    return rc;
}

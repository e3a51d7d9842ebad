// Start to first picture of projects of 1,000, 10,000 and 100,000 boards
// (8 points, 6 faces, 12 triangles, 12 edges each), the viewer as its own
// process beside F3D on the same boards, each 3 times, interleaved:
//   viewer: `kavro-viewer FILE -quit` with KV_REPORT_TIMES set, from the
//     spawn to its "first-frame" report; its peak memory; its exit, from its
//     "windows-closed" report to the end of the process (target 0.5 s);
//   F3D: `f3d --output PNG --resolution 1280,800 FILE.ply`, from the spawn
//     to its end; its peak memory. Left out when f3d is not installed.
// Counters: first_frame_s, exit_s, peak_mb, and with F3D f3d_s, f3d_mb,
// vs_f3d (target 1.2) and memory_vs_f3d (target 2.5).
//   BM_OutsideBoards does the same on the boards of the outside generator
// (../shared/bench/make_boards.py beside the source tree, or the file that
// KV_MAKE_BOARDS names), made at run time with its own PLY of the same
// triangles: every board a part with reference points, edge pens 1..20 and
// line types 1..10. Targets: vs_f3d 1.5, memory_vs_f3d 2.5, exit 0.5 s.
// Needs a display (run it under xvfb-run); without DISPLAY it does nothing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "bench/outside_boards.h"
#include "model/document.h"
#include "projectfile/project_writer.h"
#include "tools/make_sample/kitchen_model.h"
#include "platform/process_heap.h"

extern char** environ;

namespace {

constexpr double kBoardX = 600, kBoardY = 19, kBoardZ = 720, kPitch = 700;

double now_s() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

std::string folder() {
    return kvbench::temp_folder("/tmp/kv_first_frame_XXXXXX");
}

// Board i stands on a square grid.
void board_origin(int i, int boards, double* x, double* y) {
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(boards))));
    *x = (i % side) * kPitch;
    *y = (i / side) * kPitch;
}

std::string write_project(int boards) {
    const std::string path = folder() + "/boards_" + std::to_string(boards) + ".kvo";
    auto doc = std::make_unique<Document>();
    unit_set_drawing_unit(doc.get(), "mm", 0);
    for (int i = 0; i < boards; ++i) {
        double x, y;
        board_origin(i, boards, &x, &y);
        if (kitchen::add_board(doc.get(), x, y, 0, kBoardX, kBoardY, kBoardZ, 1 + i % 20, 0) < 0)
            std::abort();
    }
    if (projfile_write_project_body(doc.get(), path.c_str()) != 0) std::abort();
    doc_clear(doc.get());
    return path;
}

// The same boards as a binary PLY of triangles.
std::string write_ply(int boards) {
    const std::string path = folder() + "/boards_" + std::to_string(boards) + ".ply";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    std::fprintf(f,
                 "ply\nformat binary_little_endian 1.0\nelement vertex %d\n"
                 "property float x\nproperty float y\nproperty float z\nelement face %d\n"
                 "property list uchar int vertex_indices\nend_header\n",
                 8 * boards, 12 * boards);
    for (int i = 0; i < boards; ++i) {
        double x, y;
        board_origin(i, boards, &x, &y);
        const double px[8] = {x, x + kBoardX, x + kBoardX, x, x, x + kBoardX, x + kBoardX, x};
        const double py[8] = {y, y, y + kBoardY, y + kBoardY, y, y, y + kBoardY, y + kBoardY};
        for (int k = 0; k < 8; ++k) {
            const float v[3] = {static_cast<float>(px[k]), static_cast<float>(py[k]),
                                k < 4 ? 0.0f : static_cast<float>(kBoardZ)};
            std::fwrite(v, sizeof v, 1, f);
        }
    }
    static constexpr int kFaces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                         {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    for (int i = 0; i < boards; ++i) {
        for (const auto& q : kFaces) {
            const int base = 8 * i;
            const int tris[2][3] = {{q[0], q[1], q[2]}, {q[0], q[2], q[3]}};
            for (const auto& t : tris) {
                unsigned char n = 3;
                std::fwrite(&n, 1, 1, f);
                const int v[3] = {base + t[0], base + t[1], base + t[2]};
                std::fwrite(v, sizeof v, 1, f);
            }
        }
    }
    std::fclose(f);
    return path;
}

struct Run {
    bool ok = false;
    double end_s = 0;           // spawn to the end of the process
    double first_frame_s = -1;  // spawn to the "first-frame" report
    double exit_s = -1;         // "windows-closed" report to the end
    double peak_mb = 0;
};

// Runs `argv` with `report` in its environment; what it writes to its
// standard error is read for the timing reports.
Run run_process(const std::vector<std::string>& argv, bool report) {
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "KV_REPORT_TIMES=", 16) != 0) env_text.emplace_back(*e);
    if (report) env_text.emplace_back("KV_REPORT_TIMES=1");
    std::vector<char*> env, args;
    for (auto& s : env_text) env.push_back(s.data());
    env.push_back(nullptr);
    std::vector<std::string> argv_copy = argv;
    for (auto& s : argv_copy) args.push_back(s.data());
    args.push_back(nullptr);

    int err_pipe[2];
    if (pipe(err_pipe) != 0) std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
    posix_spawn_file_actions_addclose(&actions, err_pipe[0]);
    posix_spawn_file_actions_addclose(&actions, err_pipe[1]);

    Run run;
    const double start = now_s();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    close(err_pipe[1]);
    if (rc != 0) {
        close(err_pipe[0]);
        return run;
    }
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(err_pipe[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    close(err_pipe[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const double end = now_s();
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.end_s = end - start;
    run.peak_mb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    const auto reported = [&](const char* what) {
        const std::string key = std::string("kavro-viewer: ") + what + " ";
        const size_t at = text.find(key);
        if (at == std::string::npos) return -1.0;
        return 1e-9 * std::strtod(text.c_str() + at + key.size(), nullptr);
    };
    if (const double t = reported("first-frame"); t > 0) run.first_frame_s = t - start;
    if (const double t = reported("windows-closed"); t > 0) run.exit_s = end - t;
    if (!run.ok) std::fprintf(stderr, "%s failed:\n%s\n", args[0], text.c_str());
    return run;
}

std::string f3d_path() {
    for (const char* p : {"/usr/bin/f3d", "/usr/local/bin/f3d"})
        if (access(p, X_OK) == 0) return p;
    return {};
}

// First frame, exit and peak memory of the viewer on a project, beside F3D
// on the same triangles as a PLY (empty: F3D is left out).
void measure(benchmark::State& state, const std::string& project, const std::string& ply) {
    const std::string f3d = ply.empty() ? std::string() : f3d_path();
    const std::string png = folder() + "/f3d.png";
    std::vector<double> viewer_s, exit_s, viewer_mb, f3d_s, f3d_mb;
    for (auto _ : state) {
        const Run v = run_process({kvbench::viewer_path(), project, "-quit"}, true);
        if (!v.ok || v.first_frame_s < 0) {
            state.SkipWithError("the viewer did not report its first frame");
            return;
        }
        viewer_s.push_back(v.first_frame_s);
        exit_s.push_back(v.exit_s);
        viewer_mb.push_back(v.peak_mb);
        state.SetIterationTime(v.first_frame_s);
        if (!f3d.empty()) {
            const Run r =
                run_process({f3d, "--output", png, "--resolution", "1280,800", ply}, false);
            if (r.ok) {
                f3d_s.push_back(r.end_s);
                f3d_mb.push_back(r.peak_mb);
            }
        }
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["first_frame_s"] = median(viewer_s);
    state.counters["exit_s"] = median(exit_s);
    state.counters["peak_mb"] = median(viewer_mb);
    if (!f3d_s.empty()) {
        state.counters["f3d_s"] = median(f3d_s);
        state.counters["f3d_mb"] = median(f3d_mb);
        state.counters["vs_f3d"] = median(viewer_s) / median(f3d_s);
        state.counters["memory_vs_f3d"] = median(viewer_mb) / median(f3d_mb);
    }
}
void BM_FirstFrame(benchmark::State& state) {
    const int boards = static_cast<int>(state.range(0));
    const std::string project = write_project(boards);
    measure(state, project, f3d_path().empty() ? std::string() : write_ply(boards));
}
BENCHMARK(BM_FirstFrame)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

// The boards of the outside generator: every board a part with reference
// points, edge pens 1..20 and line types 1..10, as in a user's drawings.
// Made at run time into the temporary folder, never kept.
void BM_OutsideBoards(benchmark::State& state) {
    const int boards = static_cast<int>(state.range(0));
    const std::string project = kvbench::outside_project(folder(), boards);
    if (project.empty()) {
        state.SkipWithError("no make_boards.py (set KV_MAKE_BOARDS), or it failed");
        return;
    }
    const std::string ply = project.substr(0, project.size() - 4) + ".ply";
    measure(state, project, f3d_path().empty() ? std::string() : ply);
}
BENCHMARK(BM_OutsideBoards)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    block_heap_setup();
    if (std::getenv("DISPLAY") == nullptr) return 0;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

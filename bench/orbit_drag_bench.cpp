// The started viewer turned under the real pointer, as a user turns it:
// `kavro-viewer` on the outside generator's boards (../shared/bench/
// make_boards.py, see outside_boards.h) in its own process; once its first
// picture is on the screen and the screen holds still, a right-button drag
// orbits the 3D view through kMoves moves of kMovePx pixels, one every
// kMoveMs, driven through the X server (XTest), while the screen under the
// window is read back every few milliseconds. Counted: the new pictures
// the screen showed from the press until it held still again after the
// release (new_pictures, target at least 7 of the 10 moves), and the time
// from the last move to the last new picture (settle_s); the viewer's peak
// memory once its first picture holds still (first_peak_mb) and after the
// drag (drag_peak_mb, and drag_peak_vs_first). With KV_DRAG_SHOTS naming a
// folder, the picture halfway through the drag and the last one are saved
// there as PNG files. Needs a display (run it under xvfb-run); without
// DISPLAY it does nothing.
#include <benchmark/benchmark.h>

#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/outside_boards.h"
#include "platform/process_heap.h"

extern char** environ;

namespace {

constexpr int kMoves = 10;
constexpr int kMovePx = 12;
constexpr int kMoveMs = 600;    // 10 moves over 6 s
constexpr int kGrabMs = 15;     // the screen read back this often
constexpr int kStillMs = 2500;  // no new picture this long: the screen holds still
constexpr double kStartTimeout = 180, kSettleTimeout = 60;

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// The viewer in a process of its own; ended with the object.
class Viewer {
public:
    explicit Viewer(const std::string& project) {
        log_ = kvbench::temp_folder("/tmp/kv_orbit_drag_XXXXXX") + "/viewer.log";
        std::vector<std::string> env_text;
        for (char** e = environ; *e; ++e) env_text.emplace_back(*e);
        env_text.emplace_back("KV_REPORT_TIMES=1");
        if (!std::getenv("QT_XCB_GL_INTEGRATION"))
            env_text.emplace_back("QT_XCB_GL_INTEGRATION=xcb_glx");
        std::vector<char*> env;
        for (auto& s : env_text) env.push_back(s.data());
        env.push_back(nullptr);
        std::string viewer = kvbench::viewer_path(), file = project;
        char* args[] = {viewer.data(), file.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        if (posix_spawn(&pid_, args[0], &actions, nullptr, args, env.data()) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Viewer() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status = 0;
        for (int i = 0; i < 100 && waitpid(pid_, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (waitpid(pid_, &status, WNOHANG) == 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
    }
    Viewer(const Viewer&) = delete;
    Viewer& operator=(const Viewer&) = delete;

    bool running() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }
    // The most memory the viewer has held so far (VmHWM), in MB; 0 unknown.
    double peak_mb() const {
        FILE* f = std::fopen(("/proc/" + std::to_string(pid_) + "/status").c_str(), "r");
        if (!f) return 0;
        char line[256];
        double kb = 0;
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::strtod(line + 6, nullptr);
        std::fclose(f);
        return kb / 1024;
    }
    // Whether the viewer reported its first picture on the screen.
    bool first_frame() const {
        FILE* f = std::fopen(log_.c_str(), "r");
        if (!f) return false;
        std::string text;
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
        std::fclose(f);
        return text.find("kavro-viewer: first-frame ") != std::string::npos;
    }

private:
    pid_t pid_ = 0;
    std::string log_;
};

// The X server: the largest viewable window on the root, its pixels, and
// the pointer driven through XTest.
class Screen {
public:
    Screen() : display_(XOpenDisplay(nullptr)) {}
    ~Screen() {
        if (display_) XCloseDisplay(display_);
    }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;
    bool ok() const {
        int event = 0, error = 0, major = 0, minor = 0;
        return display_ && XTestQueryExtension(display_, &event, &error, &major, &minor);
    }

    // The viewable top-level windows.
    std::vector<Window> top_level() {
        Window root_return = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        std::vector<Window> out;
        if (!XQueryTree(display_, DefaultRootWindow(display_), &root_return, &parent, &children,
                        &count))
            return out;
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes a{};
            if (XGetWindowAttributes(display_, children[i], &a) && a.map_state == IsViewable)
                out.push_back(children[i]);
        }
        if (children) XFree(children);
        return out;
    }

    // The largest viewable top-level window that is not one of `before`
    // (the windows there before the viewer started, on a desktop of the
    // user's): x, y, width, height.
    bool largest_new_window(const std::vector<Window>& before, int out[4]) {
        long best = 0;
        for (const Window w : top_level()) {
            XWindowAttributes a{};
            if (std::find(before.begin(), before.end(), w) != before.end() ||
                !XGetWindowAttributes(display_, w, &a))
                continue;
            if (long(a.width) * a.height > best) {
                best = long(a.width) * a.height;
                out[0] = a.x;
                out[1] = a.y;
                out[2] = a.width;
                out[3] = a.height;
            }
        }
        return best > 0;
    }

    // A hash of the pixels of a rectangle of the screen; the image kept
    // when `keep` is given (RGB32).
    std::size_t grab(const int rect[4], QImage* keep = nullptr) {
        XImage* image = XGetImage(display_, DefaultRootWindow(display_), rect[0], rect[1],
                                  unsigned(rect[2]), unsigned(rect[3]), AllPlanes, ZPixmap);
        if (!image) return 0;
        const std::size_t bytes = std::size_t(image->bytes_per_line) * std::size_t(image->height);
        const std::size_t hash =
            std::hash<std::string_view>{}(std::string_view(image->data, bytes));
        if (keep && image->bits_per_pixel == 32)
            *keep = QImage(reinterpret_cast<const uchar*>(image->data), image->width, image->height,
                           image->bytes_per_line, QImage::Format_RGB32)
                        .copy();
        XDestroyImage(image);
        return hash;
    }

    void move(int x, int y) {
        XTestFakeMotionEvent(display_, -1, x, y, 0);
        XSync(display_, False);
    }
    void button(unsigned number, bool down) {
        XTestFakeButtonEvent(display_, number, down ? True : False, 0);
        XSync(display_, False);
    }

private:
    Display* display_;
};

// Reads the screen until no new picture came for kStillMs (or the
// timeout); the pictures that came meanwhile are added to *pictures and
// the time of the last one is kept.
void wait_still(Screen& screen, const int rect[4], std::size_t* last_hash, int* pictures,
                Clock::time_point* last_change, double timeout_s) {
    const auto t0 = Clock::now();
    while (seconds_since(t0) < timeout_s) {
        const std::size_t h = screen.grab(rect);
        if (h != *last_hash) {
            *last_hash = h;
            ++*pictures;
            *last_change = Clock::now();
        } else if (seconds_since(*last_change) * 1000 > kStillMs) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kGrabMs));
    }
}

void BM_OrbitDrag(benchmark::State& state) {
    const int boards = static_cast<int>(state.range(0));
    const std::string project =
        kvbench::outside_project(kvbench::temp_folder("/tmp/kv_orbit_drag_XXXXXX"), boards);
    if (project.empty()) {
        state.SkipWithError("no make_boards.py (set KV_MAKE_BOARDS), or it failed");
        return;
    }
    Screen screen;
    if (!screen.ok()) {
        state.SkipWithError("no X server with XTest");
        return;
    }
    const char* shots = std::getenv("KV_DRAG_SHOTS");
    std::vector<double> pictures_seen, settle, first_mb, drag_mb;
    for (auto _ : state) {
        const std::vector<Window> before = screen.top_level();
        Viewer viewer(project);
        const auto started = Clock::now();
        while (viewer.running() && !viewer.first_frame() && seconds_since(started) < kStartTimeout)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        int rect[4] = {0, 0, 0, 0};
        if (!viewer.running() || !viewer.first_frame() ||
            !screen.largest_new_window(before, rect)) {
            state.SkipWithError("the viewer showed no first picture");
            return;
        }
        // The screen holds still: the first picture and whatever follows it.
        std::size_t hash = screen.grab(rect);
        int ignored = 0;
        auto last_change = Clock::now();
        wait_still(screen, rect, &hash, &ignored, &last_change, kSettleTimeout);
        first_mb.push_back(viewer.peak_mb());

        // The middle of the window lies in the 3D view.
        const int x = rect[0] + rect[2] / 2, y = rect[1] + rect[3] / 2;
        screen.move(x, y);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        hash = screen.grab(rect);
        int pictures = 0;
        QImage middle;
        screen.button(3, true);
        for (int m = 1; m <= kMoves; ++m) {
            const auto move_at = Clock::now();
            screen.move(x + m * kMovePx, y + m * kMovePx / 3);
            while (seconds_since(move_at) * 1000 < kMoveMs) {
                const bool keep = shots && m == kMoves / 2 && middle.isNull() &&
                                  seconds_since(move_at) * 1000 > kMoveMs / 2;
                const std::size_t h = screen.grab(rect, keep ? &middle : nullptr);
                if (h != hash) {
                    hash = h;
                    ++pictures;
                    last_change = Clock::now();
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(kGrabMs));
            }
        }
        const auto last_move = Clock::now();
        screen.button(3, false);
        last_change = last_move;
        wait_still(screen, rect, &hash, &pictures, &last_change, kSettleTimeout);
        pictures_seen.push_back(pictures);
        drag_mb.push_back(viewer.peak_mb());
        settle.push_back(std::chrono::duration<double>(last_change - last_move).count());
        state.SetIterationTime(seconds_since(started));
        if (shots) {
            QImage last;
            screen.grab(rect, &last);
            const std::string prefix = std::string(shots) + "/orbit_drag_" + std::to_string(boards);
            if (!middle.isNull()) middle.save(QString::fromStdString(prefix + "_during.png"));
            last.save(QString::fromStdString(prefix + "_after.png"));
        }
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["moves"] = kMoves;
    state.counters["new_pictures"] = median(pictures_seen);
    state.counters["settle_s"] = median(settle);
    state.counters["first_peak_mb"] = median(first_mb);
    state.counters["drag_peak_mb"] = median(drag_mb);
    if (median(first_mb) > 0)
        state.counters["drag_peak_vs_first"] = median(drag_mb) / median(first_mb);
}
BENCHMARK(BM_OrbitDrag)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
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

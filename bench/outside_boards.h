// What the benchmarks that start the viewer or read the outside boards
// share: a temporary folder of their own, the viewer beside the benchmark
// programs, and the outside generator of board projects
// (../shared/bench/make_boards.py beside the source tree or above it, or
// the file KV_MAKE_BOARDS names). The including program defines
// KV_SOURCE_DIR.
#pragma once

#include <cstdlib>
#include <string>

#include <unistd.h>

namespace kvbench {

// A folder made once for the program (named after `prefix`, a template
// ending in XXXXXX) and removed with everything in it at exit.
inline std::string temp_folder(const char* prefix) {
    static std::string path;
    if (!path.empty()) return path;
    std::string name = prefix;
    if (!mkdtemp(name.data())) std::abort();
    path = name;
    std::atexit([] { std::system(("rm -rf '" + path + "'").c_str()); });
    return path;
}

// The viewer the build put beside the benchmark programs' folder.
inline std::string viewer_path() {
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) std::abort();
    std::string dir(self, static_cast<size_t>(n));
    dir.resize(dir.rfind('/'));
    return dir + "/../kavro-viewer";
}

// The generator of the outside boards; empty when there is none.
inline std::string make_boards_path() {
    if (const char* p = std::getenv("KV_MAKE_BOARDS"); p != nullptr && access(p, R_OK) == 0)
        return p;
    std::string dir = KV_SOURCE_DIR;
    for (int up = 0; up < 4 && !dir.empty(); ++up) {
        const std::string script = dir + "/../shared/bench/make_boards.py";
        if (access(script.c_str(), R_OK) == 0) return script;
        dir.resize(dir.rfind('/') == std::string::npos ? 0 : dir.rfind('/'));
    }
    return {};
}

// The generator's project of `boards` boards in `folder` (with its PLY of
// the same triangles beside it, same name, .ply), made when missing; empty
// when the generator is missing or fails.
inline std::string outside_project(const std::string& folder, int boards) {
    const std::string prefix = folder + "/outside_" + std::to_string(boards);
    if (access((prefix + ".kvo").c_str(), R_OK) == 0) return prefix + ".kvo";
    const std::string script = make_boards_path();
    if (script.empty()) return {};
    const std::string command = "python3 '" + script + "' --boards " + std::to_string(boards) +
                                " --out '" + prefix + "' > /dev/null";
    if (std::system(command.c_str()) != 0) return {};
    return prefix + ".kvo";
}

}  // namespace kvbench

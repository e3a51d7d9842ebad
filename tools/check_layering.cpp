// The layering check of the build: reads every #include "<folder>/..." of the
// source folders and fails when a folder includes a header of a folder on a
// floor above its own (or of another folder on its own floor). Run by ctest.
//
//   check_layering <source root> <floor> <floor> ...
//
// Floors are given lowest first; a floor is one folder, or several joined by
// ',' that stand side by side and do not include each other ("shell,tools").
// A folder always includes its own headers. Includes of folders that are no
// floor (resources/, the generated sources) are not judged.
//
// Calls up the floors go through the lower folder's services_used.h, which
// the upper folder includes: that include points down, so those headers need
// no exception here, and a lower folder that includes an upper folder's
// services_used.h is reported like any other upward include.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool is_source(const fs::path& p) {
    const std::string ext = p.extension().string();
    return ext == ".cpp" || ext == ".h" || ext == ".c" || ext == ".hpp";
}

// The first path component of the include on this line, with the included
// path; false when the line is no #include of a quoted or bracketed path.
bool included_folder(const std::string& line, std::string* folder, std::string* path) {
    std::size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#') return false;
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0) return false;
    i = line.find_first_not_of(" \t", i + 7);
    if (i == std::string::npos || (line[i] != '"' && line[i] != '<')) return false;
    const char close = line[i] == '"' ? '"' : '>';
    const std::size_t end = line.find(close, i + 1);
    if (end == std::string::npos) return false;
    *path = line.substr(i + 1, end - i - 1);
    const std::size_t slash = path->find('/');
    if (slash == std::string::npos) return false;
    *folder = path->substr(0, slash);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <source root> <floor> <floor> ... (lowest first)\n",
                     argv[0]);
        return 2;
    }
    const fs::path root = argv[1];
    std::map<std::string, int> floor_of;
    std::vector<std::string> folders;
    for (int a = 2; a < argc; ++a) {
        std::string floor = argv[a];
        std::size_t start = 0;
        while (start <= floor.size()) {
            const std::size_t comma = std::min(floor.find(',', start), floor.size());
            const std::string name = floor.substr(start, comma - start);
            if (!name.empty()) {
                floor_of[name] = a;
                folders.push_back(name);
            }
            start = comma + 1;
        }
    }

    int files = 0;
    int violations = 0;
    for (const std::string& folder : folders) {
        const fs::path dir = root / folder;
        if (!fs::is_directory(dir)) continue;
        std::vector<fs::path> sources;
        for (const auto& entry : fs::recursive_directory_iterator(dir))
            if (entry.is_regular_file() && is_source(entry.path())) sources.push_back(entry.path());
        std::sort(sources.begin(), sources.end());
        const int own = floor_of[folder];
        for (const fs::path& file : sources) {
            ++files;
            std::ifstream in(file);
            std::string line;
            int number = 0;
            while (std::getline(in, line)) {
                ++number;
                std::string target, path;
                if (!included_folder(line, &target, &path) || target == folder) continue;
                const auto it = floor_of.find(target);
                if (it == floor_of.end() || it->second < own) continue;
                ++violations;
                std::printf("%s:%d: %s/ includes \"%s\" of %s/, which is %s\n",
                            fs::relative(file, root).string().c_str(), number, folder.c_str(),
                            path.c_str(), target.c_str(),
                            it->second == own ? "beside it on the same floor" : "above it");
            }
        }
    }
    if (files == 0) {
        std::printf("no source files found under %s\n", root.string().c_str());
        return 1;
    }
    if (violations > 0) {
        std::printf(
            "%d include(s) point up or sideways; includes must point down "
            "(a call up the floors goes through the lower folder's services_used.h)\n",
            violations);
        return 1;
    }
    std::printf("%d files: every include points down\n", files);
    return 0;
}

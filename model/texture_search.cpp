// Texture file search over the registry's texture folder and "textur.hst".
#include "model/texture_search.h"

#include "foundation/paths.h"
#include "foundation/services_used.h"
#include "platform/registry.h"
#include "platform/regular_file.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

// Paths that texture_find answered -1 for, compared as exact strings by a linear search. Each path
// is added at most once, because a cached path returns before the search runs. Only
// texture_not_found_reset empties the list.
std::vector<std::string> g_not_found;

bool is_dir(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Reads the German value name first and the English one only when that gives nothing. If the value
// names no existing folder, backslashes become '/' and a two-character drive prefix is dropped, so
// "C:\Tex\Wood" becomes "/Tex/Wood". The converted text is returned even if it is still not a
// folder; a value that would become empty, such as "C:", is returned as it stood.
std::optional<std::string> registry_texture_folder(RegHive hive) {
    const char* key = "SOFTWARE\\Velmora";
    auto v = platform_reg_read_string(hive, key, "Texturverzeichnis");
    if (!v) v = platform_reg_read_string(hive, key, "Texture_directory");
    if (!v || v->empty()) return std::nullopt;
    if (!is_dir(*v)) {
        // A folder written on Windows: its separators and drive letter.
        std::string p = *v;
        std::replace(p.begin(), p.end(), '\\', '/');
        if (p.size() >= 2 && p[1] == ':') p.erase(0, 2);
        if (!p.empty()) v = p;
    }
    return v;
}

// The separator handling is left to path_add_backslash; name is appended after it.
std::string join(const std::string& folder, const std::string& name) {
    std::string p = folder;
    path_add_backslash(p);
    return p + name;
}

}  // namespace

// The search is depth-first and stops at the first match. Which of several same-named files wins
// depends on readdir order. An unopenable folder counts as not found.
int texture_search_folder(const std::string& name, const std::string& folder,
                          std::string& found_folder) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return 0;
    int found = 0;
    while (!found) {
        const dirent* e = readdir(dir);
        if (!e) break;
        const std::string entry = e->d_name;
        const std::string path = join(folder, entry);
        struct stat st;
        // lstat: a link to a folder is not entered, so link loops cannot recur.
        const bool directory = lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        if (directory) {
            // The '.' test skips "." and "..", which would recurse forever, and also skips hidden
            // folders. Files starting with '.' are still compared.
            if (entry[0] != '.') found = texture_search_folder(name, path, found_folder);
        } else if (entry == name) {
            found_folder = folder;
            found = 1;
        }
    }
    closedir(dir);
    return found;
}

// The shared ProgramData copy of textur.hst is tried first; the install folder's copy is used only
// when that cannot be opened. Listed folders are tried in file order, and the first that holds the
// name wins. On -1, path is left untouched.
int texture_history_search(std::string& path, const std::string& name) {
    std::string hst;
    if (const char* shared = path_home_folder(KnownFolder::ProgramData, false))
        hst = std::string(shared) + "textur.hst";
    FILE* f = hst.empty() ? nullptr : platform_open_regular(hst, "r");
    if (!f) {
        hst = std::string(path_install_folder()) + "textur.hst";
        f = platform_open_regular(hst, "r");
    }
    if (!f) return -1;
    char line[260];
    int rc = -1;
    while (file_read_line(f, line, sizeof line, false) == 0) {
        const std::string candidate = join(line, name);
        if (file_exists(candidate)) {
            path = candidate;
            rc = 0;
            break;
        }
    }
    std::fclose(f);
    return rc;
}

// An empty file name (a path ending in a separator) skips every search and is cached as not found.
int texture_find(std::string& path) {
    if (std::find(g_not_found.begin(), g_not_found.end(), path) != g_not_found.end()) return -1;
    const std::string given = path;
    const std::string name = path_file_name(given);
    if (!name.empty()) {
        for (RegHive hive : {RegHive::CurrentUser, RegHive::LocalMachine}) {
            const std::optional<std::string> folder = registry_texture_folder(hive);
            if (!folder) continue;
            std::string holder;
            if (texture_search_folder(name, *folder, holder)) {
                while (holder.size() > 1 && holder.back() == '/') holder.pop_back();
                path = holder + "/" + name;
                return 0;
            }
        }
        if (texture_history_search(path, name) == 0) return 0;
    }
    path = given;
    g_not_found.push_back(given);
    return -1;
}

void texture_not_found_reset() {
    g_not_found.clear();
    // shrink_to_fit also frees the list's storage, not only its entries.
    g_not_found.shrink_to_fit();
}

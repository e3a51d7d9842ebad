// Remembered folders and the script program (see script_program.h).
#include "app/script_program.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "foundation/paths.h"
#include "platform/process.h"

namespace {

char g_folders[53][260];

PlatformProcess* g_script = nullptr;
bool g_script_running = false;

}  // namespace

int ui2_remembered_directory(char* text, int mode, int slot) {
    if (slot < 0 || slot >= 53 || text == nullptr) return -1;
    if (mode == 1) {
        if (text[0] == '\0') return 0;
        const std::string folder = path_folder_of(text);
        if (folder.size() >= sizeof g_folders[slot]) return -1;  // never cut a folder
        std::memcpy(g_folders[slot], folder.c_str(), folder.size() + 1);
        return 0;
    }
    std::memcpy(text, g_folders[slot], std::strlen(g_folders[slot]) + 1);
    return 0;
}

int ui2_read_remembered_directories() {
    // The folder file comes with the remembered-folder commands.
    return -1;
}

bool proc_script_helper_trusted(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return false;
    if (!S_ISREG(st.st_mode)) return false;
    if ((st.st_mode & S_IXUSR) == 0) return false;
    if (st.st_uid != getuid() && st.st_uid != 0) return false;
    if (st.st_mode & (S_IWGRP | S_IWOTH)) return false;
    return true;
}

bool proc_script_helper_start_in(const std::vector<std::string>& folders) {
    for (const std::string& folder : folders) {
        if (folder.empty()) continue;
        const std::string path = folder + "KAVRO-Script";
        if (access(path.c_str(), F_OK) != 0) continue;
        // A file others could have changed is never started.
        if (!proc_script_helper_trusted(path)) continue;
        if (g_script) platform_process_close(g_script);
        g_script = platform_process_start(path, "", {}, 10000);
        g_script_running = g_script != nullptr;
        return g_script_running;
    }
    return false;
}

bool proc_script_helper(int flag) {
    if (flag == 1) {
        std::vector<std::string> folders;
        for (KnownFolder f :
             {KnownFolder::RoamingData, KnownFolder::Documents, KnownFolder::ProgramData}) {
            const char* folder = path_home_folder(f, false);
            // A missing folder falls back to "./": never start a program
            // from the current folder.
            if (folder && folder[0] == '/') folders.emplace_back(folder);
        }
        return proc_script_helper_start_in(folders);
    }
    if (!g_script_running || g_script == nullptr) return false;
    platform_process_terminate(g_script);
    platform_process_close(g_script);
    g_script = nullptr;
    g_script_running = false;
    return true;
}

void proc_script_helper_release() {
    // The program runs on after the viewer ends; only the handle goes.
    if (g_script) platform_process_close(g_script);
    g_script = nullptr;
    g_script_running = false;
}

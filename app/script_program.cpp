// Remembered folders, help, manuals and the script program (see
// script_program.h).
#include "app/script_program.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/message_boxes.h"
#include "app/services_used.h"
#include "foundation/command_ids.h"
#include "foundation/paths.h"
#include "foundation/process_utils.h"
#include "foundation/program_log.h"
#include "foundation/registry_utils.h"
#include "foundation/ui_texts.h"
#include "platform/process.h"
#include "platform/regular_file.h"

namespace {

constexpr int kFolderSlots = 53;
constexpr int kFolderSize = 260;
char g_folders[kFolderSlots][kFolderSize];

PlatformProcess* g_script = nullptr;
bool g_script_running = false;

Ui2ProgramRunner g_runner;

// The folder part of a text: up to and including its last '/', else its
// last '\'; "" without either.
std::string folder_part(const std::string& text) {
    size_t cut = text.rfind('/');
    if (cut == std::string::npos) cut = text.rfind('\\');
    return cut == std::string::npos ? std::string() : text.substr(0, cut + 1);
}

// Cuts a text to at most `max` bytes, at a whole UTF-8 character.
void keep_at_most(std::string& text, size_t max) {
    if (text.size() <= max) return;
    size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    text.resize(n);
}

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

// The next line of the folder file, trimmed, at most 259 bytes; false at the
// end of the file.
bool next_line(FILE* file, std::string& out, bool keep_empty) {
    char buffer[2048];
    if (file_read_line(file, buffer, sizeof buffer, keep_empty) != 0) return false;
    out = buffer;
    keep_at_most(out, kFolderSize - 1);
    return true;
}

// The shared program-data folder of the program: its help files and
// manuals. Only an absolute folder counts: a file is never taken from the
// current folder.
std::string shared_folder() {
    const char* folder = path_home_folder(KnownFolder::ProgramData, false);
    return folder && folder[0] == '/' ? std::string(folder) : std::string();
}

int run_program(const std::string& program, const std::vector<std::string>& args) {
    if (g_runner) return g_runner(program, args);
    return proc_run_program(program, "", args);
}

// Opens one help file; true when a viewer was started.
bool open_help_file(const std::string& path) {
    // A help path is at most 259 characters.
    if (path.size() > 259) return false;
    return ui2_open_pdf(path.c_str(), 4) == 0;
}

}  // namespace

// =============================================================================
// Remembered folders
// =============================================================================

int ui2_remembered_directory(char* text, int mode, int slot) {
    if (slot < 0 || slot >= kFolderSlots || text == nullptr) return -1;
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

int ui2_restore_remembered_directory(const char* folder, int slot) {
    if (slot < 0 || slot >= kFolderSlots || folder == nullptr) return -1;
    const std::size_t n = std::strlen(folder);
    if (n >= sizeof g_folders[slot]) return -1;
    std::memcpy(g_folders[slot], folder, n + 1);
    return 0;
}

int ui2_read_remembered_directories_from(const char* path) {
    if (!path) return -1;
    std::unique_ptr<FILE, FileCloser> file(platform_open_regular(path, "r"));
    if (!file) return -1;
    std::string line;
    // Blank lines before the header and before the count are skipped.
    if (!next_line(file.get(), line, false) || line != "Version 1") return -1;
    for (auto& slot : g_folders) slot[0] = '\0';
    if (!next_line(file.get(), line, false)) return 0;
    int count = 0;
    if (std::sscanf(line.c_str(), "%d", &count) != 1 || count < 1 || count > kFolderSlots) return 0;
    for (int k = 0; k < count && next_line(file.get(), line, true); ++k) {
        const std::string folder = folder_part(line);
        std::memcpy(g_folders[k], folder.c_str(), folder.size() + 1);
    }
    return 0;
}

int ui2_read_remembered_directories() {
    char path[kFolderSize];
    if (file_in_user_folder(path, sizeof path, "kavro_paths_new.txt", true,
                            KnownFolder::LocalData) != 0)
        return -1;
    return ui2_read_remembered_directories_from(path);
}

// =============================================================================
// Help and manuals
// =============================================================================

void ui2_set_program_runner(Ui2ProgramRunner runner) {
    g_runner = std::move(runner);
}

int ui2_open_pdf(const char* path, int access_mode) {
    if (!path || !path[0]) return -1;
    const std::string text = path;
    const size_t dot = text.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : text.substr(dot);
    std::string opener;
    if (reg_find_open_command(extension, &opener) != 0 || opener.empty()) return -2;
    // Windows' access modes (0 exists, 2 write, 4 read, 6 both) are POSIX's.
    if (access(path, access_mode & (R_OK | W_OK)) != 0) return -1;
    // The path is the opener's one argument: no quoting, no command text.
    if (run_program(opener, {text}) != 1) return -2;
    return 0;
}

int ui2_show_help(int id, int direct) {
    if (direct == 0 && id != 0) {
        id = ui2_menu_item_command(ui2_current_menu(-1), id);
        if (id == 0) return 0;
    }
    const std::string folder = shared_folder();
    if (folder.empty()) return 0;
    // The page the help was asked for; an outside viewer opens the file at
    // its start, so the page is only logged.
    program_log().log_message("help page %s",
                              id ? (std::to_string(id) + ".htm").c_str() : "start.htm");
    if (open_help_file(folder + "kv_help_" + lang_code() + ".chm")) return 1;
    return open_help_file(folder + "kv_help_eng.chm") ? 1 : 0;
}

std::vector<std::string> ui2_manual_files(int command, int primary_language) {
    const char* german = nullptr;
    const char* english = nullptr;
    switch (command) {
        case kCmdViewerManual:
            german = "Handbuch_VIEWER.pdf";
            english = "Manual_VIEWER.pdf";
            break;
        case kCmdModellerManual:
            german = "Handbuch_DOVUD.pdf";
            english = "Manual_MODEL.pdf";
            break;
        default:
            return {};
    }
    if (primary_language == 7) return {german, english};
    // Only the modeller's manual exists in Russian.
    if (primary_language == 25 && command == 40049) return {"Manual_MODEL_RUS.pdf", german};
    return {english, german};
}

int ui2_open_manual(int command) {
    const std::vector<std::string> files = ui2_manual_files(command, lang_get_id() & 0x3FF);
    const std::string folder = shared_folder();
    if (files.empty() || folder.empty()) return 0;
    const std::string first = folder + files[0];
    int result = ui2_open_pdf(first.c_str(), 4);
    if (result == 0) return 1;
    if (result != -2) {
        result = ui2_open_pdf((folder + files[1]).c_str(), 4);
        if (result == 0) return 1;
    }
    if (result != -2) {
        const char* stored = reg_product_value("DOVUD_PDF_Hilfedateipfad");
        if (stored && stored[0]) {
            const std::string path = stored;  // the value's buffer is shared
            result = ui2_open_pdf(path.c_str(), 4);
            if (result == 0) return 1;
        }
    }
    if (result == -2) {
        ui2_message_box(string_load_resource(25738, nullptr, 0));
        return 0;
    }
    char text[1024];
    std::snprintf(text, sizeof text, string_load_resource(25739, nullptr, 0), first.c_str());
    ui2_message_box(text);
    return 0;
}

// =============================================================================
// The script program
// =============================================================================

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
            // A folder that cannot be made or found falls back to "./":
            // never start a program from the current folder.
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

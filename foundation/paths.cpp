// Version folders below the known folders, the installation and temporary
// folders, path helpers, trimmed lines and the checked open for writing.
#include "foundation/paths.h"

#include "foundation/program_log.h"
#include "foundation/services_used.h"
#include "foundation/ui_texts.h"
#include "platform/elided_text.h"
#include "platform/registry.h"
#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <optional>

namespace fs = std::filesystem;

namespace {

// Each loop over these suffixes stops at the first one that answers, so the current version is
// tried before the previous one; both the registry key and the environment variable name are built
// from them.
constexpr const char* kVersionSuffixes[2] = {"22.0", "21.0"};  // newest first
constexpr const char* kCompanyKey = "SOFTWARE\\Velmora";

// One record per known folder: the current and the previous version's
// folder, each with whether it existed when it was resolved.
struct FolderCache {
    // Index 0 is the current version's folder and index 1 the previous one's; an empty text means
    // the folder was never resolved.
    std::string path[2];
    // A cached path is reused only when its flag is true, so a folder that did not exist when it
    // was cached is resolved afresh on the next call.
    bool exists[2] = {false, false};
};
// Indexed by slot_of.
FolderCache g_folders[4];
// Each HeimatVerzeichnis call overwrites this text, so a pointer it returned earlier then shows
// the newest folder; a caller that needs the text longer must copy it.
std::string g_work;  // the text HeimatVerzeichnis answers

std::string g_install;
// Set only when the registry gave the folder; a folder found in the environment is not cached, so
// registry and environment are read again on each call.
bool g_install_cached = false;
std::string g_temp;
// The temporary folder is resolved once and then kept until paths_cleanup.
bool g_temp_resolved = false;

// Used only for the log line.
const char* folder_name(KnownFolder f) {
    switch (f) {
        case KnownFolder::LocalData:
            return "FOLDERID_LocalAppData";
        case KnownFolder::RoamingData:
            return "FOLDERID_RoamingAppData";
        case KnownFolder::Documents:
            return "FOLDERID_Documents";
        case KnownFolder::ProgramData:
            return "FOLDERID_ProgramData";
        default:
            return "?";
    }
}

// The index into g_folders; -1 for any other folder, which makes HeimatVerzeichnis return null.
int slot_of(KnownFolder f) {
    switch (f) {
        case KnownFolder::LocalData:
            return 0;
        case KnownFolder::RoamingData:
            return 1;
        case KnownFolder::Documents:
            return 2;
        case KnownFolder::ProgramData:
            return 3;
        default:
            return -1;
    }
}

// stat follows symbolic links, so a link to a folder counts as a folder.
bool is_dir(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Makes a per-user folder and every missing folder above it, as an
// installer would: for the user alone. Only an absolute path is made, so
// that nothing ever appears below the folder the program was started from.
// True when the path names a folder afterwards.
bool make_user_folder(const std::string& path) {
    if (path.empty() || path[0] != '/') return false;
    // Each search starts one past the last '/', so the leading '/' is skipped: "/a/b" checks "/a"
    // and then "/a/b".
    size_t end = 0;
    while (end < path.size()) {
        end = path.find('/', end + 1);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(0, end);
        // Another process may make the same folder meanwhile.
        if (!is_dir(part) && mkdir(part.c_str(), 0700) != 0 && !is_dir(part)) return false;
    }
    // Catches a final component that exists but is not a folder.
    return is_dir(path);
}

bool is_sep(char c) {
    return c == '/' || c == '\\';
}

void add_sep(std::string& p) {
    // An empty path becomes "/"; a path already ending in '\' is left alone.
    if (p.empty() || !is_sep(p.back())) p += '/';
}

// printf-style formatting of one of the program's message texts.
std::string format_text(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    va_list ap2;
    // The first vsnprintf consumes ap, so the copy is kept for the second pass.
    va_copy(ap2, ap);
    const int n = std::vsnprintf(nullptr, 0, fmt, ap);
    va_end(ap);
    // A negative length (a format error) gives an empty string.
    std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    // The size limit includes the terminator, which lands on the string's own trailing null
    // character.
    if (n > 0) std::vsnprintf(out.data(), out.size() + 1, fmt, ap2);
    va_end(ap2);
    return out;
}

bool file_opens_for_reading(const char* name) {
    // A null name is tried as "", which does not open.
    FILE* f = platform_open_regular(name ? name : "", "r");
    if (!f) return false;
    std::fclose(f);
    return true;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The cast to unsigned char keeps tolower defined for bytes above 127.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

// ---- user folders ----------------------------------------------------------------

const char* HeimatVerzeichnis(bool create, bool previous_version, KnownFolder folder) {
    program_log().log_message("HeimatVerzeichnis(%d, %d, %s)", create ? 1 : 0,
                              previous_version ? 1 : 0, folder_name(folder));
    const int s = slot_of(folder);
    // An unknown folder fails before anything is cached or logged as a result.
    if (s < 0) return nullptr;
    FolderCache& cache = g_folders[s];
    const int v = previous_version ? 1 : 0;
    // A cache hit is copied into the shared work text so that every call returns the same storage.
    if (!cache.path[v].empty() && cache.exists[v]) {
        g_work = cache.path[v];
        return g_work.c_str();
    }
    std::string path;
    // HOME22 is not consulted for the program data folder.
    const std::optional<std::string> home22 =
        folder == KnownFolder::ProgramData ? std::nullopt : platform_getenv("HOME22");
    if (home22 && !home22->empty()) {
        // The folder itself, for both versions, without a version folder.
        path = *home22;
    } else {
        path = platform_known_folder(folder);
        if (folder == KnownFolder::ProgramData) path += "/Velmora";
        if (previous_version) {
            path += "/KAVRO21.0";
            // A missing previous version folder returns null without being cached, so it is looked
            // for again on the next call.
            if (!is_dir(path)) return nullptr;
        } else {
            path += "/KAVRO22.0";
            // The roaming and the local data folder are the user's own: made
            // when missing, as an installer would, so that the user's files
            // have their place whichever folder the program was started
            // from. Only one that cannot be made falls back. The documents
            // and the program data folder are never made here.
            const bool per_user =
                folder == KnownFolder::RoamingData || folder == KnownFolder::LocalData;
            if (!is_dir(path) && !(per_user && make_user_folder(path))) {
                // The documents folder returns here rather than falling back, so the call below
                // recurses only one level.
                if (folder == KnownFolder::Documents) return nullptr;
                program_log().log_detail(
                    "  interner Aufruf HeimatVerzeichnis(false, false, FOLDERID_Documents)");
                // This call overwrites g_work; its text is copied into path on the next line
                // before anything else uses it.
                const char* docs = HeimatVerzeichnis(false, false, KnownFolder::Documents);
                path = docs ? docs : "./";
            }
        }
    }
    add_sep(path);
    cache.path[v] = path;
    // The fallback "./" may be stored with its flag true; the flag records only whether the folder
    // existed at this moment.
    cache.exists[v] = is_dir(path);
    g_work = path;
    program_log().log_detail("\tHeimatVerzeichnis() --> \"%s\"", g_work.c_str());
    return g_work.c_str();
}

const char* path_home_folder(KnownFolder folder, bool previous_version) {
    // The argument order differs from HeimatVerzeichnis; `create` is passed as false.
    return HeimatVerzeichnis(false, previous_version, folder);
}

int file_in_user_folder(char* out, int out_size, const char* name, bool copy_if_missing,
                        KnownFolder folder) {
    if (!out || out_size <= 0 || !name) return -1;
    const char* dir = HeimatVerzeichnis(false, false, folder);
    if (!dir) return -1;
    const std::string target = std::string(dir) + name;
    // The target needs one byte more for its terminator: a 10-character path with out_size 10
    // gives -1 and leaves `out` untouched.
    if (target.size() >= static_cast<size_t>(out_size)) return -1;
    std::memcpy(out, target.c_str(), target.size() + 1);
    if (file_exists(target)) return 0;
    if (!copy_if_missing) return 2;
    // The current version's documents folder is tried before the previous one's; the first source
    // that exists decides the answer, even when copying it fails.
    for (bool previous : {false, true}) {
        const char* docs = HeimatVerzeichnis(false, previous, KnownFolder::Documents);
        if (!docs) continue;
        const std::string source = std::string(docs) + name;
        if (!file_exists(source)) continue;
        std::error_code ec;
        fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
        return ec ? 2 : 0;
    }
    return 2;
}

const char* path_install_folder() {
    if (g_install_cached) return g_install.c_str();
    std::optional<std::string> value;
    for (const char* suffix : kVersionSuffixes) {
        const std::string key = std::string(kCompanyKey) + "\\KAVRO" + suffix;
        // The first key that exists ends the search even when neither value name is in it; the
        // environment is then tried.
        if (!platform_reg_key_exists(RegHive::LocalMachine, key)) continue;
        value = platform_reg_read_string(RegHive::LocalMachine, key, "Installationsverzeichnis");
        if (!value)
            value = platform_reg_read_string(RegHive::LocalMachine, key, "Installation_directory");
        break;
    }
    // Only the text before the first ';' is kept; a value starting with ';' becomes empty and
    // falls through to the environment.
    if (value) value = value->substr(0, value->find(';'));
    if (value && !value->empty()) {
        g_install = *value;
        add_sep(g_install);
        g_install_cached = true;
        return g_install.c_str();
    }
    for (const char* suffix : kVersionSuffixes) {
        const std::string name = std::string("KAVRO") + suffix;
        // This trace goes to stderr on every uncached call.
        std::fprintf(stderr, "Aufruf von getenv(%s) durchgefuehrt.\n", name.c_str());
        if (auto env = platform_getenv(name); env && !env->empty()) {
            // Not cached: g_install_cached stays false.
            g_install = *env;
            add_sep(g_install);  // the same form as the registry's folder
            return g_install.c_str();
        }
    }
    // The empty text is returned whenever neither source gives a folder.
    g_install.clear();
    return g_install.c_str();
}

const char* path_temp_folder(char* copy, size_t copy_size) {
    if (!g_temp_resolved) {
        g_temp = platform_temp_folder();
        if (g_temp.empty()) {
            // The local data version folder may be made by this call; its text is copied out of
            // the shared work text, so later HeimatVerzeichnis calls do not change g_temp.
            const char* local = HeimatVerzeichnis(false, false, KnownFolder::LocalData);
            g_temp = local ? local : "./";
        }
        add_sep(g_temp);
        g_temp_resolved = true;
    }
    if (copy && copy_size > 0) {
        // Cut to copy_size - 1 bytes: "/tmp/" into a 5-byte buffer gives "/tmp".
        const size_t n = std::min(g_temp.size(), copy_size - 1);
        std::memcpy(copy, g_temp.data(), n);
        copy[n] = '\0';
    }
    return g_temp.c_str();
}

bool guid_differs(KnownFolder a, KnownFolder b) {
    // Compares the enumerators alone; no folder is resolved.
    return a != b;
}

void paths_cleanup() {
    // Pointers handed out earlier now point to emptied texts.
    for (FolderCache& c : g_folders) c = FolderCache{};
    g_work.clear();
    g_install.clear();
    g_install_cached = false;
    g_temp.clear();
    g_temp_resolved = false;
}

// ---- paths ---------------------------------------------------------------------------

std::string path_folder_of(std::string_view path) {
    // Either separator counts: "a/b.txt" gives "a/", "/x" gives "/", and a name without separator
    // gives "./".
    const size_t i = path.find_last_of("/\\");
    if (i == std::string_view::npos) return "./";
    std::string out(path.substr(0, i));
    // The '/' is appended even after a backslash-separated folder: "c:\x\y" gives "c:\x/".
    out += '/';
    return out;
}

bool path_add_backslash(std::string& path) {
    // An empty path stays empty, so a bare name is never turned into the root.
    if (path.empty() || is_sep(path.back())) return false;
    path += '/';
    return true;
}

void path_split(std::string_view path, std::string& folder, std::string& name) {
    size_t i = path.rfind('/');
    // A '\' is looked for only when there is no '/' at all: "a/b\c" splits into "a/" and "b\c".
    if (i == std::string_view::npos) i = path.rfind('\\');
    if (i == std::string_view::npos) {
        folder.clear();
        name = path;
        return;
    }
    folder = path.substr(0, i + 1);
    name = path.substr(i + 1);
}

std::string path_file_name(std::string_view path) {
    const size_t i = path.find_last_of("/\\");
    return std::string(i == std::string_view::npos ? path : path.substr(i + 1));
}

std::string path_full(std::string_view path) {
    if (path.empty()) return {};
    fs::path p{std::string(path)};
    if (p.is_relative()) {
        std::error_code ec;
        const fs::path here = fs::current_path(ec);
        // When the current folder cannot be read, the path stays relative.
        if (!ec) p = here / p;
    }
    std::string out = p.lexically_normal().string();
    // lexically_normal keeps a trailing separator ("a/b/.." gives "a/"); it is removed except for
    // the root "/" itself.
    if (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

int path_strip_extension(std::string_view path, std::string& out) {
    const size_t sep = path.find_last_of("/\\");
    const size_t dot = path.rfind('.');
    // A dot inside a folder name does not count: "a.b/c" has none and answers 0.
    if (dot == std::string_view::npos || (sep != std::string_view::npos && dot < sep)) {
        out = path;
        return 0;
    }
    out = path.substr(0, dot);
    return 1;
}

void path_lower_backslash(char* path) {
    for (char* c = path; *c != '\0'; ++c) {
        // Only ASCII letters change; bytes of other characters stay as they are.
        if (*c == '/')
            *c = '\\';
        else if (*c >= 'A' && *c <= 'Z')
            *c = static_cast<char>(*c - 'A' + 'a');
    }
}

void path_lower_backslash(std::string& path) {
    for (char& c : path) {
        if (c == '/')
            c = '\\';
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
}

void path_show_compact(void* control, std::string_view path) {
    platform_show_elided_text(control, path);
}

bool path_find_stored(std::string_view stored, std::string& out) {
    std::string p(stored);
    std::replace(p.begin(), p.end(), '\\', '/');
    // "C:/x" becomes "/x"; "C:x" becomes the relative "x".
    if (p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':')
        p.erase(0, 2);
    if (p.empty()) return false;
    // The direct spelling is tried first, so the directory walk runs only when it fails.
    if (file_exists(p)) {
        out = p;
        return true;
    }
    // Walk the components; where one is missing, take the entry that
    // differs from it only in case.
    std::string cur = p[0] == '/' ? "/" : "";
    size_t pos = 0;
    while (pos < p.size()) {
        size_t next = p.find('/', pos);
        if (next == std::string::npos) next = p.size();
        const std::string comp = p.substr(pos, next - pos);
        pos = next + 1;
        // Doubled separators give empty components, which are skipped.
        if (comp.empty()) continue;
        std::string candidate = cur + comp;
        struct stat st;
        // lstat does not follow links, so a link whose target is missing still counts as present
        // and is not searched for.
        if (lstat(candidate.c_str(), &st) != 0) {
            std::error_code ec;
            bool found = false;
            // An error reading the folder ends the search like a missing entry; when several
            // entries differ only in case, the first in directory order is taken.
            for (fs::directory_iterator it(cur.empty() ? "." : cur, ec), end; !ec && it != end;
                 it.increment(ec)) {
                const std::string entry = it->path().filename().string();
                if (equal_ignoring_case(entry, comp)) {
                    candidate = cur + entry;
                    found = true;
                    break;
                }
            }
            if (!found) return false;
        }
        cur = candidate;
        // The separator is added only when more components follow.
        if (pos < p.size()) cur += '/';
    }
    // The walk matches folders and files alike; only a regular file at the end counts.
    if (!file_exists(cur)) return false;
    out = cur;
    return true;
}

// ---- files -------------------------------------------------------------------------------

bool file_exists(std::string_view name) {
    if (name.empty()) return false;
    const std::string n(name);
    // Non-blocking, so that a FIFO named like a file never waits for a writer.
    const int fd = ::open(n.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    // fstat checks the object actually opened, so a name swapped between checking and opening
    // cannot mislead the test.
    const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return regular;
}

int file_read_line(FILE* file, char* out, int out_size, bool keep_empty) {
    if (!out || out_size <= 0) return -1;
    out[0] = '\0';
    if (!file) return -1;
    // A line longer than 2047 characters comes back in pieces over several calls, each trimmed on
    // its own.
    char buf[2048];
    for (;;) {
        // At the end or on a read error `out` stays empty.
        if (!std::fgets(buf, sizeof buf, file)) return -1;
        size_t n = std::strlen(buf);
        if (n && buf[n - 1] == '\n') {
            buf[--n] = '\0';
            if (n && buf[n - 1] == '\r') buf[--n] = '\0';
        } else if (n && buf[n - 1] == '\r') {
            // A "\r\n" split by the piece length: take the line feed along.
            const int c = std::fgetc(file);
            if (c == '\n')
                buf[--n] = '\0';
            else if (c != EOF)
                std::ungetc(c, file);
        }
        size_t b = 0;
        while (b < n && (buf[b] == ' ' || buf[b] == '\t')) ++b;
        while (n > b && (buf[n - 1] == ' ' || buf[n - 1] == '\t')) --n;
        // A line of only blanks and tabs counts as empty.
        if (n == b && !keep_empty) continue;
        // A piece longer than the buffer is cut to out_size - 1 bytes; the cut-off rest of that
        // piece is lost.
        const size_t len = std::min(n - b, static_cast<size_t>(out_size - 1));
        std::memcpy(out, buf + b, len);
        out[len] = '\0';
        return 0;
    }
}

int file_copy_folder(std::string_view source, std::string_view destination, bool /*subfolders*/) {
    std::error_code ec;
    fs::directory_iterator it(std::string(source), ec);
    if (ec) return 0;
    int copied = 0;
    // An error while iterating ends the copy; the count of files copied so far is returned.
    for (fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        // Folders, links to folders and other non-regular entries are skipped.
        if (!it->is_regular_file(ec)) continue;
        std::error_code cec;
        fs::copy_file(it->path(), fs::path(std::string(destination)) / it->path().filename(),
                      fs::copy_options::overwrite_existing, cec);
        // A file that fails to copy is not counted and does not stop the others.
        if (!cec) ++copied;
    }
    return copied;
}

int file_confirm_overwrite(bool offer_all, const char* name, int previous_answer) {
    const std::string text = format_text(string_load_resource(4056, nullptr, -1), name);
    int answer;
    if (offer_all) {
        // 42 (All) from an earlier question answers this one without asking.
        if (previous_answer == 42) {
            answer = 1;
        } else {
            switch (ui2_yes_no_all_question(text)) {
                case 1:
                    answer = 1;
                    break;
                case 42:
                    answer = 42;
                    break;
                case 7:
                    return 7;
                default:
                    return -1;
            }
        }
    } else {
        if (!ui2_yes_no_question(text)) return -1;
        // Yes without offer-all is reported as 2 so it can be told apart from 1.
        answer = 2;
    }
    // Nothing is deleted here: the caller's open replaces the file, so the old
    // one stays until the new one is open.
    if (access(name, W_OK) != 0) {
        ui2_message_box(format_text(string_load_resource(4069, nullptr, -1), name));
        return 7;
    }
    return answer;
}

int file_open_for_write_checked(const char* name, const char* mode, FILE** out, int previous_answer,
                                bool offer_all) {
    *out = nullptr;
    const char* n = name ? name : "";
    if (*n && file_opens_for_reading(n)) {
        const int answer = file_confirm_overwrite(offer_all, n, previous_answer);
        // Only a Yes or All opens the file; 7 and -1 are returned with `*out` null.
        if (answer == 1 || answer == 42 || answer == 2) {
            *out = std::fopen(n, mode);
            // The answer is still returned when the open fails, so callers must test `*out`.
            if (!*out) ui2_message_box(format_text(string_load_resource(4150, nullptr, -1), n));
        }
        return answer;
    }
    if (*n) {
        // The probe creates or empties the file before the real open, so an unwritable name is
        // reported with its own message and 0 comes back with `*out` null.
        FILE* probe = std::fopen(n, "w");
        if (!probe) {
            ui2_message_box(format_text(string_load_resource(4070, nullptr, -1), n));
            return 0;
        }
        std::fclose(probe);
    }
    *out = std::fopen(n, mode);
    if (!*out) ui2_message_box(format_text(string_load_resource(4150, nullptr, -1), n));
    return 0;
}

// The program log (see program_log.h).
#include "foundation/program_log.h"

#include "foundation/clock.h"
#include "platform/known_folders.h"
#include "platform/registry.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

const std::string kStars(80, '*');

// localtime_r fills the caller's tm rather than a shared static buffer.
std::tm local_time(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

// The format takes six ints in this order; tm_year counts from 1900 and tm_mon from 0, so both are
// shifted.
std::string format_time(const char* format, const std::tm& tm) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                  tm.tm_min, tm.tm_sec);
    return buf;
}

// Opens a log file for writing. In the log folder an existing file is
// replaced, but a symbolic link is never followed; in the shared temporary
// folder only a new file is made, so nobody can plant a file or link there
// for the log to write into.
std::FILE* open_log(const std::string& path, bool must_be_new) {
    // O_NOFOLLOW fails on a symbolic link, O_EXCL fails on any existing name, and O_TRUNC empties
    // an existing file; 0600 applies only to a newly created file.
    const int flags =
        O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (must_be_new ? O_EXCL : O_TRUNC);
    const int fd = ::open(path.c_str(), flags, 0600);
    if (fd < 0) return nullptr;
    // When fdopen fails, the descriptor is closed here; otherwise the FILE owns it.
    std::FILE* f = ::fdopen(fd, "w");
    if (!f) ::close(fd);
    return f;
}

// A null file is a log that failed to open; the flush keeps the file current after each line.
void put(std::FILE* f, const std::string& s) {
    if (!f) return;
    std::fwrite(s.data(), 1, s.size(), f);
    std::fflush(f);
}

int month_number(const char* abbrev) {
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int i = 0; i < 12; ++i)
        if (std::strncmp(abbrev, months[i], 3) == 0) return i + 1;
    return 0;
}

// A text that the line buffer cut may end inside a character: drop that part.
std::string_view without_partial_tail(std::string_view s) {
    // Steps back over continuation bytes (10xxxxxx) to the lead byte and compares the bytes
    // present with the length that byte announces. For example, in a tail E2 82 the lead E2 needs
    // 3 bytes but only 2 remain, so the cut starts before E2. A text made only of continuation
    // bytes is returned unchanged.
    std::size_t start = s.size();
    while (start > 0 && (static_cast<unsigned char>(s[start - 1]) & 0xC0) == 0x80) --start;
    if (start == 0) return s;
    const auto lead = static_cast<unsigned char>(s[start - 1]);
    const std::size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return s.size() - (start - 1) < need ? s.substr(0, start - 1) : s;
}

std::unique_ptr<CLoggen> g_program_log;
std::unique_ptr<CLoggen> g_ogl2_log;

}  // namespace

void CLoggen::FileCloser::operator()(std::FILE* f) const {
    if (f) std::fclose(f);
}

// Clang is tested first because it also defines __GNUC__.
std::string CLoggen::build_tools_text() {
#if defined(__clang__)
    return std::string("**\tErstellt mit Clang ") + __clang_version__ + ", ";
#elif defined(__GNUC__)
    char buf[64];
    std::snprintf(buf, sizeof buf, "**\tErstellt mit GCC %d.%d.%d, ", __GNUC__, __GNUC_MINOR__,
                  __GNUC_PATCHLEVEL__);
    return buf;
#else
    return "**\tErstellt mit einem C++-Compiler, ";
#endif
}

std::string CLoggen::build_date_text() {
    // __DATE__ is "Mmm dd yyyy".
    const char* d = __DATE__;
    char buf[16];
    // d+7 is the year, the first three characters are the month, and atoi(d+4) reads the
    // blank-padded day (" 5" gives 5, printed as 05).
    std::snprintf(buf, sizeof buf, "%.4s-%02d-%02d", d + 7, month_number(d), std::atoi(d + 4));
    return buf;
}

// Mode off, a missing key, or a switch value other than the two accepted ones returns with no file
// open, so every write does nothing; a non-empty registry folder overrides the folder argument.
CLoggen::CLoggen(int mode, const char* module_name, const char* folder) {
    if (mode == kLogModeOff) return;
    std::string dir = folder ? folder : "";
    if (mode == kLogModeRegistry) {
        if (!platform_reg_key_exists(RegHive::CurrentUser, kLogRegistryKey)) return;
        const auto on =
            platform_reg_read_dword(RegHive::CurrentUser, kLogRegistryKey, kLogRegistrySwitch);
        if (!on || (*on != kLogSwitchOn && *on != kLogSwitchOnAlternate)) return;
        const auto path =
            platform_reg_read_string(RegHive::CurrentUser, kLogRegistryKey, kLogRegistryFolder);
        if (path && !path->empty()) dir = *path;
    }
    open_files(std::move(dir), module_name ? module_name : "");
}

void CLoggen::open_files(std::string folder, const char* module_name) {
    // An empty folder falls back to Documents; a failed directory creation is ignored and shows up
    // as failed opens below.
    if (folder.empty()) {
        folder = platform_known_folder(KnownFolder::Documents);
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);  // a missing one is made
    }
    if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();

    // One start time names all three files and appears in the header.
    const std::tm start = local_time(clock_now());
    const std::string stem =
        std::string(module_name) + "_" + format_time("%04d-%02d-%02d_%02d-%02d-%02d", start);
    const std::string base = folder + "/" + stem;
    // Each log is tried in the log folder first, replacing an old file; a log that fails there is
    // retried as a new file in the temporary folder.
    message_.reset(open_log(base + "_message.log", false));
    detailed_.reset(open_log(base + "_detailed.log", false));
    error_.reset(open_log(base + "_error.log", false));
    // The destructor deletes the error log under the name it was opened with.
    if (error_) error_file_name_ = base + "_error.log";

    const std::string temp = platform_temp_folder() + "/" + stem;
    if (!message_) message_.reset(open_log(temp + "_Message.log", true));
    if (!detailed_) detailed_.reset(open_log(temp + "_detailed.log", true));
    if (!error_) {
        error_.reset(open_log(temp + "_error.log", true));
        if (error_) error_file_name_ = temp + "_error.log";
    }

    const std::string header = kStars + "\n**\n**\t\tKAVRO log start\n**\t" +
                               format_time("%04d-%02d-%02d %02d:%02d:%02d", start) + "\n" +
                               "**\tRELEASE Version **\n" + "**\t32 bit Programm **\n" +
                               "**\tMultibyte Zeichen Programm **\n";
    put(message_.get(), header);
    put(detailed_.get(), header);
    put(error_.get(), header);
    // Only the detailed log also gets the build lines and the closing rule.
    put(detailed_.get(), build_tools_text() + "Kompilierdatum: " + build_date_text() + "\n" +
                             " **\n**\n" + kStars + "\n\n");
}

CLoggen::~CLoggen() {
    if (active()) {
        const std::string footer =
            kStars + "\n**\t\tKAVRO log ende **" +
            format_time("%04d-%02d-%02d %02d:%02d:%02d", local_time(clock_now())) + "\n" + kStars;
        put(message_.get(), footer);
        put(detailed_.get(), footer);
        put(error_.get(), footer);
    }
    message_.reset();
    detailed_.reset();
    // Read before the reset clears the pointer; the file is unlinked only when it was open and
    // log_error was never called.
    const bool had_error_file = static_cast<bool>(error_);
    error_.reset();
    if (had_error_file && error_count_ == 0 && !error_file_name_.empty())
        ::unlink(error_file_name_.c_str());
}

bool CLoggen::active() const {
    return message_ || detailed_ || error_;
}

void CLoggen::indent(int steps) {
    indentation_ += 2 * steps;
}

void CLoggen::write_line(const char* prefix, bool to_message, bool to_error, const char* format,
                         std::va_list args) {
    if (!active()) return;
    char text[4096];
    // vsnprintf returns the full length; 4096 or more means the text was cut to 4095 bytes,
    // possibly inside a UTF-8 character.
    const int wanted = std::vsnprintf(text, sizeof text, format ? format : "", args);
    std::string_view body(text);
    if (wanted >= static_cast<int>(sizeof text)) body = without_partial_tail(body);
    const std::tm now = local_time(clock_now());
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d\t", now.tm_hour, now.tm_min, now.tm_sec);
    std::string line = stamp;
    if (indentation_ > 0) line.append(static_cast<std::size_t>(indentation_), ' ');
    line += prefix;
    line += body;
    line += '\n';
    if (to_message) put(message_.get(), line);
    if (to_error) put(error_.get(), line);
    // Every line reaches the detailed log.
    put(detailed_.get(), line);
}

void CLoggen::log_message(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    write_line("", true, false, format, args);
    va_end(args);
}

void CLoggen::log_detail(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    write_line("", false, false, format, args);
    va_end(args);
}

void CLoggen::log_error(const char* format, ...) {
    // Counted before write_line's active() check, so the count also rises when no file is open.
    ++error_count_;
    std::va_list args;
    va_start(args, format);
    write_line("FEHLER: ", false, true, format, args);
    va_end(args);
}

CLoggen& program_log() {
    // Built on the first call with the registry mode and no folder argument.
    if (!g_program_log)
        g_program_log = std::make_unique<CLoggen>(kLogModeRegistry, "Dovud", nullptr);
    return *g_program_log;
}

CLoggen& program_log_ogl2() {
    if (!g_ogl2_log)
        g_ogl2_log = std::make_unique<CLoggen>(kLogModeRegistry, "Dovud_ogl2", nullptr);
    return *g_ogl2_log;
}

void program_log_cleanup() {
    // The destructors write the footers and delete unused error logs; a later program_log() call
    // builds a new instance with new files.
    g_program_log.reset();
    g_ogl2_log.reset();
}

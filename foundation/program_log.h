// The program log: when switched on in the registry, a message log (steps),
// a detailed log (every line, plus the build lines) and an error log (errors
// only, deleted again at the end when no error was written). Two instances:
// the program log "Dovud", which every subsystem writes to, and the
// renderer's log "Dovud_ogl2". When logging is off an instance opens no file
// and writing does nothing. UI thread only; no lock.
// Class CLoggen; instances through program_log() / program_log_ogl2().
//
// Files: F/M_T_message.log, F/M_T_detailed.log, F/M_T_error.log, where F is
// the log folder (registry value Log_Pfad, else the Documents folder), M the
// module name and T the start time "YYYY-MM-DD_hh-mm-ss" of the program's
// clock (foundation/clock.h). A file that cannot be created in F is created
// in the temporary folder instead (the message log there as
// M_T_Message.log), only as a new file: an existing file or link of that
// name stays untouched and that log stays closed.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

// Registry of the switch: current user, key SOFTWARE\Velmora.
inline constexpr const char* kLogRegistryKey = "SOFTWARE\\Velmora";
inline constexpr const char* kLogRegistrySwitch = "Loggen_aktiviert";  // DWORD
inline constexpr const char* kLogRegistryFolder = "Log_Pfad";          // string
// The DWORD values that switch the log on: 1, or this second fixed value
// ("LOG" in ASCII).
inline constexpr std::uint32_t kLogSwitchOn = 1;
inline constexpr std::uint32_t kLogSwitchOnAlternate = 0x004C4F47;

// Construction modes.
inline constexpr int kLogModeOff = 0;         // no files
inline constexpr int kLogModeRegistry = 666;  // on only as the registry says
// Any other mode switches the log on without asking the registry.

class CLoggen {
public:
    // folder (may be null) is used when the registry names none; the
    // Documents folder when both are missing.
    CLoggen(int mode, const char* module_name, const char* folder);
    // Writes the footer, closes the files and deletes the error log when no
    // error line was written.
    virtual ~CLoggen();
    CLoggen(const CLoggen&) = delete;
    CLoggen& operator=(const CLoggen&) = delete;

    // A line into the message log and the detailed log.
    void log_message(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // A line into the detailed log only.
    void log_detail(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // A line with "FEHLER: " into the error log and the detailed log; counts.
    void log_error(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Adds 2 x steps blanks before each line's text (negative outdents).
    void indent(int steps);

    // Whether any of the three files is open.
    bool active() const;
    int error_count() const { return error_count_; }

    // The build lines of the detailed log's header: the build tools with
    // their version, and the build date "YYYY-MM-DD".
    static std::string build_tools_text();
    static std::string build_date_text();

private:
    struct FileCloser {
        void operator()(std::FILE* f) const;
    };
    using File = std::unique_ptr<std::FILE, FileCloser>;

    void open_files(std::string folder, const char* module_name);
    void write_line(const char* prefix, bool to_message, bool to_error, const char* format,
                    std::va_list args);

    int error_count_ = 0;
    File detailed_;
    File error_;
    File message_;
    std::string error_file_name_;  // the name the error log was opened under
    int indentation_ = 0;
};

// The program log "Dovud" and the renderer's log "Dovud_ogl2", built on first
// use (mode 666) and destroyed by program_log_cleanup() at exit.
CLoggen& program_log();
CLoggen& program_log_ogl2();
void program_log_cleanup();

// Known folders on the XDG base directories.
#include "platform/known_folders.h"

#include <QDir>
#include <QStandardPaths>

#include <cstdlib>

namespace {

// Drops trailing slashes but keeps a lone "/", so "/home/u//" becomes "/home/u" and "/" stays "/".
std::string strip_slash(std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

// Only an absolute value counts; an unset, empty or relative variable yields the fallback.
std::string env_or(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return (v && *v == '/') ? std::string(v) : fallback;
}

// Stripped so that appending "/.local/share" never makes a double slash.
std::string home() {
    return strip_slash(QDir::homePath().toStdString());
}

}  // namespace

std::string platform_known_folder(KnownFolder folder) {
    switch (folder) {
        case KnownFolder::RoamingData:
            return strip_slash(env_or("XDG_DATA_HOME", home() + "/.local/share"));
        case KnownFolder::LocalData:
            return strip_slash(env_or("XDG_STATE_HOME", home() + "/.local/state"));
        case KnownFolder::Documents: {
            QString d = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
            return strip_slash(d.isEmpty() ? home() : d.toStdString());
        }
        case KnownFolder::ProgramData: {
            const char* dirs = std::getenv("XDG_DATA_DIRS");
            if (dirs && *dirs == '/') {
                std::string first(dirs);
                // With XDG_DATA_DIRS "/usr/local/share:/usr/share" the text up to the first ':'
                // gives "/usr/local/share"; a list not starting with '/' falls back to that same
                // path.
                first = first.substr(0, first.find(':'));
                return strip_slash(first);
            }
            return "/usr/local/share";
        }
        case KnownFolder::SystemTemp:
            // The POSIX rule: $TMPDIR when it names a folder, else /tmp.
            return strip_slash(env_or("TMPDIR", "/tmp"));
    }
    return {};
}

std::optional<std::string> platform_getenv(std::string_view name) {
    // The copy gives getenv the terminating zero that a string_view need not have.
    const char* v = std::getenv(std::string(name).c_str());
    if (!v) return std::nullopt;
    return std::string(v);
}

std::string platform_temp_folder() {
    // An empty TEMP is passed over like an unset one.
    if (auto t = platform_getenv("TEMP"); t && !t->empty()) return strip_slash(*t);
    std::string sys = platform_known_folder(KnownFolder::SystemTemp);
    if (!sys.empty()) return sys;
    if (auto t = platform_getenv("TMP"); t && !t->empty()) return strip_slash(*t);
    return "/tmp";
}

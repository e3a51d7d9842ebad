// Opening a file for reading whose path came from outside the program (a
// project, a setting, a side file, the user): only a regular file opens. A
// pipe would wait for a writer, a device may never end and a folder gives
// no bytes, so each is refused at once with its reason. Every reader of
// such a path opens it here. Prefix platform_.
#pragma once

#include <cstdio>
#include <string_view>

// Why a path did not open.
enum class RegularFileFault {
    none,
    missing,        // nothing of that name, or an empty path
    no_permission,  // the user may not read it
    folder,         // a folder
    not_regular,    // a pipe, a device or a socket
    unreadable,     // any other failure of the system (errno kept)
};

// Opens `path` read-only with the stdio `mode` ("rb" or "r"). Null when it
// is no regular file or cannot be opened; `fault` (may be null) then says
// why, and errno holds the system's code (EISDIR for a folder, ENXIO for a
// pipe, device or socket). Never blocks on a pipe or a device.
FILE* platform_open_regular(std::string_view path, const char* mode = "rb",
                            RegularFileFault* fault = nullptr);

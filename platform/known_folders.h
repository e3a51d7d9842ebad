// Known folders and environment access, mapped onto the XDG folders.
// Paths are absolute, use '/', and carry no trailing '/'.
// Prefix platform_.
#pragma once

#include <optional>
#include <string>
#include <string_view>

enum class KnownFolder {
    RoamingData,  // per-user settings that follow the user: $XDG_DATA_HOME (~/.local/share)
    LocalData,    // per-user data of this machine: $XDG_STATE_HOME (~/.local/state)
    Documents,    // the user's documents folder
    ProgramData,  // data shared by all users: the first of $XDG_DATA_DIRS (/usr/local/share)
    SystemTemp,   // the system's temporary folder ($TMPDIR, else /tmp)
};

// The folder's path; it need not exist yet.
std::string platform_known_folder(KnownFolder folder);

// An environment variable; nullopt when unset (an empty value is returned as "").
std::optional<std::string> platform_getenv(std::string_view name);

// The temporary folder as the program picks it: $TEMP, then the system's
// temporary folder, then $TMP.
std::string platform_temp_folder();

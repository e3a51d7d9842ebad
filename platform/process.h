// Starting outside programs: always with an argument list, never through a
// shell, so a path or argument with blanks or quotes stays one argument.
// The started program runs on by itself; the handle only lets the caller see
// whether it still runs and end it. Prefix platform_process_.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct PlatformProcess;  // opaque handle of a started program

// Start `program` with `args` in `folder` (empty: the current folder) and wait
// until it has started, at most `timeout_ms`. Null when it cannot be started
// (missing, not executable, bad folder).
PlatformProcess* platform_process_start(std::string_view program, std::string_view folder,
                                        const std::vector<std::string>& args, int timeout_ms);

// True while the program still runs (a finished or reaped program, or one
// whose process id now belongs to another program, is not running).
bool platform_process_running(const PlatformProcess* process);

// The process id, 0 for a null handle.
long platform_process_id(const PlatformProcess* process);

// End the program at once when it still runs; the handle stays valid.
void platform_process_terminate(PlatformProcess* process);

// Release the handle; the program itself is left alone.
void platform_process_close(PlatformProcess* process);

// The absolute path of an executable `name` found on $PATH; empty when none.
std::string platform_find_on_path(std::string_view name);

// The processors this process may run on (its affinity mask; the machine's
// count when the mask cannot be read), at least 1. Threads beyond it only
// queue behind the others.
int platform_usable_processors();

// Starting outside programs (the PDF manuals' viewer, helper programs) with
// an argument list and no shell, and keeping the one started last so the
// next start ends it. Prefix proc_.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/process.h"

// How long a start waits for the program to be up.
inline constexpr int kProcStartTimeoutMs = 10000;

// End the program started last by this function when it still runs, then
// start `program` in `folder` with `args` and remember it. 1 on success, -1
// when it cannot be started (then nothing is remembered).
int proc_run_program(std::string_view program, std::string_view folder,
                     const std::vector<std::string>& args);

// Start `program` in `folder` (empty: the current one) with `args` and wait
// until it has started, at most kProcStartTimeoutMs. Returns the handle
// (release it with platform_process_close) and *result 1, or null and
// *result -1. `window_state` is accepted for its callers; programs here
// open their windows as they choose.
PlatformProcess* proc_create_wait_idle(std::string_view program, std::string_view folder,
                                       const std::vector<std::string>& args, int* result,
                                       int window_state);

// The program remembered by proc_run_program, null when none.
const PlatformProcess* proc_running_program();

// Forget the remembered program (it keeps running); the program's exit calls it.
void proc_cleanup();

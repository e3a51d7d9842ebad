// Outside programs.
#include "foundation/process_utils.h"

namespace {
// Handle of the last program started by proc_run_program; null when none is remembered or after
// proc_cleanup.
PlatformProcess* g_running = nullptr;  // started last by proc_run_program
}  // namespace

PlatformProcess* proc_create_wait_idle(std::string_view program, std::string_view folder,
                                       const std::vector<std::string>& args, int* result,
                                       int window_state) {
    (void)window_state;
    PlatformProcess* p = platform_process_start(program, folder, args, kProcStartTimeoutMs);
    if (result) *result = p ? 1 : -1;
    return p;
}

int proc_run_program(std::string_view program, std::string_view folder,
                     const std::vector<std::string>& args) {
    // The previous program is ended and its handle released first, so a failed start leaves
    // nothing remembered.
    if (g_running) {
        platform_process_terminate(g_running);
        platform_process_close(g_running);
        g_running = nullptr;
    }
    int result = -1;
    // proc_create_wait_idle ignores the window state 1.
    PlatformProcess* p = proc_create_wait_idle(program, folder, args, &result, 1);
    if (!p) return -1;
    g_running = p;
    return 1;
}

const PlatformProcess* proc_running_program() {
    return g_running;
}

void proc_cleanup() {
    // Releases the handle without terminating the program, and forgets it.
    platform_process_close(g_running);
    g_running = nullptr;
}

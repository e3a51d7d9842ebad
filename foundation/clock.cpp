// The injectable clock.
#include "foundation/clock.h"

namespace {
// While g_fixed is set, clock_now answers g_fixed_time instead of the system's time;
// clock_use_system clears only the flag.
bool g_fixed = false;
std::time_t g_fixed_time = 0;
}  // namespace

std::time_t clock_now() {
    return g_fixed ? g_fixed_time : std::time(nullptr);
}

void clock_set_fixed(std::time_t t) {
    g_fixed = true;
    g_fixed_time = t;
}

void clock_use_system() {
    g_fixed = false;
}

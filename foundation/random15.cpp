// Seeded 15-bit generator (see random15.h).
#include "foundation/random15.h"

#include <cstdint>

namespace {
thread_local std::uint32_t g_state = 1;
}  // namespace

void math_random15_seed(unsigned seed) {
    g_state = seed;
}

int math_random15() {
    // Unsigned arithmetic wraps modulo 2^32; bits 16 to 30 of the new state give 0..32767.
    g_state = g_state * 214013u + 2531011u;
    return static_cast<int>((g_state >> 16) & 0x7fffu);
}

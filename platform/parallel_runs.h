// Work over a range of items split into runs, one thread per run: for
// passes over large tables whose items are looked at independently. The
// calling thread takes the first run itself. Prefix platform_.
#pragma once

#include <algorithm>
#include <system_error>
#include <thread>

#include "platform/process.h"

// Threads a split uses at most (the calling one included).
inline constexpr int kPlatformMaxRuns = 8;

// How many runs `n` items make: one per usable processor, at most
// kPlatformMaxRuns, and none shorter than `min_run` items; at least 1.
inline int platform_run_count(long long n, long long min_run) {
    const long long by_size = min_run > 0 ? n / min_run : n;
    const long long runs = std::min<long long>(
        {by_size, static_cast<long long>(platform_usable_processors()), kPlatformMaxRuns});
    return runs < 1 ? 1 : static_cast<int>(runs);
}

// Calls run(k, first_k, last_k) for k = 0..runs-1, runs of nearly equal
// length that cover first..last in order, each on a thread of its own (run
// 0 on the calling thread); returns once every run has ended. A thread that
// cannot be started leaves its run to the calling thread. `run` must not
// throw.
template <class Run>
void platform_parallel_runs(int runs, long long first, long long last, Run&& run) {
    runs = std::clamp(runs, 1, kPlatformMaxRuns);
    const long long n = last - first + 1;
    auto bounds = [&](int k, long long* a, long long* b) {
        *a = first + n * k / runs;
        *b = first + n * (k + 1) / runs - 1;
    };
    std::thread threads[kPlatformMaxRuns];
    bool started[kPlatformMaxRuns] = {};
    for (int k = 1; k < runs; ++k) {
        long long a = 0, b = 0;
        bounds(k, &a, &b);
        try {
            threads[k] = std::thread([&run, k, a, b] { run(k, a, b); });
            started[k] = true;
        } catch (const std::system_error&) {
            started[k] = false;
        }
    }
    for (int k = 0; k < runs; ++k) {
        if (k > 0 && started[k]) continue;
        long long a = 0, b = 0;
        bounds(k, &a, &b);
        run(k, a, b);
    }
    for (int k = 1; k < runs; ++k)
        if (started[k]) threads[k].join();
}

// The processor-time clock the benchmarks that compare two ways of doing a
// thing share, and the median of their timed rounds. Header only; benchmark
// programs.
#pragma once

#include <time.h>

#include <algorithm>
#include <vector>

// The thread's processor time, page faults included: on a shared machine the
// wall clock also counts the time other programs held the processor.
inline double bench_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The processor time of the whole process, every thread's: for work that
// hands part of itself to threads of its own (a heap readied on a thread
// while a project is read), which the calling thread's clock does not see.
inline double bench_process_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The median of timed rounds (the upper one of an even count); t not empty.
inline double bench_median(std::vector<double> t) {
    std::nth_element(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(t.size() / 2), t.end());
    return t[t.size() / 2];
}

// The processor-time clock the benchmarks that compare two ways of doing a
// thing share. Header only; benchmark programs.
#pragma once

#include <time.h>

// The thread's processor time, page faults included: on a shared machine the
// wall clock also counts the time other programs held the processor.
inline double bench_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

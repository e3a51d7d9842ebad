// The main of the benchmark programs that bring none of their own: the
// process's heap is set up as the viewer sets up its own, then Google
// Benchmark runs as its own main would.
#include <benchmark/benchmark.h>

#include "platform/process_heap.h"

int main(int argc, char** argv) {
    block_heap_setup();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

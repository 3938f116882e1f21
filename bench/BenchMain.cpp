/*
 * Benchmark entry point: starts the tool spawner, makes this thread the main thread, then runs the
 * benchmarks the flags select.
 */
#include <benchmark/benchmark.h>

#include "ToolSpawner.h"
#include "platform/Dispatch.h"

int main(int argc, char** argv) {
    startToolSpawner();
    platform::setCurrentThreadAsMain();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

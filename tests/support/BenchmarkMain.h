#pragma once

// The main() of the benchmarks written with Google Benchmark: --help and -h print its usage and end
// it with 0; an option it does not know prints why and its usage and ends it with 2, before any
// benchmark runs.
#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

namespace qv::bench {

inline int runBenchmarks(int argc, char** argv)
{
    static char help[] = "--help";
    std::vector<char*> args(argv, argv + argc);
    for (char*& arg : args) {
        if (std::strcmp(arg, "-h") == 0)
            arg = help;
    }
    int count = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data()); // --help: the usage, and the program ends with 0
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) {
        benchmark::PrintDefaultHelp();
        return 2;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace qv::bench

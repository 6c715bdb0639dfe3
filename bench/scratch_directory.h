#pragma once

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace bench_support {

// One fresh directory per benchmark run for its generated files, removed by
// runBenchmarks at the end.
inline std::filesystem::path scratchDirectory() {
    static const auto directory = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillnest-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        return std::filesystem::path(pattern);
    }();
    return directory;
}

// Runs the registered benchmarks, then removes the scratch directory.
inline int runBenchmarks(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(scratchDirectory(), ignored);
    return 0;
}

} // namespace bench_support

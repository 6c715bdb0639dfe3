#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace bench_support {

// One fresh directory per benchmark run for its generated files; the
// benchmark removes it at the end.
inline std::filesystem::path scratchDirectory() {
    static const auto directory = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillnest-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        return std::filesystem::path(pattern);
    }();
    return directory;
}

} // namespace bench_support

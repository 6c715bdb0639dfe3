// Arbitrary bytes as the workspace wiki's registry. Loading never fails, and
// every directory it yields is absolute.

#include "sessions/wiki_link.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// One file per process, rewritten for every input and removed at exit.
const std::filesystem::path& registryPath() {
    static const auto path = [] {
        auto file =
            std::filesystem::temp_directory_path() / ("quillnest-wiki-fuzz-" + std::to_string(::getpid()) + ".json");
        std::atexit([] { std::filesystem::remove(registryPath()); });
        return file;
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream out(registryPath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    const auto entries = quillnest::WikiLink::loadEntries(registryPath(), "/home/user/workspace");
    for (const auto& entry : entries) {
        if (!entry.directory.starts_with('/'))
            std::abort();
        quillnest::WikiLink::wikiURL(entry.directory + "/src", entries, QUrl(QStringLiteral("http://localhost:8080/")));
    }
    return 0;
}

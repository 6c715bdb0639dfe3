// Arbitrary bytes as an agent transcript file. The reader promises never to
// fail, so any exception or crash is a fault, and so is more messages than
// asked for.

#include "sessions/transcript_reader.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

constexpr std::size_t messageLimit = 5;

// One file per process, rewritten for every input and removed at exit.
const std::filesystem::path& transcriptPath() {
    static const auto path = [] {
        auto file = std::filesystem::temp_directory_path() /
                    ("quillnest-transcript-fuzz-" + std::to_string(::getpid()) + ".jsonl");
        std::atexit([] { std::filesystem::remove(transcriptPath()); });
        return file;
    }();
    return path;
}

void writeTranscript(const std::uint8_t* data, std::size_t size) {
    std::ofstream out(transcriptPath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    if (!out)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    writeTranscript(data, size);
    const quillnest::TranscriptReader reader;
    if (reader.readMessages(transcriptPath(), messageLimit).size() > messageLimit)
        std::abort();
    reader.readSessionMeta(transcriptPath());
    return 0;
}

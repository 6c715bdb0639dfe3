#pragma once

#include "sessions/transcript_message.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillnest {

// Reads the agent's transcript files (one JSON object per line) for titles,
// working directories and the last chat messages.
//
// Only the last 512 KiB of a file are read, so a transcript of many megabytes
// costs no more than a small one. Nothing here fails: a missing, unreadable,
// non-UTF-8 or malformed file gives no messages and no metadata, and
// malformed lines are skipped one by one (such as the half-written line the
// agent may be appending). Stateless and safe on any thread.
class TranscriptReader {
public:
    struct SessionMeta {
        std::optional<std::string> title;
        std::optional<std::string> workingDirectory;

        friend bool operator==(const SessionMeta&, const SessionMeta&) = default;
    };

    // The last limit messages in file order, each cut to 300 characters,
    // without timestamps.
    std::vector<TranscriptMessage> readMessages(const std::filesystem::path& path, std::size_t limit) const;

    // The title (AI title, else first summary, else last prompt, else first
    // user text; at most 80 characters and an ellipsis) and the last working
    // directory of the transcript.
    SessionMeta readSessionMeta(const std::filesystem::path& path) const;

    struct Transcript {
        SessionMeta meta;
        std::vector<TranscriptMessage> messages;
    };

    // Both of the above from one pass over the file.
    Transcript read(const std::filesystem::path& path, std::size_t messageLimit) const;

    // Tail size in bytes.
    static constexpr std::size_t tailSize = 512 * 1024;
};

} // namespace quillnest

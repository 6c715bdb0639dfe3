#pragma once

#include <optional>
#include <string>

namespace quillnest {

// What an uploaded record tells about the request's stored session.
struct CloudSessionDetails {
    std::string deviceName;
    std::optional<std::string> chatSummary;
    std::optional<std::string> workingDirectory;
    // JSON array of transcript messages.
    std::optional<std::string> transcriptSnippetsData;
};

} // namespace quillnest

#include "core/cd_session.h"

#include <filesystem>

namespace quillnest {

std::vector<TranscriptMessage> CDSession::transcriptSnippets() const {
    if (!transcriptSnippetsData)
        return {};
    try {
        return decodeTranscriptMessages(*transcriptSnippetsData);
    } catch (const std::exception&) {
        return {};
    }
}

void CDSession::setTranscriptSnippets(const std::vector<TranscriptMessage>& messages) {
    transcriptSnippetsData = encodeTranscriptMessages(messages);
    snippetsLoaded = true;
}

std::optional<std::string> CDSession::projectName() const {
    if (!workingDirectory || workingDirectory->empty())
        return std::nullopt;
    // Trailing separators do not name a component of their own.
    auto path = std::filesystem::path(*workingDirectory);
    while (path.has_relative_path() && !path.has_filename())
        path = path.parent_path();
    const auto name = path.filename().string();
    if (name.empty())
        return std::nullopt;
    return name;
}

} // namespace quillnest

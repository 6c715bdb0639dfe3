#pragma once

#include "core/record_id.h"
#include "sessions/transcript_message.h"
#include "tandrel/timestamp.h"

#include <optional>
#include <string>
#include <vector>

namespace quillnest {

// One agent session (one session id of the coding agent) in the history.
//
// A plain value: reading it from the store copies the row, and changes reach
// the store through Store::save. The to-many relationship to its requests
// (delete rule cascade) is answered by the store: Store::requests and
// Store::openRequests.
struct CDSession {
    // Absent until Store::insert gives the record its identity.
    std::optional<RecordId> persistentId;

    std::string sessionId;
    std::string deviceName;
    std::optional<std::string> clientInfo;
    std::optional<std::string> chatSummary;
    std::optional<std::string> workingDirectory;
    std::optional<std::string> transcriptPath;
    tandrel::Timestamp createdAt = tandrel::currentTime();
    tandrel::Timestamp lastActivityAt = tandrel::currentTime();
    // JSON array of TranscriptMessage.
    std::optional<std::string> transcriptSnippetsData;
    // False when the value was read without its snippets (Store::fetchSessions):
    // transcriptSnippetsData is then absent whatever is stored, and Store::save
    // leaves the stored snippets as they are. When true, save writes
    // transcriptSnippetsData, removing the stored snippets when it is absent.
    bool snippetsLoaded = true;

    // Empty when the data is absent or cannot be decoded.
    std::vector<TranscriptMessage> transcriptSnippets() const;
    // Also marks the snippets as loaded, so that saving writes them.
    void setTranscriptSnippets(const std::vector<TranscriptMessage>& messages);

    // The last path component of a non-empty working directory.
    std::optional<std::string> projectName() const;

    friend bool operator==(const CDSession&, const CDSession&) = default;
};

} // namespace quillnest

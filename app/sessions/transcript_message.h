#pragma once

#include "tandrel/timestamp.h"

#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace quillnest {

// One chat message kept as context beside a request.
//
// JSON form: {"content": ..., "role": ..., "timestamp": seconds since
// 2001-01-01T00:00:00Z}; "timestamp" is written only when present and read as
// absent when missing or null. A fractional timestamp is rounded down to the
// whole second, the resolution of every timestamp in the system.
struct TranscriptMessage {
    std::string role;
    std::string content;
    std::optional<tandrel::Timestamp> timestamp;

    nlohmann::json toJson() const;
    // Throws tandrel::DecodingError.
    static TranscriptMessage fromJson(const nlohmann::json& json);

    friend bool operator==(const TranscriptMessage&, const TranscriptMessage&) = default;
};

// A list of messages as a compact JSON array, the stored form of a session's
// snippets. Invalid UTF-8 in a text is replaced, never a reason to fail.
std::string encodeTranscriptMessages(const std::vector<TranscriptMessage>& messages);
// Throws tandrel::DecodingError when the bytes are not such an array.
std::vector<TranscriptMessage> decodeTranscriptMessages(std::string_view bytes);

} // namespace quillnest

template <>
struct std::hash<quillnest::TranscriptMessage> {
    std::size_t operator()(const quillnest::TranscriptMessage& message) const noexcept;
};

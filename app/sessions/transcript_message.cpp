#include "sessions/transcript_message.h"

#include "tandrel/decoding_error.h"
#include "tandrel/ipc_coding.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace quillnest {
namespace {

// Seconds between the Unix epoch and 2001-01-01T00:00:00Z, the reference date
// of the snippets' number form.
constexpr double referenceDateOffset = 978307200.0;
// Far beyond any real date, small enough to convert to whole seconds safely.
constexpr double largestAcceptedSeconds = 1e14;

double secondsSinceReferenceDate(tandrel::Timestamp time) {
    return static_cast<double>(time.time_since_epoch().count()) - referenceDateOffset;
}

tandrel::Timestamp fromSecondsSinceReferenceDate(double seconds) {
    if (!std::isfinite(seconds) || std::fabs(seconds) > largestAcceptedSeconds)
        throw tandrel::DecodingError("TranscriptMessage: timestamp out of range");
    const auto unixSeconds = static_cast<std::int64_t>(std::floor(seconds + referenceDateOffset));
    return tandrel::Timestamp{std::chrono::seconds{unixSeconds}};
}

const std::string& requiredString(const nlohmann::json& json, const char* key) {
    const auto found = json.find(key);
    if (found == json.end() || !found->is_string())
        throw tandrel::DecodingError(std::string("TranscriptMessage: missing text \"") + key + "\"");
    return found->get_ref<const std::string&>();
}

} // namespace

nlohmann::json TranscriptMessage::toJson() const {
    nlohmann::json json = {{"role", role}, {"content", content}};
    if (timestamp)
        json["timestamp"] = secondsSinceReferenceDate(*timestamp);
    return json;
}

TranscriptMessage TranscriptMessage::fromJson(const nlohmann::json& json) {
    if (!json.is_object())
        throw tandrel::DecodingError("TranscriptMessage: not an object");
    TranscriptMessage message{requiredString(json, "role"), requiredString(json, "content"), std::nullopt};
    const auto time = json.find("timestamp");
    if (time != json.end() && !time->is_null()) {
        if (!time->is_number())
            throw tandrel::DecodingError("TranscriptMessage: timestamp is not a number");
        message.timestamp = fromSecondsSinceReferenceDate(time->get<double>());
    }
    return message;
}

std::string encodeTranscriptMessages(const std::vector<TranscriptMessage>& messages) {
    auto array = nlohmann::json::array();
    for (const auto& message : messages)
        array.push_back(message.toJson());
    return array.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::vector<TranscriptMessage> decodeTranscriptMessages(std::string_view bytes) {
    const auto json = tandrel::parseJson(bytes);
    if (!json.is_array())
        throw tandrel::DecodingError("transcript messages: not an array");
    std::vector<TranscriptMessage> messages;
    messages.reserve(json.size());
    for (const auto& element : json)
        messages.push_back(TranscriptMessage::fromJson(element));
    return messages;
}

} // namespace quillnest

std::size_t
std::hash<quillnest::TranscriptMessage>::operator()(const quillnest::TranscriptMessage& message) const noexcept {
    const std::hash<std::string> text;
    auto seed = text(message.role);
    const auto combine = [&seed](std::size_t value) {
        seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    };
    combine(text(message.content));
    combine(message.timestamp ? std::hash<std::int64_t>{}(message.timestamp->time_since_epoch().count()) : 0x51ed27);
    return seed;
}

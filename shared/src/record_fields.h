#pragma once

// Reads of the typed members shared by the pending and response records.

#include "json_fields.h"
#include "tandrel/timestamp.h"
#include "tandrel/uuid.h"

namespace tandrel::json_fields {

inline Uuid asUuid(const nlohmann::json& value, const char* key) {
    const auto parsed = Uuid::parse(asString(value, key));
    if (!parsed)
        throw DecodingError(std::string("Attempted to decode UUID from invalid UUID string for key \"") + key + "\"");
    return *parsed;
}

inline Timestamp asTimestamp(const nlohmann::json& value, const char* key) {
    const auto parsed = parseIsoTimestamp(asString(value, key));
    if (!parsed)
        throw DecodingError(std::string("Expected date string to be ISO8601-formatted for key \"") + key + "\"");
    return *parsed;
}

inline std::optional<Timestamp> optionalTimestamp(const nlohmann::json& json, const char* key) {
    const auto* value = member(json, key);
    if (!value)
        return std::nullopt;
    return asTimestamp(*value, key);
}

template <typename Enum, typename FromRaw>
Enum asEnum(const nlohmann::json& value, const char* key, FromRaw fromRaw) {
    const auto parsed = fromRaw(asString(value, key));
    if (!parsed)
        throw DecodingError(std::string("Cannot initialize from invalid raw value for key \"") + key + "\"");
    return *parsed;
}

inline void putTimestamp(nlohmann::json& json, const char* key, const std::optional<Timestamp>& value) {
    if (value)
        json[key] = formatIsoTimestamp(*value);
}

} // namespace tandrel::json_fields

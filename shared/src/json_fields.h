#pragma once

// Typed reads of object members for the record decoders: a required member
// must be present with the right type; an optional one may be missing or null.

#include "tandrel/decoding_error.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace tandrel::json_fields {

inline const nlohmann::json& object(const nlohmann::json& json) {
    if (!json.is_object())
        throw DecodingError("Expected a JSON object");
    return json;
}

inline const nlohmann::json* member(const nlohmann::json& json, const char* key) {
    const auto found = json.find(key);
    if (found == json.end() || found->is_null())
        return nullptr;
    return &*found;
}

inline const nlohmann::json& requiredMember(const nlohmann::json& json, const char* key) {
    const auto* value = member(json, key);
    if (!value)
        throw DecodingError(std::string("Missing value for key \"") + key + "\"");
    return *value;
}

[[noreturn]] inline void wrongType(const char* key, const char* expected) {
    throw DecodingError(std::string("Expected ") + expected + " for key \"" + key + "\"");
}

inline std::string asString(const nlohmann::json& value, const char* key) {
    if (!value.is_string())
        wrongType(key, "a string");
    return value.get<std::string>();
}

inline bool asBool(const nlohmann::json& value, const char* key) {
    if (!value.is_boolean())
        wrongType(key, "a boolean");
    return value.get<bool>();
}

inline std::string requiredString(const nlohmann::json& json, const char* key) {
    return asString(requiredMember(json, key), key);
}

inline std::optional<std::string> optionalString(const nlohmann::json& json, const char* key) {
    const auto* value = member(json, key);
    if (!value)
        return std::nullopt;
    return asString(*value, key);
}

inline std::optional<bool> optionalBool(const nlohmann::json& json, const char* key) {
    const auto* value = member(json, key);
    if (!value)
        return std::nullopt;
    return asBool(*value, key);
}

template <typename T>
void putOptional(nlohmann::json& json, const char* key, const std::optional<T>& value) {
    if (value)
        json[key] = *value;
}

} // namespace tandrel::json_fields

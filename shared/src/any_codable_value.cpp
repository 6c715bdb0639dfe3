#include "tandrel/any_codable_value.h"

#include "tandrel/decoding_error.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace tandrel {
namespace {

// Unsigned numbers beyond the signed range do not fit an integer and are
// carried as doubles, like any other number that is not a 64-bit integer.
AnyCodableValue numberFromJson(const nlohmann::json& json) {
    if (json.is_number_integer() && !json.is_number_unsigned())
        return AnyCodableValue(json.get<std::int64_t>());
    if (json.is_number_unsigned()) {
        const auto value = json.get<std::uint64_t>();
        if (value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return AnyCodableValue(static_cast<std::int64_t>(value));
        return AnyCodableValue(static_cast<double>(value));
    }
    return AnyCodableValue(json.get<double>());
}

} // namespace

std::optional<std::string> AnyCodableValue::stringValue() const {
    if (const auto* text = std::get_if<std::string>(&m_value))
        return *text;
    return std::nullopt;
}

AnyCodableValue AnyCodableValue::fromJson(const nlohmann::json& json) {
    switch (json.type()) {
    case nlohmann::json::value_t::null:
        return AnyCodableValue(nullptr);
    case nlohmann::json::value_t::boolean:
        return AnyCodableValue(json.get<bool>());
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
        return numberFromJson(json);
    case nlohmann::json::value_t::string:
        return AnyCodableValue(json.get<std::string>());
    case nlohmann::json::value_t::array: {
        Array elements;
        elements.reserve(json.size());
        for (const auto& element : json)
            elements.push_back(fromJson(element));
        return AnyCodableValue(std::move(elements));
    }
    case nlohmann::json::value_t::object:
        return AnyCodableValue(toolInputFromJson(json));
    default:
        throw DecodingError("Unsupported type");
    }
}

nlohmann::json AnyCodableValue::toJson() const {
    return std::visit(
        [](const auto& payload) -> nlohmann::json {
            using T = std::decay_t<decltype(payload)>;
            if constexpr (std::is_same_v<T, Array>) {
                auto array = nlohmann::json::array();
                for (const auto& element : payload)
                    array.push_back(element.toJson());
                return array;
            } else if constexpr (std::is_same_v<T, Dictionary>) {
                return tandrel::toJson(payload);
            } else {
                return nlohmann::json(payload);
            }
        },
        m_value);
}

ToolInput toolInputFromJson(const nlohmann::json& json) {
    if (!json.is_object())
        throw DecodingError("Expected an object of tool arguments");
    ToolInput input;
    for (const auto& [key, value] : json.items())
        input.emplace(key, AnyCodableValue::fromJson(value));
    return input;
}

nlohmann::json toJson(const ToolInput& input) {
    auto object = nlohmann::json::object();
    for (const auto& [key, value] : input)
        object[key] = value.toJson();
    return object;
}

std::optional<std::string> stringEntry(const ToolInput& input, const std::string& key) {
    const auto entry = input.find(key);
    if (entry == input.end())
        return std::nullopt;
    return entry->second.stringValue();
}

} // namespace tandrel

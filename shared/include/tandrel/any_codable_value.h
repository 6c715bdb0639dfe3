#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tandrel {

// A JSON value that carries a tool call's arguments unchanged. Integers stay
// integers, numbers with a fraction stay doubles and booleans never become
// numbers.
class AnyCodableValue {
public:
    using Array = std::vector<AnyCodableValue>;
    using Dictionary = std::map<std::string, AnyCodableValue>;
    using Storage = std::variant<std::string, std::int64_t, double, bool, Array, Dictionary, std::nullptr_t>;

    AnyCodableValue()
        : m_value(nullptr) {}
    AnyCodableValue(std::string value)
        : m_value(std::move(value)) {}
    AnyCodableValue(const char* value)
        : m_value(std::string(value)) {}
    AnyCodableValue(std::int64_t value)
        : m_value(value) {}
    AnyCodableValue(int value)
        : m_value(std::int64_t{value}) {}
    AnyCodableValue(double value)
        : m_value(value) {}
    AnyCodableValue(bool value)
        : m_value(value) {}
    AnyCodableValue(Array value)
        : m_value(std::move(value)) {}
    AnyCodableValue(Dictionary value)
        : m_value(std::move(value)) {}
    AnyCodableValue(std::nullptr_t)
        : m_value(nullptr) {}

    const Storage& value() const { return m_value; }

    template <typename T>
    bool holds() const {
        return std::holds_alternative<T>(m_value);
    }

    // The text of a string value; absent for every other case.
    std::optional<std::string> stringValue() const;

    // Throws std::invalid_argument("Unsupported type") for a value none of the
    // cases accepts.
    static AnyCodableValue fromJson(const nlohmann::json& json);
    nlohmann::json toJson() const;

    friend bool operator==(const AnyCodableValue&, const AnyCodableValue&) = default;

private:
    Storage m_value;
};

using ToolInput = AnyCodableValue::Dictionary;

ToolInput toolInputFromJson(const nlohmann::json& json);
nlohmann::json toJson(const ToolInput& input);

// The text stored under key, when it is a string value.
std::optional<std::string> stringEntry(const ToolInput& input, const std::string& key);

} // namespace tandrel

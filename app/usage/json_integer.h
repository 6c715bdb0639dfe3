#pragma once

#include <QJsonValue>
#include <cmath>
#include <optional>

namespace quillnest {

// A number that is whole and within the range of qint64.
inline std::optional<qint64> wholeNumber(double number) {
    constexpr double bound = 9223372036854775808.0; // 2^63
    if (number != std::trunc(number) || number < -bound || number >= bound)
        return std::nullopt;
    return qint64(number);
}

// A JSON number that is a whole number within the range of qint64. JSON text
// does not keep 42 and 42.0 apart once parsed, so both count as integers.
inline std::optional<qint64> jsonInteger(const QJsonValue& value) {
    if (!value.isDouble())
        return std::nullopt;
    return wholeNumber(value.toDouble());
}

} // namespace quillnest

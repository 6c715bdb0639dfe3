#include "lone_surrogates.h"

#include "hex_digit.h"

#include <cstdint>

namespace tandrel {
namespace {

constexpr std::string_view replacementEscape = "\\uFFFD";
constexpr std::size_t escapeLength = 6; // "\uXXXX"

// The code unit of a "\uXXXX" escape at the offset.
std::optional<std::uint16_t> escapedCodeUnit(std::string_view json, std::size_t offset) {
    if (offset + escapeLength > json.size() || json[offset] != '\\' || json[offset + 1] != 'u')
        return std::nullopt;
    std::uint16_t unit = 0;
    for (std::size_t i = offset + 2; i < offset + escapeLength; ++i) {
        const int digit = hexValue(json[i]);
        if (digit < 0)
            return std::nullopt;
        unit = static_cast<std::uint16_t>(unit * 16 + digit);
    }
    return unit;
}

bool isHighSurrogate(std::uint16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(std::uint16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// How many bytes the escape at the offset spans when it is a whole character
// or pair; none when it is a lone surrogate.
std::optional<std::size_t> wholeEscapeLength(std::string_view json, std::size_t offset, std::uint16_t unit) {
    if (isLowSurrogate(unit))
        return std::nullopt;
    if (!isHighSurrogate(unit))
        return escapeLength;
    const auto next = escapedCodeUnit(json, offset + escapeLength);
    if (next && isLowSurrogate(*next))
        return 2 * escapeLength;
    return std::nullopt;
}

} // namespace

std::optional<std::string> replaceLoneSurrogates(std::string_view json) {
    std::optional<std::string> replaced;
    std::size_t copied = 0;
    // Backslashes appear only in strings, and each starts an escape of its
    // own, so "\\ud800" is an escaped backslash followed by text.
    for (auto offset = json.find('\\'); offset != std::string_view::npos;) {
        const auto unit = escapedCodeUnit(json, offset);
        if (!unit) {
            offset = json.find('\\', offset + 2);
            continue;
        }
        if (const auto length = wholeEscapeLength(json, offset, *unit)) {
            offset = json.find('\\', offset + *length);
            continue;
        }
        if (!replaced)
            replaced.emplace();
        replaced->append(json.substr(copied, offset - copied)).append(replacementEscape);
        copied = offset + escapeLength;
        offset = json.find('\\', copied);
    }
    if (replaced)
        replaced->append(json.substr(copied));
    return replaced;
}

} // namespace tandrel

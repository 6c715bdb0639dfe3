#include "tandrel/unicode_text.h"

#include <utf8proc.h>

namespace tandrel {
namespace {

// Walks the text one grapheme cluster at a time; invalid bytes count as one
// character each so that any input terminates.
class GraphemeCursor {
public:
    explicit GraphemeCursor(std::string_view text)
        : m_text(text) {}

    bool atEnd() const { return m_offset >= m_text.size(); }
    std::size_t offset() const { return m_offset; }

    void advance() {
        utf8proc_int32_t state = 0;
        utf8proc_int32_t previous = -1;
        while (!atEnd()) {
            utf8proc_int32_t codepoint = 0;
            const auto length = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(m_text.data() + m_offset),
                                                 static_cast<utf8proc_ssize_t>(m_text.size() - m_offset), &codepoint);
            if (length <= 0) {
                if (previous < 0)
                    ++m_offset;
                return;
            }
            if (previous >= 0 && utf8proc_grapheme_break_stateful(previous, codepoint, &state))
                return;
            previous = codepoint;
            m_offset += static_cast<std::size_t>(length);
        }
    }

private:
    std::string_view m_text;
    std::size_t m_offset = 0;
};

void appendUtf8(std::string& out, utf8proc_int32_t codepoint) {
    utf8proc_uint8_t buffer[4];
    const auto length = utf8proc_encode_char(codepoint, buffer);
    out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
}

constexpr utf8proc_int32_t replacementCharacter = 0xFFFD;

bool isControl(utf8proc_int32_t codepoint) {
    return codepoint < 0x20 || (codepoint >= 0x7F && codepoint < 0xA0) || codepoint == 0x2028 || codepoint == 0x2029;
}

} // namespace

std::size_t graphemeCount(std::string_view utf8) {
    GraphemeCursor cursor(utf8);
    std::size_t count = 0;
    for (; !cursor.atEnd(); ++count)
        cursor.advance();
    return count;
}

std::string graphemePrefix(std::string_view utf8, std::size_t count) {
    GraphemeCursor cursor(utf8);
    for (std::size_t i = 0; i < count && !cursor.atEnd(); ++i)
        cursor.advance();
    return std::string(utf8.substr(0, cursor.offset()));
}

std::string truncatedWithEllipsis(std::string_view utf8, std::size_t count) {
    GraphemeCursor cursor(utf8);
    for (std::size_t i = 0; i < count && !cursor.atEnd(); ++i)
        cursor.advance();
    if (cursor.atEnd())
        return std::string(utf8);
    return std::string(utf8.substr(0, cursor.offset())) + "\u2026";
}

std::string errorLine(std::string_view description, std::size_t maxCharacters) {
    std::string line;
    std::size_t offset = 0;
    for (std::size_t count = 0; offset < description.size(); ++count) {
        if (count == maxCharacters)
            return line + "\u2026";
        utf8proc_int32_t codepoint = 0;
        const auto length = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(description.data() + offset),
                                             static_cast<utf8proc_ssize_t>(description.size() - offset), &codepoint);
        // An invalid byte is one replaced character; the walk goes on at the next byte.
        offset += length > 0 ? static_cast<std::size_t>(length) : 1;
        if (length <= 0)
            codepoint = replacementCharacter;
        appendUtf8(line, isControl(codepoint) ? ' ' : codepoint);
    }
    return line;
}

std::string toLower(std::string_view utf8) {
    std::string lowered;
    lowered.reserve(utf8.size());
    std::size_t offset = 0;
    while (offset < utf8.size()) {
        const auto byte = static_cast<unsigned char>(utf8[offset]);
        if (byte < 0x80) {
            lowered.push_back(byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte + 32) : static_cast<char>(byte));
            ++offset;
            continue;
        }
        utf8proc_int32_t codepoint = 0;
        const auto length = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(utf8.data() + offset),
                                             static_cast<utf8proc_ssize_t>(utf8.size() - offset), &codepoint);
        if (length <= 0) {
            lowered.push_back(utf8[offset]);
            ++offset;
            continue;
        }
        appendUtf8(lowered, utf8proc_tolower(codepoint));
        offset += static_cast<std::size_t>(length);
    }
    return lowered;
}

bool containsIgnoringCase(std::string_view haystack, std::string_view needle) {
    return toLower(haystack).find(toLower(needle)) != std::string::npos;
}

} // namespace tandrel

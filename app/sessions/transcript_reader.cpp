#include "sessions/transcript_reader.h"

#include "tandrel/atomic_file.h"
#include "tandrel/unicode_text.h"

#include <algorithm>
#include <array>
#include <fcntl.h>
#include <simdjson.h>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace quillnest {
namespace {

using simdjson::dom::element;
using simdjson::dom::object;

constexpr std::size_t messageLength = 300;
constexpr std::size_t titleLength = 80;

// ---- Text rules --------------------------------------------------------------

// The Unicode White_Space characters, newlines included.
bool isWhitespace(char32_t scalar) {
    return (scalar >= 0x09 && scalar <= 0x0D) || scalar == 0x20 || scalar == 0x85 || scalar == 0xA0 ||
           scalar == 0x1680 || (scalar >= 0x2000 && scalar <= 0x200A) || scalar == 0x2028 || scalar == 0x2029 ||
           scalar == 0x202F || scalar == 0x205F || scalar == 0x3000;
}

bool isContinuationByte(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// Decodes the scalar of valid UTF-8 that starts at the first byte of text.
char32_t firstScalar(std::string_view text, std::size_t& length) {
    const auto lead = static_cast<unsigned char>(text[0]);
    length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    length = std::min(length, text.size());
    char32_t scalar = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i)
        scalar = (scalar << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    return scalar;
}

std::string_view trimmed(std::string_view text) {
    std::size_t length = 0;
    while (!text.empty() && isWhitespace(firstScalar(text, length)))
        text.remove_prefix(length);
    while (!text.empty()) {
        std::size_t start = text.size() - 1;
        while (start > 0 && isContinuationByte(text[start]))
            --start;
        if (!isWhitespace(firstScalar(text.substr(start), length)))
            break;
        text.remove_suffix(text.size() - start);
    }
    return text;
}

std::string withoutSystemReminders(std::string_view text) {
    static constexpr std::string_view opening = "<system-reminder>";
    static constexpr std::string_view closing = "</system-reminder>";
    std::string result(text);
    for (;;) {
        const auto start = result.find(opening);
        if (start == std::string::npos)
            return result;
        const auto end = result.find(closing, start + opening.size());
        if (end == std::string::npos)
            return result;
        result.erase(start, end + closing.size() - start);
    }
}

// Command echoes, tool output and notices the agent inserts as user messages.
bool isAgentNotice(std::string_view text) {
    static constexpr std::array<std::string_view, 6> prefixes = {
        "<command-name>",         "<command-message>", "<local-command-stdout>",
        "<local-command-stderr>", "Caveat:",           "[Request interrupted",
    };
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [text](std::string_view prefix) { return text.starts_with(prefix); });
}

std::optional<std::string> shownPart(std::string_view part, bool fromUser) {
    if (!fromUser) {
        const auto text = trimmed(part);
        return text.empty() ? std::nullopt : std::optional<std::string>(text);
    }
    const auto withoutReminders = withoutSystemReminders(part);
    const auto text = trimmed(withoutReminders);
    if (text.empty() || isAgentNotice(text))
        return std::nullopt;
    return std::string(text);
}

// ---- JSON access: a value of the wrong type counts as absent --------------------

std::optional<std::string_view> textValue(const object& json, std::string_view key) {
    std::string_view value;
    if (json.at_key(key).get_string().get(value) != simdjson::SUCCESS)
        return std::nullopt;
    return value;
}

std::optional<std::string_view> nonEmptyText(const object& json, std::string_view key) {
    auto value = textValue(json, key);
    return value && !value->empty() ? value : std::nullopt;
}

bool isTrue(const object& json, std::string_view key) {
    bool value = false;
    return json.at_key(key).get_bool().get(value) == simdjson::SUCCESS && value;
}

bool hasKey(const object& json, std::string_view key) {
    return json.at_key(key).error() == simdjson::SUCCESS;
}

// ---- Steps -------------------------------------------------------------------

struct ParsedEntry {
    std::string role;
    std::optional<std::string> messageId;
    std::string text;
};

// The tail of the file, padded for the JSON parser, and its non-empty lines.
struct TailLines {
    std::string bytes;
    std::vector<std::string_view> lines;
};

// A transcript that is not a regular file (a pipe, a device) opens as -1:
// reading it could wait for ever or never end.
int openTranscript(const std::filesystem::path& path) {
    try {
        return tandrel::openRegularFile(path);
    } catch (const std::system_error&) {
        return -1;
    }
}

class FileDescriptor {
public:
    explicit FileDescriptor(const std::filesystem::path& path)
        : m_value(openTranscript(path)) {}
    ~FileDescriptor() {
        if (m_value >= 0)
            ::close(m_value);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return m_value; }

private:
    int m_value;
};

// Lines end at ASCII line breaks only: U+0085, U+2028 and U+2029 may stand
// unescaped inside a JSON string, and splitting there would lose the line.
bool isLineBreak(char byte) {
    return byte == '\n' || byte == '\r' || byte == '\v' || byte == '\f';
}

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isLineBreak(text[i]))
            continue;
        if (i > start)
            lines.push_back(text.substr(start, i - start));
        start = i + 1;
    }
    return lines;
}

TailLines readTailLines(const std::filesystem::path& path) {
    const FileDescriptor file(path);
    if (file.get() < 0)
        return {};
    const auto size = ::lseek(file.get(), 0, SEEK_END);
    if (size < 0)
        return {};
    const auto fileSize = static_cast<std::size_t>(size);
    const auto start = fileSize >= TranscriptReader::tailSize ? fileSize - TranscriptReader::tailSize : 0;
    ::lseek(file.get(), static_cast<off_t>(start), SEEK_SET);

    TailLines tail;
    try {
        // A file that grows while it is read still yields one tail's worth.
        tail.bytes = tandrel::readAtMost(file.get(), TranscriptReader::tailSize);
    } catch (const std::system_error&) {
        return {};
    }
    std::string_view text = tail.bytes;
    if (fileSize > TranscriptReader::tailSize) {
        const auto firstBreak = text.find('\n');
        if (firstBreak != std::string_view::npos)
            text.remove_prefix(firstBreak + 1);
    }
    if (!simdjson::validate_utf8(text.data(), text.size()))
        return {};
    // The parser reads up to SIMDJSON_PADDING bytes beyond a line's end.
    const auto offset = static_cast<std::size_t>(text.data() - tail.bytes.data());
    const auto length = text.size();
    tail.bytes.resize(tail.bytes.size() + simdjson::SIMDJSON_PADDING);
    tail.lines = splitLines(std::string_view(tail.bytes).substr(offset, length));
    return tail;
}

// Calls visit with every line of the tail that is a JSON object, in file order.
template <typename Visitor>
void readObjects(const std::filesystem::path& path, Visitor visit) {
    const auto tail = readTailLines(path);
    simdjson::dom::parser parser;
    for (const auto line : tail.lines) {
        object json;
        if (parser.parse(line.data(), line.size(), false).get_object().get(json) == simdjson::SUCCESS)
            visit(json);
    }
}

std::optional<std::string> extractText(const object& message, std::string_view role) {
    std::vector<std::string_view> parts;
    const auto content = message.at_key("content");
    std::string_view text;
    simdjson::dom::array blocks;
    if (content.get_string().get(text) == simdjson::SUCCESS) {
        parts.push_back(text);
    } else if (content.get_array().get(blocks) == simdjson::SUCCESS) {
        for (const element block : blocks) {
            object fields;
            if (block.get_object().get(fields) != simdjson::SUCCESS)
                return std::nullopt;
            if (textValue(fields, "type") == "text")
                if (auto blockText = textValue(fields, "text"))
                    parts.push_back(*blockText);
        }
    } else {
        return std::nullopt;
    }

    std::string joined;
    for (const auto part : parts) {
        if (auto shown = shownPart(part, role == "user")) {
            if (!joined.empty())
                joined += '\n';
            joined += *shown;
        }
    }
    return joined.empty() ? std::nullopt : std::optional(std::move(joined));
}

std::optional<ParsedEntry> parseEntry(const object& json) {
    if (isTrue(json, "isSidechain") || isTrue(json, "isMeta"))
        return std::nullopt;
    object message;
    const auto type = textValue(json, "type");
    if ((type == "user" || type == "assistant") &&
        json.at_key("message").get_object().get(message) == simdjson::SUCCESS) {
        // The line carries its message.
    } else if (textValue(json, "role") && !hasKey(json, "type")) {
        message = json;
    } else {
        return std::nullopt;
    }
    const auto role = textValue(message, "role");
    if (role != "user" && role != "assistant")
        return std::nullopt;
    auto text = extractText(message, *role);
    if (!text)
        return std::nullopt;
    const auto id = textValue(message, "id");
    return ParsedEntry{std::string(*role), id ? std::optional<std::string>(*id) : std::nullopt, std::move(*text)};
}

// Parts of one streamed assistant message arrive as consecutive lines with the
// same message id; they become one entry.
bool continuesMessage(const ParsedEntry& previous, const ParsedEntry& next) {
    return next.role == "assistant" && previous.role == "assistant" && previous.messageId && next.messageId &&
           *previous.messageId == *next.messageId;
}

// Collects the chat entries of a transcript, one object after the other.
class EntryCollector {
public:
    void visit(const object& json) {
        auto entry = parseEntry(json);
        if (!entry)
            return;
        if (!m_entries.empty() && continuesMessage(m_entries.back(), *entry)) {
            m_entries.back().text += '\n';
            m_entries.back().text += entry->text;
        } else {
            m_entries.push_back(std::move(*entry));
        }
    }

    // The last limit entries as messages, each cut to its shown length.
    std::vector<TranscriptMessage> lastMessages(std::size_t limit) const {
        const auto count = std::min(limit, m_entries.size());
        std::vector<TranscriptMessage> messages;
        for (auto entry = m_entries.end() - static_cast<std::ptrdiff_t>(count); entry != m_entries.end(); ++entry)
            messages.push_back({entry->role, tandrel::graphemePrefix(entry->text, messageLength), std::nullopt});
        return messages;
    }

private:
    std::vector<ParsedEntry> m_entries;
};

std::string shortTitle(std::string title) {
    std::replace(title.begin(), title.end(), '\n', ' ');
    return tandrel::truncatedWithEllipsis(title, titleLength);
}

// Collects the title and the last working directory of a transcript.
class MetaCollector {
public:
    void visit(const object& json) {
        if (auto cwd = nonEmptyText(json, "cwd"))
            m_directory = std::string(*cwd);
        const auto type = textValue(json, "type");
        if (type == "ai-title") {
            if (auto title = nonEmptyText(json, "aiTitle"))
                m_titleSlot = std::string(*title);
        } else if (type == "summary") {
            if (!m_titleSlot)
                if (auto summary = nonEmptyText(json, "summary"))
                    m_titleSlot = std::string(*summary);
        } else if (type == "last-prompt") {
            if (auto prompt = nonEmptyText(json, "lastPrompt"))
                m_lastPrompt = std::string(*prompt);
        } else if (type == "user" && !m_firstUserText) {
            if (auto entry = parseEntry(json); entry && entry->role == "user")
                m_firstUserText = std::move(entry->text);
        }
    }

    TranscriptReader::SessionMeta result() const {
        const auto& title = m_titleSlot ? m_titleSlot : m_lastPrompt ? m_lastPrompt : m_firstUserText;
        return {title ? std::optional(shortTitle(*title)) : std::nullopt, m_directory};
    }

private:
    std::optional<std::string> m_directory;
    std::optional<std::string> m_titleSlot;
    std::optional<std::string> m_lastPrompt;
    std::optional<std::string> m_firstUserText;
};

} // namespace

std::vector<TranscriptMessage> TranscriptReader::readMessages(const std::filesystem::path& path,
                                                              std::size_t limit) const {
    if (limit == 0)
        return {};
    EntryCollector entries;
    readObjects(path, [&](const object& json) { entries.visit(json); });
    return entries.lastMessages(limit);
}

TranscriptReader::SessionMeta TranscriptReader::readSessionMeta(const std::filesystem::path& path) const {
    MetaCollector meta;
    readObjects(path, [&](const object& json) { meta.visit(json); });
    return meta.result();
}

TranscriptReader::Transcript TranscriptReader::read(const std::filesystem::path& path, std::size_t messageLimit) const {
    MetaCollector meta;
    EntryCollector entries;
    readObjects(path, [&](const object& json) {
        meta.visit(json);
        if (messageLimit > 0)
            entries.visit(json);
    });
    return {meta.result(), entries.lastMessages(messageLimit)};
}

} // namespace quillnest

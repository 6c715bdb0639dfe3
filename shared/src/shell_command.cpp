#include "tandrel/shell_command.h"

#include <algorithm>

namespace tandrel {
namespace {

constexpr std::string_view blanks = " \t";
// Characters that end an unquoted word.
constexpr std::string_view wordEnds = " \t\n;&|<>()";
// Characters after which a word goes on in a form that is not literal text.
constexpr std::string_view quotingStarts = "'\"\\$`";
// Inside "${...}" these could nest quotes or commands.
constexpr std::string_view nestingInExpansion = "'\"`\\$({\n";

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

bool isDescriptor(std::string_view word) {
    if (word == "-")
        return true;
    return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

// One pass over the line, left to right, in the shell's own reading order.
// Whatever cannot be read with certainty makes the line not plain; a quote
// left open ends the scan, since nothing after it can be split.
class ShellCommandScanner {
public:
    explicit ShellCommandScanner(std::string_view line)
        : m_line(line) {}

    ShellCommand scan() {
        while (!atEnd())
            scanUnquoted();
        endSimpleCommand(0, false);
        return std::move(m_result);
    }

private:
    bool atEnd() const { return m_pos >= m_line.size(); }
    char at(std::size_t offset) const { return m_pos + offset < m_line.size() ? m_line[m_pos + offset] : '\0'; }
    void notPlain() { m_result.m_plain = false; }
    void unbalanced() {
        notPlain();
        m_pos = m_line.size();
    }

    void scanUnquoted() {
        const bool wordStart = m_wordStart;
        m_wordStart = false;
        switch (at(0)) {
        case ' ':
        case '\t':
            m_wordStart = true;
            ++m_pos;
            return;
        case '\n':
        case ';':
            return endSimpleCommand(1, false);
        case '&':
            return scanAmpersand();
        case '|':
            return scanBar();
        case '>':
            return scanOutputRedirection(1, true);
        case '<':
            return scanLess();
        case '(':
        case ')':
            // Subshells and function bodies run commands away from where the
            // text shows them: "ls () ( make ); ls" runs make.
            notPlain();
            m_wordStart = true;
            ++m_pos;
            return;
        case '#':
            if (wordStart)
                return skipComment();
            ++m_pos;
            return;
        default:
            scanQuotingOrText();
        }
    }

    void scanQuotingOrText() {
        switch (at(0)) {
        case '\\':
            return skipEscape();
        case '\'':
            return skipSingleQuoted();
        case '"':
            return skipDoubleQuoted();
        case '`':
            notPlain();
            ++m_pos;
            return;
        case '$':
            return scanDollar();
        default:
            ++m_pos;
        }
    }

    void scanAmpersand() {
        if (at(1) == '&')
            return endSimpleCommand(2, false);
        if (at(1) == '>')
            return scanOutputRedirection(2, false); // "&>" and "&>>"
        endSimpleCommand(1, false);
    }

    void scanBar() {
        if (at(1) == '|')
            return endSimpleCommand(2, false);
        endSimpleCommand(at(1) == '&' ? 2 : 1, true);
    }

    void scanLess() {
        if (at(1) == '<') {
            notPlain(); // a here-document or here-string
            m_pos += 2;
        } else if (at(1) == '(') {
            notPlain(); // process substitution; the parenthesis is scanned on
            ++m_pos;
        } else if (at(1) == '>') {
            scanOutputRedirection(2, false); // "<>" opens for writing too
        } else if (at(1) == '&') {
            m_pos += 2; // "<&": reads from another descriptor
        } else {
            ++m_pos;
        }
    }

    // operatorLength covers ">", "&>" or "<>"; a second ">" or a "|" may follow.
    void scanOutputRedirection(std::size_t operatorLength, bool mayDuplicate) {
        m_pos += operatorLength;
        if (at(0) == '(')
            return notPlain(); // ">(...)": process substitution
        bool duplicates = false;
        if (at(0) == '>' || at(0) == '|') {
            ++m_pos;
        } else if (mayDuplicate && at(0) == '&') {
            ++m_pos;
            duplicates = true;
        }
        requireHarmlessTarget(duplicates);
    }

    // Output may go to /dev/null or, for ">&", to another descriptor.
    void requireHarmlessTarget(bool duplicates) {
        while (at(0) == ' ' || at(0) == '\t')
            ++m_pos;
        const auto start = m_pos;
        while (!atEnd() && wordEnds.find(at(0)) == std::string_view::npos &&
               quotingStarts.find(at(0)) == std::string_view::npos)
            ++m_pos;
        const auto target = m_line.substr(start, m_pos - start);
        const bool literal = atEnd() || quotingStarts.find(at(0)) == std::string_view::npos;
        if (!literal || !(target == "/dev/null" || (duplicates && isDescriptor(target))))
            notPlain();
    }

    void scanDollar() {
        if (at(1) == '(') {
            notPlain(); // "$(" and "$(("; the parenthesis is scanned on
            ++m_pos;
        } else if (at(1) == '\'') {
            skipAnsiCQuoted();
        } else if (at(1) == '{') {
            skipParameterExpansion();
        } else {
            ++m_pos;
        }
    }

    void skipComment() { m_pos = std::min(m_line.find('\n', m_pos), m_line.size()); }

    void skipEscape() {
        if (m_pos + 1 >= m_line.size())
            return unbalanced();
        m_pos += 2;
    }

    void skipSingleQuoted() {
        const auto close = m_line.find('\'', m_pos + 1);
        if (close == std::string_view::npos)
            return unbalanced();
        m_pos = close + 1;
    }

    // $'...': a backslash escapes the next character, a quote included.
    void skipAnsiCQuoted() {
        for (m_pos += 2; !atEnd(); ++m_pos) {
            if (at(0) == '\\') {
                ++m_pos;
            } else if (at(0) == '\'') {
                ++m_pos;
                return;
            }
        }
        unbalanced();
    }

    void skipDoubleQuoted() {
        ++m_pos;
        while (!atEnd()) {
            const char c = at(0);
            if (c == '"') {
                ++m_pos;
                return;
            }
            if (c == '\\') {
                m_pos += 2;
                continue;
            }
            if (c == '$' && at(1) == '{') {
                skipParameterExpansion();
                continue;
            }
            if (c == '`' || (c == '$' && at(1) == '(') || ((c == '<' || c == '>') && at(1) == '(') ||
                (c == '<' && at(1) == '<'))
                notPlain();
            ++m_pos;
        }
        unbalanced();
    }

    // "${name}" and "${name:-word}" are read over; an expansion that could
    // hold quotes or commands of its own is not judged.
    void skipParameterExpansion() {
        const auto close = m_line.find('}', m_pos + 2);
        if (close == std::string_view::npos)
            return unbalanced();
        const auto inside = m_line.substr(m_pos + 2, close - m_pos - 2);
        if (inside.find_first_of(nestingInExpansion) != std::string_view::npos) {
            notPlain();
            m_pos += 2;
            return;
        }
        m_pos = close + 1;
    }

    void endSimpleCommand(std::size_t operatorLength, bool pipesIntoNext) {
        const auto end = std::min(m_pos, m_line.size());
        m_result.m_commands.push_back({trimmed(m_line.substr(m_start, end - m_start)), m_pipedFromPrevious});
        m_pos = end + operatorLength;
        m_start = m_pos;
        m_pipedFromPrevious = pipesIntoNext;
        m_wordStart = true;
    }

    std::string_view m_line;
    std::size_t m_pos = 0;
    std::size_t m_start = 0;
    bool m_pipedFromPrevious = false;
    bool m_wordStart = true;
    ShellCommand m_result;
};

ShellCommand ShellCommand::split(std::string_view commandLine) {
    return ShellCommandScanner(commandLine).scan();
}

std::vector<std::string_view> ShellCommand::plainSimpleCommands() const {
    std::vector<std::string_view> texts;
    if (!m_plain)
        return texts;
    for (const auto& command : m_commands) {
        if (!command.text.empty())
            texts.push_back(command.text);
    }
    return texts;
}

bool beginsWithWords(std::string_view simpleCommand, std::string_view words) {
    words = trimmed(words);
    if (words.empty() || !simpleCommand.starts_with(words))
        return false;
    return simpleCommand.size() == words.size() || blanks.find(simpleCommand[words.size()]) != std::string_view::npos;
}

} // namespace tandrel

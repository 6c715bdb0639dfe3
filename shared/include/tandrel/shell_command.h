#pragma once

#include <string_view>
#include <vector>

namespace tandrel {

// A shell command line cut into the simple commands it runs, read as text
// only: nothing is expanded or run. Control operators (";", "&&", "||", "|",
// "|&", "&" and line breaks) outside quotes, escapes and comments separate
// simple commands.
//
// A line is plain when its text shows everything it does: every quote is
// closed, and there is no command or process substitution, no here-document,
// no subshell or function body in parentheses, and no output to a file other
// than /dev/null. Only the simple commands of a plain line can be judged one
// by one; for any other line they are a best guess.
class ShellCommand {
public:
    struct SimpleCommand {
        // Without surrounding spaces and tabs; empty for ";;" or a trailing ";".
        std::string_view text;
        // Joined to the previous simple command by "|" or "|&".
        bool pipedFromPrevious = false;
    };

    // The views point into commandLine, which must outlive the result.
    static ShellCommand split(std::string_view commandLine);

    const std::vector<SimpleCommand>& simpleCommands() const { return m_commands; }
    bool isPlain() const { return m_plain; }

    // The non-empty simple commands of a plain line; none when the line is
    // not plain or holds nothing but separators.
    std::vector<std::string_view> plainSimpleCommands() const;

private:
    friend class ShellCommandScanner;

    std::vector<SimpleCommand> m_commands;
    bool m_plain = true;
};

// Whether the simple command begins with the given words at a word boundary:
// the words, without surrounding spaces and tabs, are the whole simple command
// or are followed by a space or tab. So "ls" begins "ls -la" but not "lsof".
// Empty words begin nothing.
bool beginsWithWords(std::string_view simpleCommand, std::string_view words);

} // namespace tandrel

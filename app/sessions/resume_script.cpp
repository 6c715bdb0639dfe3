#include "sessions/resume_script.h"

#include "tandrel/unicode_text.h"

#include <QList>
#include <QString>

namespace quillnest {
namespace {

constexpr std::size_t sessionIdPrefixLength = 8;

// Inside single quotes, a single quote ends the quoting: '\'' puts one back.
std::string singleQuoted(const std::string& text) {
    std::string quoted = "'";
    for (const char character : text) {
        if (character == '\'')
            quoted += "'\\''";
        else
            quoted += character;
    }
    return quoted + "'";
}

bool isLetterOrDigit(char32_t scalar) {
    switch (QChar::category(scalar)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

// A character (grapheme cluster) counts by its first scalar, so "é" written
// as e and a combining accent stays one letter.
bool startsWithLetterOrDigit(const std::string& character) {
    const auto scalars = QString::fromStdString(character).toUcs4();
    return !scalars.isEmpty() && isLetterOrDigit(scalars.first());
}

std::string changeDirectoryLine(const std::string& directory) {
    const std::string quoted = singleQuoted(directory);
    return "cd " + quoted + " || { echo \"Verzeichnis fehlt: \"" + quoted + "; read -k 1; exit 1 }";
}

} // namespace

std::string ResumeScript::sanitizedName(const std::string& name) {
    std::string sanitized;
    std::string_view rest = name;
    while (!rest.empty()) {
        const std::string character = tandrel::graphemePrefix(rest, 1);
        sanitized += startsWithLetterOrDigit(character) ? character : "-";
        rest.remove_prefix(std::max<std::size_t>(character.size(), 1));
    }
    return sanitized;
}

ResumeScript ResumeScript::make(const std::string& sessionId, const std::optional<std::string>& workingDirectory,
                                const std::optional<std::string>& name) {
    std::string text = "#!/bin/zsh\n"
                       "export PATH=\"$HOME/.local/bin:/opt/homebrew/bin:/usr/local/bin:$PATH\"\n";
    if (workingDirectory && !workingDirectory->empty())
        text += changeDirectoryLine(*workingDirectory) + "\n";
    text += "if command -v claude >/dev/null 2>&1; then\n"
            "    claude --resume " +
            singleQuoted(sessionId) +
            "\n"
            "else\n"
            "    echo \"claude CLI nicht gefunden \u2014 PATH pr\u00fcfen\"\n"
            "    read -k 1\n"
            "fi";
    const std::string idPrefix = sanitizedName(tandrel::graphemePrefix(sessionId, sessionIdPrefixLength));
    return {"resume-" + sanitizedName(name.value_or("session")) + "-" + idPrefix + ".command", text};
}

} // namespace quillnest

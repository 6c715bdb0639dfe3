#include "sessions/terminal_preference.h"

#include <QSettings>
#include <array>
#include <utility>

namespace quillnest {
namespace {

constexpr std::array<std::pair<TerminalPreference, std::string_view>, 3> rawValues{{
    {TerminalPreference::automatic, "automatic"},
    {TerminalPreference::iterm, "iterm"},
    {TerminalPreference::terminal, "terminal"},
}};

} // namespace

std::string_view rawValue(TerminalPreference preference) {
    return rawValues[static_cast<std::size_t>(preference)].second;
}

std::optional<TerminalPreference> terminalPreferenceFromRaw(std::string_view raw) {
    for (const auto& [preference, text] : rawValues) {
        if (text == raw)
            return preference;
    }
    return std::nullopt;
}

TerminalPreference currentTerminalPreference() {
    const auto stored = QSettings().value(QStringLiteral("preferredTerminal")).toString().toStdString();
    return terminalPreferenceFromRaw(stored).value_or(TerminalPreference::automatic);
}

} // namespace quillnest

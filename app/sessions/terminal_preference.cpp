#include "sessions/terminal_preference.h"

#include <QSettings>
#include <array>
#include <utility>

namespace quillnest {
namespace {

const auto preferenceKey = QStringLiteral("preferredTerminal");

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
    const auto stored = QSettings().value(preferenceKey).toString().toStdString();
    return terminalPreferenceFromRaw(stored).value_or(TerminalPreference::automatic);
}

void storeTerminalPreference(TerminalPreference preference) {
    const auto raw = rawValue(preference);
    QSettings().setValue(preferenceKey, QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size())));
}

} // namespace quillnest

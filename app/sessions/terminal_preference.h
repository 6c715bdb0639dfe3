#pragma once

#include <optional>
#include <string_view>

namespace quillnest {

// The terminal application resume scripts open in, kept in the application's
// settings under "preferredTerminal" (written by the settings screen).
enum class TerminalPreference { automatic, iterm, terminal };

std::string_view rawValue(TerminalPreference preference);
std::optional<TerminalPreference> terminalPreferenceFromRaw(std::string_view raw);

// The stored preference; a missing or unknown value reads as automatic.
TerminalPreference currentTerminalPreference();
void storeTerminalPreference(TerminalPreference preference);

} // namespace quillnest

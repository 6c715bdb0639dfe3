#include "ui/approval_hint.h"

#include <array>
#include <utility>

namespace quillnest {
namespace {

using Row = std::pair<const char*, const char*>;

constexpr std::array<Row, 3> eventHints{{
    {"Stop", "Claude darf aufhören zu arbeiten"},
    {"PermissionRequest", "Berechtigung wird erteilt"},
    {"Elicitation", "MCP-Eingabe wird akzeptiert"},
}};

constexpr std::array<Row, 8> toolHints{{
    {"ExitPlanMode", "Plan wird ausgeführt — Claude startet mit der Implementierung"},
    {"EnterPlanMode", "Claude darf in den Planungsmodus wechseln"},
    {"Bash", "Shell-Befehl wird ausgeführt"},
    {"Write", "Datei wird erstellt/überschrieben"},
    {"Edit", "Datei wird bearbeitet"},
    {"Agent", "Sub-Agent wird gestartet"},
    {"WebFetch", "URL wird abgerufen"},
    {"WebSearch", "Web-Suche wird ausgeführt"},
}};

template <std::size_t N>
std::optional<QString> lookUp(const std::array<Row, N>& rows, const QString& key) {
    for (const auto& [name, hint] : rows)
        if (key == QLatin1String(name))
            return QString::fromUtf8(hint);
    return std::nullopt;
}

} // namespace

std::optional<QString> approveHint(const QString& eventType, const QString& toolName) {
    if (auto hint = lookUp(eventHints, eventType))
        return hint;
    return lookUp(toolHints, toolName);
}

} // namespace quillnest

#pragma once

#include <QString>
#include <optional>

namespace quillnest {

// The line on a pending card that tells what approving will do, or none.
// Event types decide before tool names, so any permission request reads
// "Berechtigung wird erteilt" whatever its tool.
std::optional<QString> approveHint(const QString& eventType, const QString& toolName);

} // namespace quillnest

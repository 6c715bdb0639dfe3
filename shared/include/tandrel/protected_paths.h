#pragma once

#include "tandrel/any_codable_value.h"

namespace tandrel {

// Whether any text of a tool call's arguments, at any depth, mentions a place
// through which the agent could decide about its own tool calls: the approval
// directory, where an answer file approves a waiting call, or the agent's
// settings files, where removing the hook switches it off. Letter case and
// the shell's quote and escape characters are ignored, so that
// ".claude-tand''rel" is a mention too.
bool mentionsProtectedPath(const ToolInput& toolInput);

} // namespace tandrel

#pragma once

#include "tandrel/any_codable_value.h"
#include "tandrel/risk_level.h"

#include <string_view>

namespace tandrel {

// Grades a tool call by its name and arguments. Pure: no files, no state.
class RiskClassifier {
public:
    RiskLevel classify(std::string_view toolName, const ToolInput& toolInput) const;

    // A call, other than by a read-only tool, that mentions the approval
    // directory or the agent's settings files. It is rated critical, and no
    // rule may approve it without the user.
    bool touchesProtectedPath(std::string_view toolName, const ToolInput& toolInput) const;

private:
    RiskLevel classifyBash(const ToolInput& toolInput) const;
};

} // namespace tandrel

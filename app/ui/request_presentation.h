#pragma once

#include "core/cd_approval_request.h"

#include <QString>

namespace quillnest {

// How a request names itself on a card. A stop is about the agent's last
// message and an elicitation about its MCP server's question, so those texts
// stand where a tool call shows its summary. The hook names an elicitation's
// tool "Elicitation: " and the server; the card names the server and shows
// the icon of the kind.

// The icon name: the elicitation icon for every elicitation, else by tool name.
QString requestIcon(const QString& eventType, const QString& toolName);
// The label: an elicitation's server name, else the tool's German label.
QString requestLabel(const QString& eventType, const QString& toolName);
// The text the user decides on: the last message of a stop, the question of
// an elicitation, otherwise (or when that text is empty) the summary.
QString requestMessage(const CDApprovalRequest& request);
// The card's name for assistive tools: its label and the start of its message,
// so that cards of the same tool can be told apart.
QString accessibleRequestName(const CDApprovalRequest& request);

} // namespace quillnest

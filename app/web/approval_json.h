#pragma once

#include "web/approval_board.h"

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>

namespace quillnest::approval_json {

// The page's view of the board: the fields it shows, in plain JSON. The risk
// level is one of the four known values, anything else reads as "medium".
nlohmann::json board(const BoardSnapshot& snapshot, const QString& deviceName);
nlohmann::json record(const CloudApprovalRecord& record);

// What a deny body may carry; reasons longer than this are refused.
constexpr qsizetype maxReasonLength = 2000;

// The reason of a deny body: {} or {"reason": "text"}; an empty body counts as
// {}. Gives the reason, or the message that explains why the body is refused.
std::variant<std::optional<QString>, QString> denyReason(const std::string& body);

} // namespace quillnest::approval_json

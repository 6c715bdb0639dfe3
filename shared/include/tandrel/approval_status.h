#pragma once

#include <optional>
#include <string_view>

namespace tandrel {

enum class ApprovalStatus { pending, approved, denied, expired, autoApproved };

std::string_view rawValue(ApprovalStatus status);
std::optional<ApprovalStatus> approvalStatusFromRaw(std::string_view raw);

} // namespace tandrel

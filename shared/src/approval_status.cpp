#include "tandrel/approval_status.h"

#include <array>

namespace tandrel {
namespace {

constexpr std::array<std::string_view, 5> rawValues = {"pending", "approved", "denied", "expired", "autoApproved"};

} // namespace

std::string_view rawValue(ApprovalStatus status) {
    return rawValues[static_cast<std::size_t>(status)];
}

std::optional<ApprovalStatus> approvalStatusFromRaw(std::string_view raw) {
    for (std::size_t i = 0; i < rawValues.size(); ++i) {
        if (rawValues[i] == raw)
            return static_cast<ApprovalStatus>(i);
    }
    return std::nullopt;
}

} // namespace tandrel

#pragma once

#include "tandrel/timestamp.h"
#include "tandrel/uuid.h"

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace tandrel {

// The decision on one request; its JSON form is the response file.
struct ApprovalResponse {
    Uuid requestId;
    bool approved = false;
    std::optional<std::string> reason;
    std::string respondedBy;
    Timestamp respondedAt{};

    ApprovalResponse() = default;
    ApprovalResponse(Uuid requestId, bool approved, std::optional<std::string> reason, std::string respondedBy,
                     Timestamp respondedAt = currentTime());

    // Throws DecodingError.
    static ApprovalResponse fromJson(const nlohmann::json& json);
    nlohmann::json toJson() const;

    friend bool operator==(const ApprovalResponse&, const ApprovalResponse&) = default;
};

} // namespace tandrel

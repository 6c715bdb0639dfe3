#include "tandrel/approval_response.h"

#include "record_fields.h"

namespace tandrel {

using namespace json_fields;

ApprovalResponse::ApprovalResponse(Uuid requestId, bool approved, std::optional<std::string> reason,
                                   std::string respondedBy, Timestamp respondedAt)
    : requestId(requestId)
    , approved(approved)
    , reason(std::move(reason))
    , respondedBy(std::move(respondedBy))
    , respondedAt(respondedAt) {}

ApprovalResponse ApprovalResponse::fromJson(const nlohmann::json& json) {
    object(json);
    ApprovalResponse response;
    response.requestId = asUuid(requiredMember(json, "requestId"), "requestId");
    response.approved = asBool(requiredMember(json, "approved"), "approved");
    response.reason = optionalString(json, "reason");
    response.respondedBy = requiredString(json, "respondedBy");
    response.respondedAt = asTimestamp(requiredMember(json, "respondedAt"), "respondedAt");
    return response;
}

nlohmann::json ApprovalResponse::toJson() const {
    nlohmann::json json = {
        {"requestId", requestId.toString()},
        {"approved", approved},
        {"respondedBy", respondedBy},
        {"respondedAt", formatIsoTimestamp(respondedAt)},
    };
    putOptional(json, "reason", reason);
    return json;
}

} // namespace tandrel

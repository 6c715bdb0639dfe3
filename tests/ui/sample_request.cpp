#include "sample_request.h"

namespace view_testing {

quillnest::CDApprovalRequest sampleRequest(const std::string& eventType, const std::string& toolName,
                                           const std::string& riskLevel, const std::string& toolInputJSON,
                                           const std::string& summary) {
    quillnest::CDApprovalRequest request;
    request.eventType = eventType;
    request.toolName = toolName;
    request.riskLevel = riskLevel;
    request.toolInputJSON = toolInputJSON;
    request.summaryText = summary;
    return request;
}

} // namespace view_testing

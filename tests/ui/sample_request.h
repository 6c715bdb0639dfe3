#pragma once

#include "core/cd_approval_request.h"

#include <string>

namespace view_testing {

// A pending request as the hook would have stored it, created now with a
// fresh id; toolInputJSON is taken as given.
quillnest::CDApprovalRequest sampleRequest(const std::string& eventType, const std::string& toolName,
                                           const std::string& riskLevel, const std::string& toolInputJSON,
                                           const std::string& summary);

} // namespace view_testing

#pragma once

#include "core/cloud_approval_record.h"
#include "core/cloud_session_details.h"
#include "platform/cloud_result.h"
#include "tandrel/tool_approval_request.h"
#include "tandrel/uuid.h"

#include <QObject>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillnest {

// Remote approval as the application state sees it: requests mirrored where
// another device can decide them, local decisions and expiries written there,
// and the decisions made elsewhere read back. Every operation returns at once;
// its completion runs later on the main thread, never before the call returns.
class CloudSync {
public:
    using Completion = std::function<void(const CloudStatus&)>;
    using RecordsCompletion = std::function<void(const CloudResult<std::vector<CloudApprovalRecord>>&)>;

    virtual ~CloudSync() = default;

    virtual void upload(const tandrel::ToolApprovalRequest& request, const std::optional<CloudSessionDetails>& session,
                        Completion completion = {}) = 0;
    virtual void markResponded(const tandrel::Uuid& requestId, bool approved, const std::string& responder,
                               const std::optional<std::string>& denyReason, Completion completion = {}) = 0;
    virtual void markExpired(const tandrel::Uuid& requestId, Completion completion = {}) = 0;
    // The approved or denied records of these requests, newest decision first,
    // however many other decisions the cloud holds.
    virtual void fetchRespondedRecords(const std::vector<tandrel::Uuid>& requestIds, RecordsCompletion completion) = 0;
    // Calls decided on the thread of context soon after a decision was
    // written elsewhere, as far as the cloud can tell; never once context is
    // destroyed. Without such news polling stays the way to learn of them.
    virtual void watchDecisions(QObject* context, std::function<void()> decided) = 0;
};

} // namespace quillnest

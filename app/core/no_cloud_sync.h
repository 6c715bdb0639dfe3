#pragma once

#include "core/cloud_sync.h"

#include <QObject>

namespace quillnest {

// Remote approval switched off: nothing is mirrored and no decision comes from
// elsewhere. Every call succeeds without doing anything, so the application's
// loop goes on expiring and reloading without a word about a cloud.
class NoCloudSync final : public QObject, public CloudSync {
public:
    void upload(const tandrel::ToolApprovalRequest& request, const std::optional<CloudSessionDetails>& session,
                Completion completion = {}) override;
    void markResponded(const tandrel::Uuid& requestId, bool approved, const std::string& responder,
                       const std::optional<std::string>& denyReason, Completion completion = {}) override;
    void markExpired(const tandrel::Uuid& requestId, Completion completion = {}) override;
    void fetchRespondedRecords(const std::vector<tandrel::Uuid>& requestIds, RecordsCompletion completion) override;
    void watchDecisions(QObject*, std::function<void()>) override {}

private:
    void succeed(Completion completion);
};

} // namespace quillnest

#include "core/no_cloud_sync.h"

#include "platform/cloud_database.h"

namespace quillnest {

void NoCloudSync::upload(const tandrel::ToolApprovalRequest&, const std::optional<CloudSessionDetails>&,
                         Completion completion) {
    succeed(std::move(completion));
}

void NoCloudSync::markResponded(const tandrel::Uuid&, bool, const std::string&, const std::optional<std::string>&,
                                Completion completion) {
    succeed(std::move(completion));
}

void NoCloudSync::markExpired(const tandrel::Uuid&, Completion completion) {
    succeed(std::move(completion));
}

void NoCloudSync::fetchRespondedRecords(const std::vector<tandrel::Uuid>&, RecordsCompletion completion) {
    using Records = std::vector<CloudApprovalRecord>;
    if (completion)
        deliverCloudResult(this, std::move(completion), CloudResult<Records>::success({}));
}

void NoCloudSync::succeed(Completion completion) {
    if (completion)
        deliverCloudResult(this, std::move(completion), cloudSuccess());
}

} // namespace quillnest

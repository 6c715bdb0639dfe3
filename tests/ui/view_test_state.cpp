#include "view_test_state.h"

#include "platform/unconfigured_cloud_database.h"

#include <chrono>

namespace view_testing {

ViewStateFixture::ViewStateFixture() {
    ipc.ensureDirectories();
    quillnest::AppState::Dependencies dependencies;
    dependencies.ipc = ipc;
    dependencies.modelContext = store.get();
    dependencies.cloudDatabase = std::make_unique<quillnest::UnconfiguredCloudDatabase>();
    dependencies.hostName = "werkbank";
    // The views never wait for the cloud poll; keep it out of the way.
    dependencies.pollInterval = std::chrono::hours(1);
    state = std::make_unique<quillnest::AppState>(std::move(dependencies));
}

quillnest::CDApprovalRequest ViewStateFixture::addPending(quillnest::CDApprovalRequest request,
                                                          std::optional<quillnest::CDSession> session) {
    if (session) {
        store->insert(*session);
        request.session = session->persistentId;
    }
    store->insert(request);
    state->refresh();
    return request;
}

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

tandrel::Timestamp toTimestamp(const QDateTime& time) {
    return tandrel::Timestamp(std::chrono::seconds(time.toSecsSinceEpoch()));
}

} // namespace view_testing

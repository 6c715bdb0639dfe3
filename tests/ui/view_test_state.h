#pragma once

#include "core/cd_approval_request.h"
#include "core/cd_session.h"
#include "core/store.h"
#include "state/app_state.h"
#include "tandrel/file_ipc.h"
#include "temporary_home.h"

#include <QDateTime>
#include <memory>
#include <optional>
#include <string>

namespace view_testing {

// A real application state in a temporary HOME, with its history in memory
// and no cloud account, for views to show and decide requests with.
class ViewStateFixture {
public:
    ViewStateFixture();

    // Stores the request (and its session, when given) as pending and lets the state pick it up.
    quillnest::CDApprovalRequest addPending(quillnest::CDApprovalRequest request,
                                            std::optional<quillnest::CDSession> session = std::nullopt);

    testing_support::TemporaryHome home;
    tandrel::FileIPC ipc;
    std::unique_ptr<quillnest::Store> store = quillnest::Store::openInMemory();
    std::unique_ptr<quillnest::AppState> state;
};

// A request as the hook would have stored it; toolInputJSON is taken as given.
quillnest::CDApprovalRequest sampleRequest(const std::string& eventType, const std::string& toolName,
                                           const std::string& riskLevel, const std::string& toolInputJSON,
                                           const std::string& summary);

tandrel::Timestamp toTimestamp(const QDateTime& time);

} // namespace view_testing

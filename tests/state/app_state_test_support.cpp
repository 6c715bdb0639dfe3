#include "app_state_test_support.h"

#include "core/cloud_sync_manager.h"
#include "platform/pam_owner_authenticator.h"
#include "platform/password_prompt.h"
#include "tandrel/risk_classifier.h"

namespace app_state_testing {
namespace {

// The modules used here never ask for a password.
class NoPasswordPrompt final : public quillnest::PasswordPrompt {
public:
    void askPassword(const QString&, const QString&, Answer answer) override { answer(std::nullopt); }
};

} // namespace

void RecordingAuthenticator::authenticate(const QString& reason, QObject* context, Callback done) {
    reasons.append(reason);
    m_real->authenticate(reason, context, [this, done = std::move(done)](bool authenticated) {
        ++answered;
        done(authenticated);
    });
}

std::shared_ptr<RecordingAuthenticator> pamAuthenticator(const std::filesystem::path& configurationDirectory,
                                                         const std::string& module) {
    testing_support::writeTextFile(configurationDirectory / "quillnest", "auth required " + module + "\n");
    auto pam = std::make_shared<quillnest::PamOwnerAuthenticator>(
        std::make_shared<NoPasswordPrompt>(), QString::fromStdString(configurationDirectory.string()));
    return std::make_shared<RecordingAuthenticator>(std::move(pam));
}

AppStateFixture::AppStateFixture() {
    ipc.ensureDirectories();
}

void AppStateFixture::writeWaitingHookConfig() const {
    tandrel::TandrelConfig config;
    config.approvalTimeoutSeconds = 20;
    config.pollIntervalMs = 20;
    writeConfig(config);
}

quillnest::AppState::Dependencies AppStateFixture::dependencies(std::unique_ptr<quillnest::CloudDatabase> cloud) {
    quillnest::AppState::Dependencies dependencies;
    dependencies.ipc = ipc;
    dependencies.modelContext = store.get();
    dependencies.hostName = "werkbank";
    dependencies.clock = [this] {
        return tandrel::currentTime() + clockOffset;
    };
    if (cloud)
        dependencies.cloudSync =
            std::make_unique<quillnest::CloudSyncManager>(std::move(cloud), dependencies.hostName, dependencies.clock);
    dependencies.pollInterval = std::chrono::milliseconds(50);
    return dependencies;
}

tandrel::ToolApprovalRequest bashRequest(const std::string& command, tandrel::Timestamp createdAt) {
    tandrel::ToolApprovalRequest request;
    request.id = tandrel::Uuid::generate();
    request.sessionId = "session-1";
    request.eventType = tandrel::HookEventType::preToolUse;
    request.toolName = "Bash";
    request.toolInput = {{"command", command}};
    request.workingDirectory = "/work/demo";
    request.riskLevel = tandrel::RiskClassifier().classify("Bash", request.toolInput);
    request.createdAt = createdAt;
    return request;
}

} // namespace app_state_testing

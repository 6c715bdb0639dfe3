#pragma once

#include "core/store.h"
#include "platform/cloud_database.h"
#include "platform/owner_authenticator.h"
#include "state/app_state.h"
#include "tandrel/file_ipc.h"
#include "tandrel/tandrel_config.h"
#include "temporary_home.h"

#include <QStringList>
#include <filesystem>
#include <memory>

namespace app_state_testing {

// Passes every question on to the real authenticator and remembers the reasons
// and the answers, so a test can see what was asked and wait for the result.
class RecordingAuthenticator final : public quillnest::OwnerAuthenticator {
public:
    explicit RecordingAuthenticator(std::shared_ptr<quillnest::OwnerAuthenticator> real)
        : m_real(std::move(real)) {}

    void authenticate(const QString& reason, QObject* context, Callback done) override;

    QStringList reasons;
    int answered = 0;

private:
    std::shared_ptr<quillnest::OwnerAuthenticator> m_real;
};

// PAM with a service "quillnest" of one module, in a directory of the test's own.
std::shared_ptr<RecordingAuthenticator> pamAuthenticator(const std::filesystem::path& configurationDirectory,
                                                         const std::string& module);

// A temporary HOME with its IPC tree and a configuration the test may change.
class AppStateFixture {
public:
    AppStateFixture();

    void writeConfig(const tandrel::TandrelConfig& config) const { config.save(ipc.configFile()); }
    // Hooks that look for their answer every 20 ms and give up after 20 s.
    void writeWaitingHookConfig() const;
    quillnest::AppState::Dependencies dependencies(std::unique_ptr<quillnest::CloudDatabase> cloud);

    testing_support::TemporaryHome home;
    tandrel::FileIPC ipc;
    std::unique_ptr<quillnest::Store> store = quillnest::Store::openInMemory();
    tandrel::Timestamp now = tandrel::currentTime();
    std::chrono::seconds clockOffset{0};
};

tandrel::ToolApprovalRequest bashRequest(const std::string& command, tandrel::Timestamp createdAt);

} // namespace app_state_testing

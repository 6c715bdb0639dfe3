#pragma once

#include "platform/owner_authenticator.h"
#include "platform/password_prompt.h"

#include <QString>
#include <memory>
#include <optional>

namespace quillnest {

// Owner authentication through Linux-PAM: the PAM service "quillnest" for the
// current user, or the system's default stack ("other") when no such service
// is configured. The stack runs on a worker thread; its password questions
// are shown by the prompt on the main thread.
class PamOwnerAuthenticator final : public OwnerAuthenticator {
public:
    static constexpr const char* serviceName = "quillnest";

    // configurationDirectory replaces /etc/pam.d as the place of the service
    // files, for example a test directory.
    explicit PamOwnerAuthenticator(std::shared_ptr<PasswordPrompt> prompt,
                                   std::optional<QString> configurationDirectory = std::nullopt);

    void authenticate(const QString& reason, QObject* context, Callback done) override;

    // A module's password question as the prompt shows it.
    static QString displayedPrompt(const QString& pamPrompt);

private:
    std::shared_ptr<PasswordPrompt> m_prompt;
    std::optional<QString> m_configurationDirectory;
};

} // namespace quillnest

#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace quillnest {

// Asks the user for a secret on behalf of an authentication in progress.
class PasswordPrompt {
public:
    // The typed secret, or nothing when the user cancelled. Whoever receives
    // a secret wipes it once used.
    using Answer = std::function<void(std::optional<QString> secret)>;

    virtual ~PasswordPrompt() = default;

    // Called on the main thread. reason says why the secret is needed; message
    // is the authentication module's own prompt (for example "Password: ").
    // Returns at once and calls answer exactly once, later or at once;
    // dropping answer without calling it counts as cancelling.
    virtual void askPassword(const QString& reason, const QString& message, Answer answer) = 0;
};

} // namespace quillnest

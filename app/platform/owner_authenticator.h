#pragma once

#include <QObject>
#include <QString>
#include <functional>

namespace quillnest {

// Confirms that the computer's owner is present before a risky approval.
class OwnerAuthenticator {
public:
    using Callback = std::function<void(bool authenticated)>;

    virtual ~OwnerAuthenticator() = default;

    // Asks the owner to authenticate, showing reason. Returns at once; done
    // runs later on context's thread (the main thread) with true only when the
    // owner authenticated: failure, cancellation and errors give false. When
    // context is destroyed first, done never runs. context must not be null.
    virtual void authenticate(const QString& reason, QObject* context, Callback done) = 0;
};

} // namespace quillnest

#pragma once

#include "platform/owner_authenticator.h"

namespace quillnest {

// The authenticator of an application that has no way to ask the owner:
// nobody can confirm, so every request is refused.
class RefusingOwnerAuthenticator final : public OwnerAuthenticator {
public:
    void authenticate(const QString&, QObject* context, Callback done) override {
        QMetaObject::invokeMethod(
            context, [done = std::move(done)] { done(false); }, Qt::QueuedConnection);
    }
};

} // namespace quillnest

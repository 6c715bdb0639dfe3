#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace quillnest {

// The application's own copy of a secret (one item, identified by the store).
// Calls return at once; read() reports on context's thread, later or at once,
// and never once context is gone. Any failure of the platform store reads as
// "no secret"; writing and removing ignore failures.
class SecretStore {
public:
    using ReadCallback = std::function<void(std::optional<QString>)>;

    virtual ~SecretStore() = default;
    virtual void read(QObject* context, ReadCallback done) = 0;
    virtual void write(const QString& secret) = 0;
    virtual void remove() = 0;
};

// The platform keychain item of the application's copy of the agent's token.
std::shared_ptr<SecretStore> makeTokenSecretStore();

} // namespace quillnest

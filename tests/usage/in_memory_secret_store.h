#pragma once

#include "platform/secret_store.h"

#include <optional>

namespace testing_support {

// Keeps the secret in memory and answers reads at once.
class InMemorySecretStore : public quillnest::SecretStore {
public:
    void read(QObject*, ReadCallback done) override { done(secret); }
    void write(const QString& value) override { secret = value; }
    void remove() override { secret.reset(); }

    std::optional<QString> secret;
};

} // namespace testing_support

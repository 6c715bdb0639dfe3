#pragma once

#include "platform/keychain_result.h"

#include <QByteArray>
#include <memory>

namespace quillnest {

// Reads the OAuth access token the coding agent keeps for its own login.
// read() blocks (it may wait for the user to allow access) and is therefore
// called on a background thread; implementations hold no mutable state.
class AgentCredentials {
public:
    virtual ~AgentCredentials() = default;
    virtual KeychainResult read() const = 0;
};

// The agent's credential JSON: the token is the non-empty string at
// claudeAiOauth.accessToken; anything else counts as no login.
KeychainResult parseAgentCredentials(const QByteArray& json);

// The reader for the operating system the application runs on.
std::shared_ptr<AgentCredentials> makeAgentCredentials();

} // namespace quillnest

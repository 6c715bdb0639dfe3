#pragma once

#include "platform/agent_credentials.h"

#include <QString>

namespace quillnest {

// On macOS the agent keeps its login in the keychain item
// "Claude Code-credentials", read through the system's security tool so that
// the system asks the user for access on the tool's behalf.
class MacAgentCredentials : public AgentCredentials {
public:
    MacAgentCredentials();
    explicit MacAgentCredentials(QString securityTool);

    KeychainResult read() const override;

private:
    QString m_securityTool;
};

} // namespace quillnest

#pragma once

#include "platform/agent_credentials.h"

#include <QString>

namespace quillnest {

// On Linux the agent keeps its login as JSON in ~/.claude/.credentials.json.
// A missing file means no login; a file that exists but cannot be read counts
// as refused access.
class LinuxAgentCredentials : public AgentCredentials {
public:
    LinuxAgentCredentials();
    explicit LinuxAgentCredentials(QString credentialsFile);

    KeychainResult read() const override;

private:
    QString m_credentialsFile;
};

} // namespace quillnest

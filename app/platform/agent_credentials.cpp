#include "platform/agent_credentials.h"

#include "platform/linux_agent_credentials.h"
#include "platform/mac_agent_credentials.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace quillnest {

KeychainResult parseAgentCredentials(const QByteArray& json) {
    const QJsonDocument document = QJsonDocument::fromJson(json);
    const QJsonValue token = document.object().value(QLatin1String("claudeAiOauth"))[QLatin1String("accessToken")];
    if (!token.isString() || token.toString().isEmpty())
        return KeychainResult::notFound();
    return KeychainResult::found(token.toString());
}

std::shared_ptr<AgentCredentials> makeAgentCredentials() {
#ifdef Q_OS_MACOS
    return std::make_shared<MacAgentCredentials>();
#else
    return std::make_shared<LinuxAgentCredentials>();
#endif
}

} // namespace quillnest

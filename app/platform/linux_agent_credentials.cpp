#include "platform/linux_agent_credentials.h"

#include <QFile>
#include <QFileInfo>
#include <tandrel/agent_boundary.h>
#include <tandrel/home_directory.h>

namespace quillnest {

namespace {

QString defaultCredentialsFile() {
    const auto file =
        tandrel::homeDirectory() / tandrel::agent::homeDirectoryName / tandrel::agent::credentialsFileName;
    return QString::fromStdString(file.string());
}

} // namespace

LinuxAgentCredentials::LinuxAgentCredentials()
    : LinuxAgentCredentials(defaultCredentialsFile()) {}

LinuxAgentCredentials::LinuxAgentCredentials(QString credentialsFile)
    : m_credentialsFile(std::move(credentialsFile)) {}

KeychainResult LinuxAgentCredentials::read() const {
    // exists() follows symbolic links, so a dangling link is "no login".
    if (!QFileInfo::exists(m_credentialsFile))
        return KeychainResult::notFound();
    QFile file(m_credentialsFile);
    if (QFileInfo(m_credentialsFile).isDir() || !file.open(QIODevice::ReadOnly))
        return KeychainResult::denied();
    return parseAgentCredentials(file.readAll());
}

} // namespace quillnest

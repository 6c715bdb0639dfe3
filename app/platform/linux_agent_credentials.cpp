#include "platform/linux_agent_credentials.h"

#include "tandrel/agent_boundary.h"
#include "tandrel/atomic_file.h"
#include "tandrel/home_directory.h"

#include <system_error>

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

// The file is the agent's, and a dotfile manager may link it into place; what
// it must be is a regular file of sane size. A dangling link is "no login".
KeychainResult LinuxAgentCredentials::read() const {
    try {
        const auto bytes = tandrel::readFile(m_credentialsFile.toStdString());
        return parseAgentCredentials(QByteArray::fromStdString(bytes));
    } catch (const std::system_error& error) {
        return error.code() == std::errc::no_such_file_or_directory ? KeychainResult::notFound()
                                                                    : KeychainResult::denied();
    }
}

} // namespace quillnest

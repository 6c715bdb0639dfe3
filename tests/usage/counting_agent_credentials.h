#pragma once

#include "platform/linux_agent_credentials.h"

#include <atomic>

namespace testing_support {

// The real credentials file reader, counting how often the service asks it.
class CountingAgentCredentials : public quillnest::AgentCredentials {
public:
    explicit CountingAgentCredentials(const QString& credentialsFile)
        : m_reader(credentialsFile) {}

    quillnest::KeychainResult read() const override {
        ++m_reads;
        return m_reader.read();
    }

    int reads() const { return m_reads; }

private:
    quillnest::LinuxAgentCredentials m_reader;
    mutable std::atomic<int> m_reads = 0;
};

} // namespace testing_support

#pragma once

#include "hook_process.h"
#include "tandrel/file_ipc.h"
#include "temporary_home.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace hook_testing {

// A temporary HOME with a configuration that polls every 5 ms, so that
// answered requests finish at once and only the timeout tests wait.
class HookTest : public ::testing::Test {
protected:
    HookTest();

    // Replaces config.json by the fast settings updated with these.
    void writeConfig(const nlohmann::json& settings = nlohmann::json::object());
    HookResult run(const std::string& input) const { return runHook(input, home.path()); }

    // The audit messages without their timestamps; fails the test when a line
    // is not "[<ISO 8601 time>] <message>".
    std::vector<std::string> auditMessages() const;
    // File names left in the pending and responses directories.
    std::vector<std::string> leftoverFiles() const;

    testing_support::TemporaryHome home;
    tandrel::FileIPC ipc;
};

// The bytes of a recorded agent event of tests/data/agent-events.
std::string agentEvent(const std::string& name);
// An event of the given name in session "session-1", with extra fields.
std::string event(const std::string& hookEventName, const nlohmann::json& fields = nlohmann::json::object());

} // namespace hook_testing

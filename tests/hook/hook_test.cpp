#include "hook_test.h"

#include <regex>
#include <sstream>

namespace hook_testing {

HookTest::HookTest()
    : ipc(home.path() / ".claude-tandrel") {
    writeConfig();
}

void HookTest::writeConfig(const nlohmann::json& settings) {
    nlohmann::json config = {{"pollIntervalMs", 5}, {"approvalTimeoutSeconds", 30}};
    if (settings.is_object())
        config.update(settings);
    testing_support::writeTextFile(ipc.configFile(), config.dump(2));
}

std::vector<std::string> HookTest::auditMessages() const {
    static const std::regex line(R"(\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ\] (.*))");
    std::vector<std::string> messages;
    std::istringstream log(testing_support::readTextFile(ipc.logFile()));
    for (std::string text; std::getline(log, text);) {
        std::smatch match;
        EXPECT_TRUE(std::regex_match(text, match, line)) << text;
        messages.push_back(match.size() > 1 ? match[1].str() : text);
    }
    return messages;
}

std::vector<std::string> HookTest::leftoverFiles() const {
    std::vector<std::string> names;
    for (const auto& directory : {ipc.pendingDirectory(), ipc.responsesDirectory()}) {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(directory, ignored))
            names.push_back(entry.path().parent_path().filename().string() + "/" + entry.path().filename().string());
    }
    return names;
}

std::string agentEvent(const std::string& name) {
    return testing_support::readTextFile(std::filesystem::path(QUILLNEST_TEST_DATA_DIR) / "agent-events" /
                                         (name + ".json"));
}

std::string event(const std::string& hookEventName, const nlohmann::json& fields) {
    nlohmann::json json = {{"session_id", "session-1"}, {"hook_event_name", hookEventName}};
    json.update(fields);
    return json.dump();
}

} // namespace hook_testing

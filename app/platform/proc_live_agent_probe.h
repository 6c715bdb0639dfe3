#pragma once

#include "platform/live_agent_probe.h"

#include <string>
#include <vector>

namespace quillnest {

// Reads /proc: every process whose name is one of the agent's names, its
// current directory and its controlling terminal. Processes of other users
// are left out where their directory cannot be read, as with lsof.
class ProcLiveAgentProbe final : public LiveAgentProbe {
public:
    // The agent installed from npm is a native binary: "claude" through its
    // usual symbolic link, "claude.exe" when started by its full path.
    static std::vector<std::string> defaultProcessNames() { return {"claude", "claude.exe"}; }

    explicit ProcLiveAgentProbe(std::vector<std::string> processNames = defaultProcessNames())
        : m_processNames(std::move(processNames)) {}

    LiveAgentMap liveAgentTerminals() const override;

private:
    bool isAgent(pid_t pid) const;

    std::vector<std::string> m_processNames;
};

} // namespace quillnest

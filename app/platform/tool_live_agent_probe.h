#pragma once

#include "platform/live_agent_probe.h"

#include <chrono>
#include <map>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace quillnest {

// Asks three system tools, in a fixed order: pgrep for the agents' process
// ids, ps for their terminals and lsof for their current directories. ps and
// lsof look only at the processes pgrep found. A tool that cannot be started
// or prints nothing leaves the map empty, except ps, whose silence only drops
// the terminals.
class ToolLiveAgentProbe final : public LiveAgentProbe {
public:
    // The tools at their Debian paths.
    struct Tools {
        std::string pgrep = "/usr/bin/pgrep";
        std::string ps = "/bin/ps";
        std::string lsof = "/usr/bin/lsof";
    };

    ToolLiveAgentProbe();
    explicit ToolLiveAgentProbe(Tools tools)
        : m_tools(std::move(tools)) {}

    LiveAgentMap liveAgentTerminals() const override;

    // Process id → terminal path from lines of "pid tty"; "?" and "??" mean
    // no terminal.
    static std::map<pid_t, std::string> parseTerminals(std::string_view psOutput);
    // Directories from lsof's field output ("p<pid>", "n<directory>" lines).
    static LiveAgentMap parseDirectories(std::string_view lsofOutput, const std::map<pid_t, std::string>& terminals);

private:
    std::string processIdList() const;

    Tools m_tools;
};

} // namespace quillnest

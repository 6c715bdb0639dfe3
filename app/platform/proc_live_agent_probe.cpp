#include "platform/proc_live_agent_probe.h"

#include "platform/proc_process.h"
#include "platform/terminal_device.h"

#include <algorithm>

namespace quillnest {

bool ProcLiveAgentProbe::isAgent(pid_t pid) const {
    const auto name = ProcProcess(pid).name();
    return name && std::find(m_processNames.begin(), m_processNames.end(), *name) != m_processNames.end();
}

LiveAgentMap ProcLiveAgentProbe::liveAgentTerminals() const {
    LiveAgentMap map;
    for (const pid_t pid : ProcProcess::all()) {
        if (!isAgent(pid))
            continue;
        const ProcProcess process(pid);
        const auto directory = process.currentDirectory();
        if (!directory)
            continue;
        const auto status = process.status();
        record(map, *directory, status ? terminalDevicePath(status->terminalDevice) : std::nullopt);
    }
    return map;
}

} // namespace quillnest

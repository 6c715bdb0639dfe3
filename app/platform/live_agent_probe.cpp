#include "platform/live_agent_probe.h"

#include "platform/proc_live_agent_probe.h"

namespace quillnest {

void LiveAgentProbe::record(LiveAgentMap& map, const std::string& directory,
                            const std::optional<std::string>& terminal) {
    auto& entry = map[directory];
    if (!entry)
        entry = terminal;
}

// On Linux /proc answers without starting a child process.
std::shared_ptr<const LiveAgentProbe> defaultLiveAgentProbe() {
    return std::make_shared<ProcLiveAgentProbe>();
}

} // namespace quillnest

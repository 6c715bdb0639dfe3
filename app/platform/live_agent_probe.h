#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace quillnest {

// Directory → terminal of the running coding agents: each entry means that an
// agent process has this directory as its current directory; the value is
// its terminal ("/dev/" and the terminal's name), or absent without one.
using LiveAgentMap = std::map<std::string, std::optional<std::string>>;

// Finds the running coding-agent processes, their directories and terminals.
// Nothing is reported as an error: what cannot be probed is not in the map.
// Implementations are stateless and safe on any thread.
class LiveAgentProbe {
public:
    virtual ~LiveAgentProbe() = default;
    virtual LiveAgentMap liveAgentTerminals() const = 0;

    // Adds one agent's directory: a directory seen with a terminal keeps it
    // when another agent there has none.
    static void record(LiveAgentMap& map, const std::string& directory, const std::optional<std::string>& terminal);
};

// The probe this platform uses.
std::shared_ptr<const LiveAgentProbe> defaultLiveAgentProbe();

} // namespace quillnest

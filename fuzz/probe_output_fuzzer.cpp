// Arbitrary bytes as the output of ps and lsof, split at the first NUL byte:
// the parsers must never fail, and every terminal they report must be a
// device path.

#include "platform/tool_live_agent_probe.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto split = input.find('\0');
    const auto ps = input.substr(0, split);
    const auto lsof = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
    const auto terminals = quillnest::ToolLiveAgentProbe::parseTerminals(ps);
    for (const auto& [directory, terminal] : quillnest::ToolLiveAgentProbe::parseDirectories(lsof, terminals)) {
        if (terminal && !terminal->starts_with("/dev/"))
            std::abort();
    }
    return 0;
}

#include "platform/tool_live_agent_probe.h"

#include "platform/tool_runner.h"

#include <charconv>
#include <vector>

namespace quillnest {
namespace {

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    while (!text.empty()) {
        const auto end = text.find(separator);
        const auto piece = text.substr(0, end);
        if (!piece.empty())
            pieces.push_back(piece);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return pieces;
}

std::optional<pid_t> parsePid(std::string_view text) {
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return pid;
}

bool isNoTerminal(std::string_view name) {
    return name == "?" || name == "??";
}

} // namespace

ToolLiveAgentProbe::ToolLiveAgentProbe()
    : m_tools(Tools{}) {}

std::string ToolLiveAgentProbe::processIdList() const {
    const auto output = runTool(m_tools.pgrep, {"-x", "claude"});
    std::string list;
    for (const auto piece : split(output.value_or(""), '\n')) {
        const auto pid = parsePid(piece);
        if (!pid)
            continue;
        if (!list.empty())
            list += ',';
        list += std::to_string(*pid);
    }
    return list;
}

LiveAgentMap ToolLiveAgentProbe::liveAgentTerminals() const {
    const auto pids = processIdList();
    if (pids.empty())
        return {};
    const auto terminals = parseTerminals(runTool(m_tools.ps, {"-o", "pid=,tty=", "-p", pids}).value_or(""));
    const auto directories = runTool(m_tools.lsof, {"-a", "-p", pids, "-d", "cwd", "-Fn"});
    return parseDirectories(directories.value_or(""), terminals);
}

std::map<pid_t, std::string> ToolLiveAgentProbe::parseTerminals(std::string_view psOutput) {
    std::map<pid_t, std::string> terminals;
    for (const auto line : split(psOutput, '\n')) {
        const auto pieces = split(line, ' ');
        if (pieces.size() < 2 || isNoTerminal(pieces[1]))
            continue;
        if (const auto pid = parsePid(pieces[0]))
            terminals[*pid] = "/dev/" + std::string(pieces[1]);
    }
    return terminals;
}

LiveAgentMap ToolLiveAgentProbe::parseDirectories(std::string_view lsofOutput,
                                                  const std::map<pid_t, std::string>& terminals) {
    LiveAgentMap map;
    std::optional<pid_t> current;
    for (const auto line : split(lsofOutput, '\n')) {
        const auto rest = line.substr(1);
        if (line.front() == 'p') {
            current = parsePid(rest);
        } else if (line.front() == 'n') {
            const auto terminal = current ? terminals.find(*current) : terminals.end();
            record(map, std::string(rest),
                   terminal != terminals.end() ? std::optional<std::string>(terminal->second) : std::nullopt);
        }
    }
    return map;
}

} // namespace quillnest

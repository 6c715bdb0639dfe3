#include "agent_process.h"
#include "platform/proc_live_agent_probe.h"
#include "platform/tool_live_agent_probe.h"
#include "temporary_home.h"

#include <gtest/gtest.h>

namespace quillnest {
namespace {

using testing_support::AgentProcess;

class LiveAgents : public testing::Test {
protected:
    std::filesystem::path directory(const std::string& name) {
        const auto path = home.path() / "projects" / name;
        std::filesystem::create_directories(path);
        return std::filesystem::canonical(path);
    }
    std::filesystem::path bin() const { return home.path() / "bin"; }

    // What a probe found for the given directory (other agents may run on
    // this machine): its terminal, noTerminal, or notFound.
    static std::string entry(const LiveAgentMap& map, const std::filesystem::path& dir) {
        const auto found = map.find(dir.string());
        return found == map.end() ? notFound : found->second.value_or(noTerminal);
    }
    static inline const std::string notFound = "(nicht gefunden)";
    static inline const std::string noTerminal = "(ohne Terminal)";

    testing_support::TemporaryHome home;
};

TEST_F(LiveAgents, BothProbesFindAnAgentWithAndWithoutATerminal) {
    const auto withTerminal = directory("mit terminal");
    const auto withoutTerminal = directory("ohne");
    const AgentProcess onTerminal(bin(), "claude", withTerminal, AgentProcess::Terminal::pseudoTerminal);
    const AgentProcess detached(bin(), "claude", withoutTerminal, AgentProcess::Terminal::none);
    ASSERT_TRUE(onTerminal.tty());

    const auto fromProc = ProcLiveAgentProbe().liveAgentTerminals();
    const auto fromTools = ToolLiveAgentProbe().liveAgentTerminals();

    EXPECT_EQ(entry(fromProc, withTerminal), *onTerminal.tty());
    EXPECT_EQ(entry(fromProc, withoutTerminal), noTerminal);
    EXPECT_EQ(entry(fromTools, withTerminal), entry(fromProc, withTerminal));
    EXPECT_EQ(entry(fromTools, withoutTerminal), entry(fromProc, withoutTerminal));
}

TEST_F(LiveAgents, TheProcProbeKnowsTheNativeBinaryNameAndIgnoresOthers) {
    const auto native = directory("native");
    const auto other = directory("other");
    const AgentProcess agent(bin() / "native", "claude.exe", native, AgentProcess::Terminal::pseudoTerminal);
    const AgentProcess notAnAgent(bin() / "other", "claudette", other, AgentProcess::Terminal::none);

    const auto map = ProcLiveAgentProbe().liveAgentTerminals();

    EXPECT_EQ(entry(map, native), *agent.tty());
    EXPECT_EQ(entry(map, other), notFound);
}

TEST_F(LiveAgents, ADirectoryKeepsTheTerminalOfOneOfItsAgents) {
    const auto shared = directory("geteilt");
    const AgentProcess first(bin(), "claude", shared, AgentProcess::Terminal::none);
    const AgentProcess second(bin(), "claude", shared, AgentProcess::Terminal::pseudoTerminal);

    EXPECT_EQ(entry(ProcLiveAgentProbe().liveAgentTerminals(), shared), *second.tty());
    EXPECT_EQ(entry(ToolLiveAgentProbe().liveAgentTerminals(), shared), *second.tty());
}

TEST(ToolProbe, MissingToolsGiveAnEmptyMap) {
    EXPECT_TRUE(ToolLiveAgentProbe({"/nonexistent/pgrep", "/bin/ps", "/usr/bin/lsof"}).liveAgentTerminals().empty());
}

// The parsers of ps and lsof output, row by row.
struct ToolOutput {
    const char* name;
    const char* ps;
    const char* lsof;
    LiveAgentMap expected;
};

class ToolOutputParsing : public testing::TestWithParam<ToolOutput> {};

TEST_P(ToolOutputParsing, GivesTheLiveAgentMap) {
    const auto terminals = ToolLiveAgentProbe::parseTerminals(GetParam().ps);
    EXPECT_EQ(ToolLiveAgentProbe::parseDirectories(GetParam().lsof, terminals), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ToolOutputParsing,
    testing::Values(
        ToolOutput{"TerminalsByProcess",
                   "  12 pts/3\n  13 ?\n",
                   "p12\nfcwd\nn/a\np13\nfcwd\nn/b\n",
                   {{"/a", "/dev/pts/3"}, {"/b", std::nullopt}}},
        ToolOutput{"MacNoTerminal", "12 ??\n", "p12\nn/a\n", {{"/a", std::nullopt}}},
        ToolOutput{"SilentPs", "", "p12\nn/a\n", {{"/a", std::nullopt}}},
        ToolOutput{"BrokenPsLines", "x pts/1\n12\n\n", "p12\nn/a\n", {{"/a", std::nullopt}}},
        ToolOutput{
            "NameBeforeAnyProcess", "12 pts/1\n", "n/a\np12\nn/b\n", {{"/a", std::nullopt}, {"/b", "/dev/pts/1"}}},
        ToolOutput{"UnparsableProcessResets", "12 pts/1\n", "p12\npx\nn/a\n", {{"/a", std::nullopt}}},
        ToolOutput{"TerminalKeptOverLaterNone", "12 pts/1\n", "p12\nn/a\np13\nn/a\n", {{"/a", "/dev/pts/1"}}},
        ToolOutput{"LaterTerminalReplacesNone", "13 pts/2\n", "p12\nn/a\np13\nn/a\n", {{"/a", "/dev/pts/2"}}},
        ToolOutput{"EmptyName", "", "p12\nn\n", {{"", std::nullopt}}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quillnest

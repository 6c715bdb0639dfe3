#include "platform/tool_runner.h"

#include <gtest/gtest.h>

namespace quillnest {
namespace {

using namespace std::chrono_literals;

std::optional<std::string> shell(const std::string& script, std::chrono::milliseconds watchdog = 5s) {
    return runTool("/bin/sh", {"-c", script}, watchdog);
}

TEST(RunTool, ReturnsStandardOutputOnlyWhateverTheExitStatus) {
    EXPECT_EQ(shell("printf 'eins\\nzwei'; echo fehler >&2; exit 3"), "eins\nzwei");
    EXPECT_EQ(shell("true"), "");
}

TEST(RunTool, GivesNothingForAMissingProgramOrInvalidUtf8) {
    EXPECT_EQ(runTool("/nonexistent/tool", {}), std::nullopt);
    EXPECT_EQ(shell("printf '\\377\\376'"), std::nullopt);
}

TEST(RunTool, ArgumentsReachTheToolUnchanged) {
    EXPECT_EQ(runTool("/bin/echo", {"a b", "$(c)", "'d'"}), "a b $(c) 'd'\n");
}

// A short watchdog stands in for the 5 seconds: each hanging tool comes back
// with what it printed before the watchdog ended it.
struct HangingTool {
    const char* name;
    const char* script;
    const char* printed;
};

class Watchdog : public testing::TestWithParam<HangingTool> {};

TEST_P(Watchdog, EndsAHangingToolWithWhatItPrinted) {
    EXPECT_EQ(shell(GetParam().script, 100ms), GetParam().printed);
}

INSTANTIATE_TEST_SUITE_P(
    Tools, Watchdog,
    testing::Values(HangingTool{"Sleeping", "echo früh; exec sleep 60", "früh\n"},
                    HangingTool{"ChildHoldsTheOutput", "echo früh; sleep 60 & wait", "früh\n"},
                    HangingTool{"OutputClosedButRunning", "echo früh; exec >&-; exec sleep 60", "früh\n"},
                    HangingTool{"IgnoresTermination", "trap '' TERM; echo früh; while :; do :; done", "früh\n"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quillnest

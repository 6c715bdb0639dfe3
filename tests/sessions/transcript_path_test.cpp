#include "sessions/transcript_path.h"

#include <gtest/gtest.h>

namespace quillnest {
namespace {

struct FolderCase {
    const char* name;
    const char* workingDirectory;
    const char* folder;
};

class ProjectFolderName : public testing::TestWithParam<FolderCase> {};

TEST_P(ProjectFolderName, replacesEveryCharacterThatIsNoLetterOrDigitByOneDash) {
    EXPECT_EQ(projectFolderName(GetParam().workingDirectory), GetParam().folder);
}

INSTANTIATE_TEST_SUITE_P(WorkingDirectories, ProjectFolderName,
                         testing::Values(FolderCase{"plainPath", "/Users/me/dev/app", "-Users-me-dev-app"},
                                         FolderCase{"dotsAndUnderscores", "/home/x/my.app_2", "-home-x-my-app-2"},
                                         FolderCase{"emojiIsOneCharacter", "x\xF0\x9F\x98\x80y", "x-y"},
                                         FolderCase{"lettersOfAnyScript", "/Ünïcödé/日本", "-Ünïcödé-日本"},
                                         FolderCase{"decimalDigitsOfAnyScript", "/\xD9\xA1\xD9\xA2",
                                                    "-\xD9\xA1\xD9\xA2"},
                                         FolderCase{"otherNumbersAreNoDigits", "/\xC2\xBD\xE2\x85\xAB", "---"},
                                         FolderCase{"invalidByteIsOneCharacter",
                                                    "a\xFF"
                                                    "b",
                                                    "a-b"},
                                         FolderCase{"empty", "", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AgentTranscriptPath, liesInTheProjectFolderUnderTheHome) {
    EXPECT_EQ(agentTranscriptPath("/home/me", "/work/demo", "session-1"),
              std::filesystem::path("/home/me/.claude/projects/-work-demo/session-1.jsonl"));
}

} // namespace
} // namespace quillnest

#include "core/cd_session.h"
#include "sessions/transcript_message.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unordered_set>

using quillnest::CDSession;
using quillnest::TranscriptMessage;

namespace {

tandrel::Timestamp at(std::int64_t unixSeconds) {
    return tandrel::Timestamp{std::chrono::seconds{unixSeconds}};
}

// 2001-01-01T00:01:40Z, 100 seconds after the reference date.
const auto hundredSecondsIn = at(978'307'300);

TEST(TranscriptSnippets, AnEmptyListIsStoredAsAnEmptyArray) {
    CDSession session;
    EXPECT_TRUE(session.transcriptSnippets().empty());
    session.setTranscriptSnippets({});
    EXPECT_EQ(session.transcriptSnippetsData, "[]");
    EXPECT_TRUE(session.transcriptSnippets().empty());
}

TEST(TranscriptSnippets, TimestampIsWrittenOnlyWhenPresentInSecondsSince2001) {
    CDSession session;
    const std::vector<TranscriptMessage> messages = {{"user", "Hallo", std::nullopt},
                                                     {"assistant", "Grüß dich", hundredSecondsIn}};
    session.setTranscriptSnippets(messages);

    const auto json = nlohmann::json::parse(*session.transcriptSnippetsData);
    EXPECT_EQ(json[0], (nlohmann::json{{"role", "user"}, {"content", "Hallo"}}));
    EXPECT_EQ(json[1]["timestamp"].get<double>(), 100.0);
    EXPECT_EQ(session.transcriptSnippets(), messages);
}

TEST(TranscriptSnippets, DecodingAcceptsNullAndFractionsAndRejectsBrokenData) {
    CDSession session;
    session.transcriptSnippetsData = R"([{"role":"user","content":"a","timestamp":null},
                                         {"role":"user","content":"b","timestamp":100.75}])";
    EXPECT_EQ(session.transcriptSnippets(),
              (std::vector<TranscriptMessage>{{"user", "a", std::nullopt}, {"user", "b", hundredSecondsIn}}));

    for (const char* broken : {"not json", "{}", R"([{"role":"user"}])", R"([{"role":"user","content":1}])",
                               R"([{"role":"user","content":"a","timestamp":"yesterday"}])",
                               R"([{"role":"user","content":"a","timestamp":1e300}])"}) {
        session.transcriptSnippetsData = broken;
        EXPECT_TRUE(session.transcriptSnippets().empty()) << broken;
    }
}

TEST(TranscriptSnippets, InvalidUtf8IsReplacedRatherThanLosingTheList) {
    CDSession session;
    session.setTranscriptSnippets({{"user", "ok \xff", std::nullopt}});
    ASSERT_TRUE(session.transcriptSnippetsData);
    EXPECT_EQ(session.transcriptSnippets().at(0).content, "ok \xEF\xBF\xBD");
}

TEST(TranscriptMessageValue, EqualityAndHashCoverEveryField) {
    const TranscriptMessage message{"user", "a", hundredSecondsIn};
    std::unordered_set<TranscriptMessage> set{
        message, {"assistant", "a", hundredSecondsIn}, {"user", "b", hundredSecondsIn}, {"user", "a", std::nullopt}};
    EXPECT_EQ(set.size(), 4u);
    EXPECT_TRUE(set.contains(TranscriptMessage{"user", "a", hundredSecondsIn}));
}

struct ProjectNameCase {
    const char* name;
    std::optional<std::string> workingDirectory;
    std::optional<std::string> projectName;
};

class ProjectName : public testing::TestWithParam<ProjectNameCase> {};

TEST_P(ProjectName, IsTheLastComponentOfTheWorkingDirectory) {
    CDSession session;
    session.workingDirectory = GetParam().workingDirectory;
    EXPECT_EQ(session.projectName(), GetParam().projectName);
}

INSTANTIATE_TEST_SUITE_P(CDSession, ProjectName,
                         testing::Values(ProjectNameCase{"Plain", "/Users/a/shop", "shop"},
                                         ProjectNameCase{"TrailingSlash", "/Users/a/shop/", "shop"},
                                         ProjectNameCase{"Empty", "", std::nullopt},
                                         ProjectNameCase{"Absent", std::nullopt, std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

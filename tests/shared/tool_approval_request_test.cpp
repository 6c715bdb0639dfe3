#include "tandrel/decoding_error.h"
#include "tandrel/ipc_coding.h"
#include "tandrel/tool_approval_request.h"
#include "temporary_home.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using tandrel::AnyCodableValue;
using tandrel::ToolApprovalRequest;
using tandrel::ToolInput;

namespace {

ToolApprovalRequest requestFor(std::string toolName, ToolInput input) {
    ToolApprovalRequest request;
    request.id = tandrel::Uuid::generate();
    request.sessionId = "session";
    request.toolName = std::move(toolName);
    request.toolInput = std::move(input);
    request.createdAt = tandrel::currentTime();
    return request;
}

std::string repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

class Summary : public testing::Test {
protected:
    testing_support::TemporaryHome home;
    std::string homePath = home.path().string();
};

TEST_F(Summary, BashCommandIsCutAt120Characters) {
    const std::string exact = repeated("a", 120);
    EXPECT_EQ(requestFor("Bash", {{"command", exact}}).summary(), exact);
    EXPECT_EQ(requestFor("Bash", {{"command", exact + "b"}}).summary(), exact + "\u2026");
}

TEST_F(Summary, CutNeverSplitsAMultiCodePointCharacter) {
    // A family emoji joined by zero-width joiners is one character of seven code points.
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466";
    const std::string prefix = repeated("x", 119);
    EXPECT_EQ(requestFor("Bash", {{"command", prefix + family}}).summary(), prefix + family);
    EXPECT_EQ(requestFor("Bash", {{"command", prefix + family + "y"}}).summary(), prefix + family + "\u2026");
}

TEST_F(Summary, ByToolName) {
    struct Case {
        const char* tool;
        ToolInput input;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"Bash", {}, "(unknown)"},
        {"Bash", {{"command", 42}}, "(unknown)"},
        {"Edit", {{"file_path", homePath + "/src/main.cpp"}}, "Edit ~/src/main.cpp"},
        {"Edit", {{"file_path", "/etc/hosts"}}, "Edit /etc/hosts"},
        {"Write", {{"file_path", homePath + "-sibling/notes.txt"}}, "Write ~-sibling/notes.txt"},
        {"Read", {}, "Read (unknown)"},
        {"Glob", {{"pattern", homePath + "/**/*.h"}}, "Glob " + homePath + "/**/*.h"},
        {"Grep", {{"pattern", 3}}, "Grep (unknown)"},
        {"Task", {{"command", "ls"}}, "Task"},
        {"WebFetch", {}, "WebFetch"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.tool);
        EXPECT_EQ(requestFor(testCase.tool, testCase.input).summary(), testCase.expected);
    }
}

TEST(ToolApprovalRequest, RoundTripsThroughThePendingFileForm) {
    auto request = requestFor("Bash", {{"command", "make"}, {"n", 1}, {"f", 1.5}, {"b", true}});
    request.toolUseId = "toolu_1";
    request.workingDirectory = "/w";
    request.riskLevel = tandrel::RiskLevel::high;
    request.respondedAt = tandrel::parseIsoTimestamp("2026-01-31T09:05:00Z");
    request.lastAssistantMessage = "done";

    const auto decoded = ToolApprovalRequest::fromJson(tandrel::parseJson(tandrel::encodeForIpc(request.toJson())));
    EXPECT_EQ(decoded, request);
}

TEST(ToolApprovalRequest, FileIsSortedWithUpperCaseIdAndWholeSecondTimestamps) {
    auto request = requestFor("Read", {});
    request.createdAt = *tandrel::parseIsoTimestamp("2026-01-31T09:05:00Z");
    const auto text = tandrel::encodeForIpc(request.toJson());

    EXPECT_NE(text.find("\"createdAt\": \"2026-01-31T09:05:00Z\""), std::string::npos);
    EXPECT_NE(text.find(request.id.toString()), std::string::npos);
    EXPECT_LT(text.find("\"createdAt\""), text.find("\"eventType\""));
    EXPECT_LT(text.find("\"eventType\""), text.find("\"toolName\""));
    EXPECT_EQ(text.find("respondedAt"), std::string::npos);
}

TEST(ToolApprovalRequest, RejectsMalformedFields) {
    auto valid = requestFor("Read", {}).toJson();
    const std::vector<std::pair<const char*, nlohmann::json>> corruptions = {
        {"createdAt", "2026-01-31T09:05:00.5Z"},
        {"createdAt", "2026-01-31 09:05:00"},
        {"riskLevel", "severe"},
        {"eventType", "pretooluse"},
        {"id", "not-a-uuid"},
        {"toolInput", nlohmann::json::array()},
        {"status", nullptr},
    };
    for (const auto& [key, value] : corruptions) {
        SCOPED_TRACE(key);
        auto json = valid;
        json[key] = value;
        EXPECT_THROW(ToolApprovalRequest::fromJson(json), tandrel::DecodingError);
    }
}

TEST(Timestamp, OnlyWholeSecondUtcForm) {
    EXPECT_EQ(tandrel::formatIsoTimestamp(*tandrel::parseIsoTimestamp("2024-02-29T23:59:59Z")), "2024-02-29T23:59:59Z");
    for (const char* text :
         {"2026-01-31T09:05:00.000Z", "2026-01-31T09:05:00+00:00", "2026-01-31T09:05:00", "2025-02-29T00:00:00Z",
          "2026-13-01T00:00:00Z", "2026-01-31T24:00:00Z", "", "2026-01-31t09:05:00z"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(tandrel::parseIsoTimestamp(text));
    }
}

TEST(Uuid, GeneratedIdsAreVersion4AndUpperCase) {
    const auto id = tandrel::Uuid::generate();
    const auto text = id.toString();
    EXPECT_EQ(text.size(), 36u);
    EXPECT_EQ(text[14], '4');
    EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos);
    EXPECT_EQ(text.find_first_of("abcdef"), std::string::npos);
    EXPECT_EQ(tandrel::Uuid::parse(text), id);
    EXPECT_EQ(tandrel::Uuid::parse("0f8c2a4e-1b7d-4c55-9e21-6a3b5d7f9012")->toString(),
              "0F8C2A4E-1B7D-4C55-9E21-6A3B5D7F9012");
    EXPECT_NE(tandrel::Uuid::generate(), id);
}

} // namespace

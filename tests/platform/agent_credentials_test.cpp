#include "platform/linux_agent_credentials.h"
#include "platform/mac_agent_credentials.h"
#include "temporary_home.h"

#include <QFile>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using namespace Qt::StringLiterals;
using quillnest::KeychainResult;
using testing_support::TemporaryHome;
using testing_support::writeTextFile;

// The shape the agent writes, with the fields the reader must ignore.
const std::string agentLogin =
    R"({"claudeAiOauth": {"accessToken": "sk-ant-oat01-abc", "refreshToken": "sk-ant-ort01-x",
    "expiresAt": 1700000000000, "scopes": ["user:inference"], "subscriptionType": "max"}})";

struct FileCase {
    const char* name;
    std::optional<std::string> contents; // absent: no file
    KeychainResult expected;
};

class LinuxAgentCredentialsFile : public testing::TestWithParam<FileCase> {
protected:
    TemporaryHome home;
};

TEST_P(LinuxAgentCredentialsFile, GivesTheTokenOrWhyThereIsNone) {
    if (GetParam().contents)
        writeTextFile(home.path() / ".claude/.credentials.json", *GetParam().contents);

    // The default reader finds the file under the current HOME.
    EXPECT_EQ(quillnest::LinuxAgentCredentials().read(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Files, LinuxAgentCredentialsFile,
    testing::Values(FileCase{"agentLogin", agentLogin, KeychainResult::found(u"sk-ant-oat01-abc"_s)},
                    FileCase{"noFile", std::nullopt, KeychainResult::notFound()},
                    FileCase{"emptyFile", "", KeychainResult::notFound()},
                    FileCase{"notJson", "claudeAiOauth", KeychainResult::notFound()},
                    FileCase{"noOauthObject", R"({"accessToken": "t"})", KeychainResult::notFound()},
                    FileCase{"oauthNotObject", R"({"claudeAiOauth": "t"})", KeychainResult::notFound()},
                    FileCase{"emptyToken", R"({"claudeAiOauth": {"accessToken": ""}})", KeychainResult::notFound()},
                    FileCase{"tokenNotString", R"({"claudeAiOauth": {"accessToken": 12}})",
                             KeychainResult::notFound()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LinuxAgentCredentials, UnreadableFileCountsAsRefused) {
    TemporaryHome home;
    // Permission bits do not stop root; a directory in the file's place cannot be read by anyone.
    std::filesystem::create_directories(home.path() / ".claude/.credentials.json");

    EXPECT_EQ(quillnest::LinuxAgentCredentials().read(), KeychainResult::denied());
}

// Opening a pipe would wait for a writer; reading a device would never end.
TEST(LinuxAgentCredentials, APipeOrADeviceInItsPlaceCountsAsRefusedAtOnce) {
    TemporaryHome home;
    const auto file = home.path() / ".claude/.credentials.json";
    std::filesystem::create_directories(file.parent_path());
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    EXPECT_EQ(quillnest::LinuxAgentCredentials().read(), KeychainResult::denied());
    std::filesystem::remove(file);
    std::filesystem::create_symlink("/dev/zero", file);
    EXPECT_EQ(quillnest::LinuxAgentCredentials().read(), KeychainResult::denied());
}

TEST(LinuxAgentCredentials, DanglingLinkMeansNoLogin) {
    TemporaryHome home;
    std::filesystem::create_directories(home.path() / ".claude");
    std::filesystem::create_symlink(home.path() / "gone.json", home.path() / ".claude/.credentials.json");

    EXPECT_EQ(quillnest::LinuxAgentCredentials().read(), KeychainResult::notFound());
}

// A stand-in for the macOS security tool: records its arguments, prints the
// given outputs and ends as told.
class FakeSecurityTool : public testing::Test {
protected:
    QString install(const std::string& body) {
        const auto tool = home.path() / "security";
        writeTextFile(tool, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + argumentsFile().string() + "\"\n" + body + "\n");
        std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
        return QString::fromStdString(tool.string());
    }

    std::filesystem::path argumentsFile() const { return home.path() / "arguments"; }

    TemporaryHome home;
};

TEST_F(FakeSecurityTool, IsAskedForTheAgentsItemAndItsPassword) {
    const QString tool = install("printf '%s' '" + agentLogin + "'");

    EXPECT_EQ(quillnest::MacAgentCredentials(tool).read(), KeychainResult::found(u"sk-ant-oat01-abc"_s));
    EXPECT_EQ(testing_support::readTextFile(argumentsFile()),
              "find-generic-password\n-s\nClaude Code-credentials\n-w\n");
}

struct ToolCase {
    const char* name;
    std::string body;
    KeychainResult expected;
};

class FakeSecurityOutcome : public FakeSecurityTool, public testing::WithParamInterface<ToolCase> {};

TEST_P(FakeSecurityOutcome, IsReadFromExitStatusAndOutputs) {
    EXPECT_EQ(quillnest::MacAgentCredentials(install(GetParam().body)).read(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, FakeSecurityOutcome,
    testing::Values(
        ToolCase{"itemMissing",
                 "echo 'security: SecKeychainSearchCopyNext: The specified item could not be found in the keychain.' "
                 ">&2; exit 44",
                 KeychainResult::notFound()},
        ToolCase{"userRefused",
                 "echo 'security: SecKeychainItemCopyContent: User interaction is not allowed.' >&2; "
                 "exit 51",
                 KeychainResult::denied()},
        ToolCase{"failedWithoutMessage", "exit 1", KeychainResult::denied()},
        ToolCase{"notFoundTextOnStandardOutputOnly", "echo 'could not be found'; exit 44", KeychainResult::denied()},
        ToolCase{"undecodableErrorText", "printf 'could not be found \\377\\376' >&2; exit 44",
                 KeychainResult::denied()},
        ToolCase{"killed", "kill -9 $$", KeychainResult::denied()},
        ToolCase{"passwordNotJson", "echo 'hunter2'", KeychainResult::notFound()},
        ToolCase{"passwordWithoutToken", R"(echo '{"claudeAiOauth": {}}')", KeychainResult::notFound()},
        ToolCase{"successWithNoiseOnErrorOutput", "echo 'could not be found' >&2; printf '%s' '" + agentLogin + "'",
                 KeychainResult::found(u"sk-ant-oat01-abc"_s)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FakeSecurityTool, ThatCannotStartCountsAsRefused) {
    EXPECT_EQ(quillnest::MacAgentCredentials(QString::fromStdString((home.path() / "missing").string())).read(),
              KeychainResult::denied());

    const auto notExecutable = home.path() / "plain";
    writeTextFile(notExecutable, "#!/bin/sh\nexit 0\n");
    EXPECT_EQ(quillnest::MacAgentCredentials(QString::fromStdString(notExecutable.string())).read(),
              KeychainResult::denied());
}

TEST_F(FakeSecurityTool, LargePasswordIsReadWhole) {
    // Bigger than a pipe buffer, so the tool blocks unless its output is drained.
    const std::string padding(200000, 'x');
    const QString tool =
        install(R"(printf '{"pad": "%s", "claudeAiOauth": {"accessToken": "late"}}' ")" + padding + "\"");

    EXPECT_EQ(quillnest::MacAgentCredentials(tool).read(), KeychainResult::found(u"late"_s));
}

} // namespace

#include "tandrel/file_ipc.h"
#include "temporary_home.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <regex>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using tandrel::FileIPC;
using tandrel::ToolApprovalRequest;

namespace {

mode_t modeOf(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

ToolApprovalRequest requestCreatedAt(tandrel::Timestamp createdAt) {
    ToolApprovalRequest request;
    request.id = tandrel::Uuid::generate();
    request.sessionId = "session";
    request.toolName = "Bash";
    request.toolInput = {{"command", "make"}};
    request.createdAt = createdAt;
    return request;
}

std::vector<std::string> lines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> result;
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

class FileIpc : public testing::Test {
protected:
    testing_support::TemporaryHome home;
    FileIPC ipc;
    tandrel::Timestamp now = tandrel::currentTime();
};

TEST_F(FileIpc, LivesUnderTheHomeDirectory) {
    EXPECT_EQ(ipc.baseDirectory(), home.path() / ".claude-tandrel");
    EXPECT_EQ(ipc.configFile(), home.path() / ".claude-tandrel" / "config.json");
    const auto id = *tandrel::Uuid::parse("0F8C2A4E-1B7D-4C55-9E21-6A3B5D7F9012");
    EXPECT_EQ(ipc.responseFile(id).filename(), "0F8C2A4E-1B7D-4C55-9E21-6A3B5D7F9012.json");
}

TEST_F(FileIpc, DirectoriesAndFilesArePrivateWhateverTheUmask) {
    const mode_t previous = umask(0);
    ipc.ensureDirectories();
    ipc.writePendingRequest(requestCreatedAt(now));
    ipc.logAudit("line");
    umask(previous);

    for (const auto& directory :
         {ipc.baseDirectory(), ipc.pendingDirectory(), ipc.responsesDirectory(), ipc.sessionsDirectory()})
        EXPECT_EQ(modeOf(directory), 0700u) << directory;
    for (const auto& entry : std::filesystem::directory_iterator(ipc.pendingDirectory()))
        EXPECT_EQ(modeOf(entry.path()), 0600u);
    EXPECT_EQ(modeOf(ipc.logFile()), 0600u);
}

TEST_F(FileIpc, LooseExistingTreeIsMadePrivate) {
    const std::filesystem::path tree[] = {ipc.baseDirectory(), ipc.pendingDirectory(), ipc.responsesDirectory(),
                                          ipc.sessionsDirectory()};
    for (const auto& directory : tree) {
        std::filesystem::create_directories(directory);
        chmod(directory.c_str(), 0777);
    }

    ipc.ensureDirectories();

    for (const auto& directory : tree)
        EXPECT_EQ(modeOf(directory), 0700u) << directory;
}

TEST_F(FileIpc, BaseDirectoryBlockedByAFileIsAnError) {
    testing_support::writeTextFile(ipc.baseDirectory(), "not a directory");
    EXPECT_THROW(ipc.ensureDirectories(), std::system_error);
}

TEST_F(FileIpc, ListingSkipsEverythingButValidJsonRequests) {
    EXPECT_TRUE(ipc.readPendingRequests().empty());

    ipc.ensureDirectories();
    const auto valid = requestCreatedAt(now);
    ipc.writePendingRequest(valid);
    testing_support::writeTextFile(ipc.pendingDirectory() / "broken.json", "{ not json");
    testing_support::writeTextFile(ipc.pendingDirectory() / "notes.txt",
                                   testing_support::readTextFile(ipc.pendingFile(valid.id)));
    testing_support::writeTextFile(ipc.pendingDirectory() / ".hidden", "{}");
    testing_support::writeTextFile(ipc.pendingDirectory() / "UPPER.JSON",
                                   testing_support::readTextFile(ipc.pendingFile(valid.id)));

    const auto requests = ipc.readPendingRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests.front(), valid);
}

TEST_F(FileIpc, ResponsesRoundTripAndRemovalOfMissingFilesIsAnError) {
    ipc.ensureDirectories();
    const auto id = tandrel::Uuid::generate();
    EXPECT_FALSE(ipc.readResponse(id));
    EXPECT_THROW(ipc.removeResponse(id), std::system_error);
    EXPECT_THROW(ipc.removePendingRequest(id), std::system_error);

    const tandrel::ApprovalResponse response(id, true, "ok", "host", now);
    ipc.writeResponse(response);
    EXPECT_EQ(ipc.readResponse(id), response);
    EXPECT_TRUE(ipc.readResponse(id)) << "reading leaves the file in place";
    ipc.removeResponse(id);
    EXPECT_FALSE(ipc.readResponse(id));
}

TEST_F(FileIpc, UndecodableResponseReadsAsNone) {
    ipc.ensureDirectories();
    const auto id = tandrel::Uuid::generate();
    testing_support::writeTextFile(
        ipc.responseFile(id),
        R"({"requestId": ")" + id.toString() +
            R"(", "approved": true, "respondedBy": "x", "respondedAt": "2026-01-31T09:05:00.5Z"})");
    EXPECT_FALSE(ipc.readResponse(id));
}

// Only a regular file of this user answers a request: not a link to one, not a
// pipe (which must not block the reader), not a directory, not a file another
// local user placed.
TEST_F(FileIpc, ResponseThatIsNotAnOwnRegularFileReadsAsNone) {
    ipc.ensureDirectories();
    const auto id = tandrel::Uuid::generate();
    const auto file = ipc.responseFile(id);
    const auto elsewhere = home.path() / "approval.json";
    testing_support::writeTextFile(elsewhere,
                                   tandrel::ApprovalResponse(id, true, std::nullopt, "x", now).toJson().dump());

    std::filesystem::create_symlink(elsewhere, file);
    EXPECT_FALSE(ipc.readResponse(id)) << "symbolic link";
    std::filesystem::remove(file);

    ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    EXPECT_FALSE(ipc.readResponse(id)) << "pipe";
    std::filesystem::remove(file);

    std::filesystem::create_directory(file);
    EXPECT_FALSE(ipc.readResponse(id)) << "directory";
    std::filesystem::remove(file);

    std::filesystem::copy_file(elsewhere, file);
    ASSERT_TRUE(ipc.readResponse(id));
    if (chown(file.c_str(), 65534, 65534) != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    EXPECT_FALSE(ipc.readResponse(id)) << "another user's file";
}

TEST_F(FileIpc, CleanupRemovesOldRequestsWithTheirResponsesAndKeepsRecentOnes) {
    using namespace std::chrono_literals;
    ipc.ensureDirectories();
    const auto old = requestCreatedAt(now - 2h);
    const auto recent = requestCreatedAt(now - 10min);
    for (const auto& request : {old, recent}) {
        ipc.writePendingRequest(request);
        ipc.writeResponse({request.id, true, std::nullopt, "host", now});
    }
    testing_support::writeTextFile(ipc.pendingDirectory() / "broken.json", "garbage");

    ipc.cleanupExpired(3600, now);

    EXPECT_FALSE(std::filesystem::exists(ipc.pendingFile(old.id)));
    EXPECT_FALSE(std::filesystem::exists(ipc.responseFile(old.id)));
    EXPECT_TRUE(std::filesystem::exists(ipc.pendingFile(recent.id)));
    EXPECT_TRUE(std::filesystem::exists(ipc.responseFile(recent.id)));
    EXPECT_TRUE(std::filesystem::exists(ipc.pendingDirectory() / "broken.json"));
}

TEST_F(FileIpc, CleanupRemovesEveryOldResponseEntryWhateverItsName) {
    using namespace std::chrono_literals;
    ipc.ensureDirectories();
    testing_support::writeTextFile(ipc.responsesDirectory() / "stray.txt", "x");
    testing_support::writeTextFile(ipc.responsesDirectory() / ".hidden", "x");
    testing_support::writeTextFile(ipc.pendingDirectory() / "broken.json", "garbage");

    ipc.cleanupExpired(3600, now + 30min);
    EXPECT_TRUE(std::filesystem::exists(ipc.responsesDirectory() / "stray.txt"));

    // Files cannot be dated back by birth time, so the clock moves forward instead.
    ipc.cleanupExpired(3600, now + 2h);
    EXPECT_TRUE(std::filesystem::is_empty(ipc.responsesDirectory()));
    EXPECT_TRUE(std::filesystem::exists(ipc.pendingDirectory() / "broken.json"));
}

TEST_F(FileIpc, CleanupOfAMissingTreeIsQuiet) {
    EXPECT_NO_THROW(ipc.cleanupExpired(600));
}

TEST_F(FileIpc, AuditLogAppendsTimestampedLinesAndNeverCreatesTheDirectory) {
    ipc.logAudit("nothing to see");
    EXPECT_FALSE(std::filesystem::exists(ipc.baseDirectory()));

    ipc.ensureDirectories();
    ipc.logAudit("AUTO-APPROVE: Read (risk: low)");
    ipc.logAudit("second \u2014 line");
    const auto written = lines(ipc.logFile());
    ASSERT_EQ(written.size(), 2u);
    EXPECT_TRUE(std::regex_match(
        written[0], std::regex(R"(\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ\] AUTO-APPROVE: Read \(risk: low\))")));
    EXPECT_TRUE(written[1].ends_with("] second \u2014 line"));
}

TEST_F(FileIpc, ConcurrentWritersLoseNoAuditLine) {
    ipc.ensureDirectories();
    constexpr int writers = 8;
    constexpr int linesEach = 300;
    std::vector<pid_t> children;
    for (int writer = 0; writer < writers; ++writer) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = 0; i < linesEach; ++i)
                ipc.logAudit("writer " + std::to_string(writer) + " line " + std::to_string(i) + std::string(200, 'x'));
            _exit(0);
        }
        children.push_back(child);
    }
    for (const pid_t child : children)
        waitpid(child, nullptr, 0);

    const auto written = lines(ipc.logFile());
    EXPECT_EQ(written.size(), static_cast<std::size_t>(writers * linesEach));
    for (const auto& line : written)
        ASSERT_TRUE(std::regex_match(line, std::regex(R"(\[[^\]]+\] writer \d line \d+x{200})"))) << line;
}

} // namespace

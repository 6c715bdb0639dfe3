#include "tandrel/atomic_file.h"
#include "tandrel/file_ipc.h"
#include "tandrel/tandrel_config.h"
#include "temporary_home.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;
using testing_support::readTextFile;
using testing_support::writeTextFile;

namespace {

class EditFileAtomically : public testing::Test {
protected:
    testing_support::TemporaryHome home;
    fs::path file = home.path() / "edited" / "settings.json";

    std::size_t filesInDirectory() const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()));
    }
};

// Another program writes the file after it was read and before it is
// replaced: the edit is made again on the other program's version.
TEST_F(EditFileAtomically, KeepsAChangeWrittenBetweenReadingAndReplacing) {
    writeTextFile(file, "a");
    std::vector<std::optional<std::string>> seen;

    tandrel::editFileAtomically(file, [&](const std::optional<std::string>& current) {
        seen.push_back(current);
        if (seen.size() == 1)
            writeTextFile(file, "a+other");
        return std::optional<std::string>(*current + "+mine");
    });

    EXPECT_EQ(readTextFile(file), "a+other+mine");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], "a+other");
}

TEST_F(EditFileAtomically, FileThatKeepsChangingIsGivenUpAndKeepsTheOtherWrite) {
    writeTextFile(file, "0");
    int round = 0;

    EXPECT_THROW(tandrel::editFileAtomically(file,
                                             [&](const std::optional<std::string>&) {
                                                 writeTextFile(file, std::to_string(++round));
                                                 return std::optional<std::string>("mine");
                                             }),
                 std::system_error);

    EXPECT_EQ(readTextFile(file), std::to_string(round));
    EXPECT_EQ(filesInDirectory(), 1u) << "no temporary file is left behind";
}

TEST_F(EditFileAtomically, MissingFileIsCreatedAndNoEditLeavesTheFileAlone) {
    fs::create_directories(file.parent_path());
    tandrel::editFileAtomically(file, [](const std::optional<std::string>& current) {
        EXPECT_FALSE(current.has_value());
        return std::optional<std::string>("new");
    });
    EXPECT_EQ(readTextFile(file), "new");

    const auto before = fs::last_write_time(file);
    tandrel::editFileAtomically(file, [](const std::optional<std::string>&) { return std::nullopt; });
    tandrel::editFileAtomically(file, [](const std::optional<std::string>& current) { return current; });
    EXPECT_EQ(fs::last_write_time(file), before);
}

TEST_F(EditFileAtomically, KeepsTheModeAndFollowsALink) {
    const auto kept = home.path() / "dotfiles" / "settings.json";
    writeTextFile(kept, "old");
    fs::create_directories(file.parent_path());
    ::chmod(kept.c_str(), 0640);
    fs::create_symlink(kept, file);

    tandrel::editFileAtomically(file,
                                [](const std::optional<std::string>&) { return std::optional<std::string>("new"); });

    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(readTextFile(kept), "new");
    struct stat status {};
    ASSERT_EQ(::stat(kept.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
}

TEST_F(EditFileAtomically, AnEditThatThrowsLeavesTheFileAsItWas) {
    writeTextFile(file, "kept");

    EXPECT_THROW(tandrel::editFileAtomically(file,
                                             [](const std::optional<std::string>&) -> std::optional<std::string> {
                                                 throw std::runtime_error("refused");
                                             }),
                 std::runtime_error);

    EXPECT_EQ(readTextFile(file), "kept");
}

} // namespace

namespace {

// Makes something at path that a careless reader would hang on, exhaust
// memory with, or take for a file this system wrote.
struct HostileFile {
    std::string name;
    std::function<void(const fs::path& path)> make;
};

const HostileFile hostileFiles[] = {
    {"NamedPipe",
     [](const fs::path& path) {
         ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
     }},
    {"LinkToEndlessDevice",
     [](const fs::path& path) {
         fs::create_symlink("/dev/zero", path);
     }},
    {"Directory",
     [](const fs::path& path) {
         fs::create_directory(path);
     }},
    {"SparseFileBeyondTheLimit",
     [](const fs::path& path) {
         std::ofstream{path};
         fs::resize_file(path, tandrel::largestFileRead + 1);
     }},
};

class OutsideFileRead : public testing::TestWithParam<HostileFile> {
protected:
    void SetUp() override { fs::create_directories(ipc.pendingDirectory()); }

    testing_support::TemporaryHome home;
    tandrel::FileIPC ipc;
};

TEST_P(OutsideFileRead, FailsAtOnceWithAnErrorNamingTheFile) {
    const auto file = home.path() / "config.json";
    GetParam().make(file);
    try {
        tandrel::readFile(file);
        ADD_FAILURE() << "read a hostile file";
    } catch (const std::system_error& error) {
        EXPECT_NE(std::string(error.what()).find(file.string()), std::string::npos) << error.what();
    }
    std::string failure;
    EXPECT_EQ(tandrel::TandrelConfig::load(file, &failure).pollIntervalMs, tandrel::TandrelConfig{}.pollIntervalMs);
    EXPECT_FALSE(failure.empty());
}

TEST_P(OutsideFileRead, IsNoRequestAndNoResponse) {
    const auto request = tandrel::Uuid::generate();
    GetParam().make(ipc.pendingFile(request));
    fs::create_directories(ipc.responsesDirectory());
    GetParam().make(ipc.responseFile(request));
    EXPECT_TRUE(ipc.readPendingRequests().empty());
    EXPECT_FALSE(ipc.readResponse(request));
}

INSTANTIATE_TEST_SUITE_P(Hostile, OutsideFileRead, testing::ValuesIn(hostileFiles),
                         [](const auto& info) { return info.param.name; });

TEST(OutsideFileReadRules, FollowALinkOnlyWhereAsked) {
    testing_support::TemporaryHome home;
    const auto target = home.path() / "settings.json";
    tandrel::writeFileAtomically(target, "{}");
    const auto link = home.path() / "link.json";
    fs::create_symlink(target, link);
    EXPECT_EQ(tandrel::readFile(link), "{}");
    EXPECT_THROW(tandrel::readFile(link, {.followLinks = false}), std::system_error);
}

TEST(OutsideFileReadRules, ReadUpToTheLimitExactly) {
    testing_support::TemporaryHome home;
    const auto file = home.path() / "file";
    tandrel::writeFileAtomically(file, "12345");
    EXPECT_EQ(tandrel::readFile(file, {.limit = 5}), "12345");
    EXPECT_THROW(tandrel::readFile(file, {.limit = 4}), std::system_error);
}

TEST(OutsideFileReadRules, AResponseOfAnotherUserIsNoResponse) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    testing_support::TemporaryHome home;
    const tandrel::FileIPC ipc;
    ipc.ensureDirectories();
    const tandrel::ApprovalResponse response{tandrel::Uuid::generate(), true, std::nullopt, "host",
                                             tandrel::currentTime()};
    ipc.writeResponse(response);
    ASSERT_TRUE(ipc.readResponse(response.requestId));
    ASSERT_EQ(::chown(ipc.responseFile(response.requestId).c_str(), 65534, 65534), 0);
    EXPECT_FALSE(ipc.readResponse(response.requestId));
}

} // namespace

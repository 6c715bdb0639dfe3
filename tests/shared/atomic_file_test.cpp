#include "tandrel/atomic_file.h"
#include "temporary_home.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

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

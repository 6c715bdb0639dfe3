#include "install/bundled_hook.h"
#include "install/hook_installer.h"
#include "install/installer_error.h"
#include "temporary_home.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <tandrel/file_ipc.h>

namespace fs = std::filesystem;
using quillnest::DoctorIssue;
using quillnest::DoctorReport;
using quillnest::HookInstaller;
using testing_support::readTextFile;
using testing_support::writeTextFile;

namespace {

const std::vector<std::string> allEvents = {"PreToolUse", "PermissionRequest", "Stop", "Elicitation"};

class HookInstallerTest : public testing::Test {
protected:
    HookInstallerTest() { writeTextFile(bundledHook, "#!/bin/sh\nexit 0\n"); }

    fs::path settingsFile() const { return home.path() / ".claude" / "settings.json"; }
    fs::path installedHook() const { return home.path() / ".local" / "bin" / "tandrel-hook"; }
    nlohmann::json settings() const { return nlohmann::json::parse(readTextFile(settingsFile())); }

    testing_support::TemporaryHome home;
    fs::path bundledHook = home.path() / "bundle" / "tandrel-hook";
    HookInstaller installer{bundledHook};
};

TEST_F(HookInstallerTest, PathsFollowTheCurrentHome) {
    EXPECT_EQ(HookInstaller::hookDestination(), installedHook());
    EXPECT_EQ(HookInstaller::claudeSettings(), settingsFile());
}

TEST_F(HookInstallerTest, DoctorRepairsAFreshMachineAndThenFindsNothing) {
    const DoctorReport report = installer.runDoctor();

    const std::vector<DoctorIssue> expected = {DoctorIssue::hookMissing(), DoctorIssue::directoriesMissing(),
                                               DoctorIssue::eventsNotRegistered(allEvents),
                                               DoctorIssue::configMissing()};
    EXPECT_EQ(report.issues, expected);
    EXPECT_EQ(report.fixed, expected);
    EXPECT_EQ(readTextFile(installedHook()), readTextFile(bundledHook));
    EXPECT_TRUE(fs::is_directory(tandrel::FileIPC().pendingDirectory()));
    EXPECT_TRUE(fs::exists(tandrel::FileIPC().configFile()));
    for (const auto& event : allEvents)
        EXPECT_TRUE(HookInstaller::isEventRegistered(event)) << event;

    EXPECT_EQ(installer.runDoctor(), DoctorReport{});
}

TEST_F(HookInstallerTest, InstalledHookIsAnExecutableCopy) {
    installer.installHook();

    struct stat info {};
    ASSERT_EQ(::stat(installedHook().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0755u);
    EXPECT_EQ(readTextFile(installedHook()), readTextFile(bundledHook));
}

TEST_F(HookInstallerTest, ReinstallReplacesAnOlderCopyAndLeavesNoStagingFiles) {
    writeTextFile(installedHook(), "old");
    fs::permissions(installedHook(), fs::perms::owner_read);

    installer.installHook();

    EXPECT_EQ(readTextFile(installedHook()), readTextFile(bundledHook));
    EXPECT_EQ(std::distance(fs::directory_iterator(installedHook().parent_path()), fs::directory_iterator()), 1);
}

TEST_F(HookInstallerTest, MissingBundledHookIsReportedAndLeftUnfixed) {
    const HookInstaller withoutHook(home.path() / "bundle" / "absent");

    try {
        withoutHook.installHook();
        FAIL() << "installHook succeeded without a bundled hook";
    } catch (const quillnest::InstallerError& error) {
        EXPECT_EQ(error.code(), quillnest::InstallerError::Code::binaryNotFound);
        EXPECT_STREQ(error.what(), "tandrel-hook Binary nicht im App-Bundle gefunden");
    }

    const auto report = withoutHook.runDoctor();
    EXPECT_EQ(report.issues.front(), DoctorIssue::hookMissing());
    EXPECT_EQ(HookInstaller::remainingIssues(report.issues, report.fixed),
              std::vector<DoctorIssue>{DoctorIssue::hookMissing()});
    EXPECT_FALSE(fs::exists(installedHook()));
}

TEST_F(HookInstallerTest, OutdatedMeansADifferentSizeOnly) {
    EXPECT_FALSE(installer.isHookOutdated()) << "nothing installed";

    const std::string bundled(1'000'000, 'a');
    writeTextFile(bundledHook, bundled);
    writeTextFile(installedHook(), std::string(1'000'000, 'b'));
    EXPECT_FALSE(installer.isHookOutdated()) << "same size, different content";

    writeTextFile(installedHook(), bundled + "x");
    EXPECT_TRUE(installer.isHookOutdated());
    EXPECT_FALSE(HookInstaller(home.path() / "absent").isHookOutdated()) << "no bundled copy";

    const auto report = installer.runDoctor();
    EXPECT_EQ(report.issues.front(), DoctorIssue::hookOutdated());
    EXPECT_EQ(report.fixed.front(), DoctorIssue::hookOutdated());
    EXPECT_EQ(readTextFile(installedHook()), bundled);
}

TEST_F(HookInstallerTest, UninstallRemovesOnlyTheHook) {
    installer.installHook();
    HookInstaller::registerHooks();
    const auto registered = readTextFile(settingsFile());

    HookInstaller::uninstallHook();
    HookInstaller::uninstallHook();

    EXPECT_FALSE(fs::exists(installedHook()));
    EXPECT_EQ(readTextFile(settingsFile()), registered);
}

TEST_F(HookInstallerTest, UnparsableSettingsAreLeftByteForByteAndReported) {
    const std::string broken = "{\"theme\": \"dark\",";
    writeTextFile(settingsFile(), broken);

    EXPECT_THROW(HookInstaller::registerHooks(), quillnest::SettingsFileError);
    const auto report = installer.runDoctor();

    EXPECT_EQ(readTextFile(settingsFile()), broken);
    EXPECT_EQ(HookInstaller::remainingIssues(report.issues, report.fixed),
              std::vector<DoctorIssue>{DoctorIssue::eventsNotRegistered(allEvents)});
    EXPECT_EQ(report.reasons.at(DoctorIssue::Case::eventsNotRegistered),
              settingsFile().string() + " ist kein gültiges JSON; die Datei bleibt unverändert");
}

TEST_F(HookInstallerTest, ReasonNamesTheShapeThatCannotBeKept) {
    writeTextFile(settingsFile(), R"({"hooks": {"Stop": {"matcher": ""}}})");

    const auto report = installer.runDoctor();

    EXPECT_EQ(report.reasons.at(DoctorIssue::Case::eventsNotRegistered),
              settingsFile().string() +
                  " hat unter „hooks“/„Stop“ einen Wert, der kein Array ist; die Datei bleibt unverändert");
}

TEST_F(HookInstallerTest, UnreadableSettingsAreLeftAlone) {
    fs::create_directories(settingsFile());

    EXPECT_THROW(HookInstaller::registerHooks(), std::system_error);
    const auto report = installer.runDoctor();

    EXPECT_TRUE(fs::is_directory(settingsFile()));
    EXPECT_EQ(HookInstaller::remainingIssues(report.issues, report.fixed),
              std::vector<DoctorIssue>{DoctorIssue::eventsNotRegistered(allEvents)});
}

TEST_F(HookInstallerTest, RegisteringTwiceAddsNothing) {
    HookInstaller::registerHooks();
    const auto once = readTextFile(settingsFile());
    HookInstaller::registerHooks();

    EXPECT_EQ(readTextFile(settingsFile()), once);
    const auto registered = settings();
    for (const auto& event : allEvents) {
        const auto& groups = registered["hooks"][event];
        ASSERT_EQ(groups.size(), 1u) << event;
        const nlohmann::json expected = {
            {"matcher", ""},
            {"hooks", {{{"type", "command"}, {"command", installedHook().string()}, {"timeout", 300}}}}};
        EXPECT_EQ(groups[0], expected);
        EXPECT_TRUE(groups[0]["hooks"][0]["timeout"].is_number_integer());
    }
}

TEST_F(HookInstallerTest, EveryOtherSettingSurvivesRegistration) {
    const nlohmann::json other = {{"matcher", "Bash"}, {"hooks", {{{"type", "command"}, {"command", "lint.sh"}}}}};
    const nlohmann::json before = {{"model", "opus"},
                                   {"env", {{"BIG", 18446744073709551615u}, {"RATIO", 0.1}, {"ÄRGER", "ü"}}},
                                   {"permissions", {{"allow", {"Bash(ls:*)"}}}},
                                   {"hooks", {{"PreToolUse", {other}}, {"Notification", {other}}}}};
    writeTextFile(settingsFile(), before.dump());
    fs::permissions(settingsFile(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    HookInstaller::registerHooks();

    auto after = settings();
    EXPECT_EQ(after["hooks"]["PreToolUse"].size(), 2u);
    EXPECT_EQ(after["hooks"]["PreToolUse"][0], other);
    EXPECT_EQ(after["hooks"]["PreToolUse"][1]["hooks"][0]["command"], installedHook().string());
    for (const auto& event : allEvents)
        after["hooks"].erase(event);
    auto expectedRest = before;
    expectedRest["hooks"].erase("PreToolUse");
    EXPECT_EQ(after, expectedRest);
    EXPECT_EQ(fs::status(settingsFile()).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(HookInstallerTest, HookAtAnotherPathCountsAsRegisteredAndIsKept) {
    const nlohmann::json stop = {{"hooks", {{{"type", "command"}, {"command", "/opt/tools/tandrel-hook --verbose"}}}}};
    writeTextFile(settingsFile(), nlohmann::json{{"hooks", {{"Stop", {stop}}}}}.dump());

    EXPECT_TRUE(HookInstaller::isEventRegistered("Stop"));
    EXPECT_FALSE(HookInstaller::isEventRegistered("PreToolUse"));
    const auto report = installer.runDoctor();

    EXPECT_EQ(report.issues[2], DoctorIssue::eventsNotRegistered({"PreToolUse", "PermissionRequest", "Elicitation"}));
    EXPECT_EQ(settings()["hooks"]["Stop"], nlohmann::json::array({stop}));
}

TEST_F(HookInstallerTest, LinkedSettingsFileStaysLinked) {
    const auto kept = home.path() / "dotfiles" / "claude-settings.json";
    writeTextFile(kept, R"({"theme": "dark"})");
    fs::create_directories(settingsFile().parent_path());
    fs::create_symlink(kept, settingsFile());

    HookInstaller::registerHooks();

    EXPECT_TRUE(fs::is_symlink(settingsFile()));
    const auto written = nlohmann::json::parse(readTextFile(kept));
    EXPECT_EQ(written["theme"], "dark");
    EXPECT_TRUE(HookInstaller::isEventRegistered("Elicitation"));
}

TEST(RemainingIssues, MatchByCaseWhateverTheEventList) {
    const std::vector<DoctorIssue> issues = {DoctorIssue::hookOutdated(),
                                             DoctorIssue::eventsNotRegistered({"Stop", "PreToolUse"}),
                                             DoctorIssue::configMissing()};
    const std::vector<DoctorIssue> fixed = {DoctorIssue::eventsNotRegistered({"Elicitation"}),
                                            DoctorIssue::configMissing()};

    EXPECT_EQ(HookInstaller::remainingIssues(issues, fixed), std::vector<DoctorIssue>{DoctorIssue::hookOutdated()});
    EXPECT_EQ(HookInstaller::remainingIssues(issues, {}), issues);
    EXPECT_EQ(DoctorIssue::eventsNotRegistered({"Stop"}).id(), "eventsNotRegistered");
}

TEST(BundledHook, FoundBesideTheApplicationOrUnderLibexec) {
    testing_support::TemporaryHome home;
    const auto buildTree = home.path() / "build";
    const auto prefix = home.path() / "usr";
    writeTextFile(buildTree / "tandrel-hook", "hook");
    writeTextFile(prefix / "libexec" / "quillnest" / "tandrel-hook", "hook");
    fs::create_directories(prefix / "bin");

    EXPECT_EQ(quillnest::findBundledHook(buildTree), buildTree / "tandrel-hook");
    EXPECT_EQ(quillnest::findBundledHook(prefix / "bin"), prefix / "libexec" / "quillnest" / "tandrel-hook");
    EXPECT_EQ(quillnest::findBundledHook(home.path()), std::nullopt);
}

} // namespace

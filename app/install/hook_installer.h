#pragma once

#include "install/doctor_issue.h"
#include "install/doctor_report.h"

#include <filesystem>
#include <string_view>
#include <vector>

namespace quillnest {

// Puts the hook command, its registration in the agent's settings and the IPC
// tree in place, checks them and repairs what is missing. Keeps no state: every
// call reads the file system afresh, with paths under the current HOME.
//
// installHook, uninstallHook and registerHooks throw: InstallerError when the
// application ships no hook command, SettingsFileError when the agent's
// settings cannot be extended without loss, std::system_error (or
// std::filesystem::filesystem_error) for file-system failures. runDoctor and
// the checks never throw.
class HookInstaller {
public:
    // bundledHook: the copy of tandrel-hook shipped with the application.
    explicit HookInstaller(std::filesystem::path bundledHook);

    const std::filesystem::path& bundledHook() const { return m_bundledHook; }

    // ~/.local/bin/tandrel-hook
    static std::filesystem::path hookDestination();
    // ~/.claude/settings.json
    static std::filesystem::path claudeSettings();

    void installHook() const;
    static void uninstallHook();
    // True only when both files exist and differ in size.
    bool isHookOutdated() const;
    static bool isEventRegistered(std::string_view event);
    static void registerHooks();
    DoctorReport runDoctor() const;

    // The issues whose id occurs in no element of fixed, in their order.
    static std::vector<DoctorIssue> remainingIssues(const std::vector<DoctorIssue>& issues,
                                                    const std::vector<DoctorIssue>& fixed);

private:
    std::filesystem::path m_bundledHook;
};

} // namespace quillnest

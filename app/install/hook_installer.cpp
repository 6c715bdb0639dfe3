#include "install/hook_installer.h"

#include "install/hook_registration.h"
#include "install/installer_error.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <system_error>
#include <tandrel/agent_boundary.h>
#include <tandrel/atomic_file.h>
#include <tandrel/config_file.h>
#include <tandrel/file_ipc.h>
#include <tandrel/home_directory.h>
#include <tandrel/ipc_coding.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace quillnest {
namespace {

constexpr auto executablePermissions = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec;

// A file name reserved beside a destination, removed again unless it was
// moved into place.
class StagingFile {
public:
    explicit StagingFile(const fs::path& destination) {
        std::string pattern = destination.string() + ".XXXXXX";
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0)
            throw std::system_error(errno, std::generic_category(), "cannot create a file beside " + pattern);
        ::close(fd);
        m_path = pattern;
    }
    ~StagingFile() {
        if (!m_moved) {
            std::error_code ignored;
            fs::remove(m_path, ignored);
        }
    }
    StagingFile(const StagingFile&) = delete;
    StagingFile& operator=(const StagingFile&) = delete;

    const fs::path& path() const { return m_path; }

    void moveTo(const fs::path& destination) {
        fs::rename(m_path, destination);
        m_moved = true;
    }

private:
    fs::path m_path;
    bool m_moved = false;
};

// The copy is complete and executable before it takes the installed file's
// name: the agent may start the hook at any moment, and a missing or
// half-written command would let its tool call through unapproved.
void copyExecutableInto(const fs::path& source, const fs::path& destination) {
    StagingFile staging(destination);
    fs::copy_file(source, staging.path(), fs::copy_options::overwrite_existing);
    fs::permissions(staging.path(), executablePermissions, fs::perm_options::replace);
    staging.moveTo(destination);
}

// The settings with the hook registered, as bytes; nothing when the file
// already has every event registered.
std::optional<std::string> registeredSettings(const std::optional<std::string>& current, const std::string& command) {
    const auto existing = current ? parseSettings(*current) : nlohmann::json::object();
    const auto updated = withHooksRegistered(existing, command);
    if (current && existing == updated)
        return std::nullopt;
    return tandrel::encodeForIpc(updated);
}

template <typename Repair>
bool succeeds(Repair repair) {
    try {
        repair();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// A settings file that cannot be kept whole is worth telling the user about:
// its reason goes into the report.
bool registersInto(DoctorReport& report) {
    try {
        HookInstaller::registerHooks();
        return true;
    } catch (const SettingsFileError& error) {
        report.reasons[DoctorIssue::Case::eventsNotRegistered] = error.what();
    } catch (const std::exception&) {
    }
    return false;
}

bool fileExists(const fs::path& file) {
    std::error_code error;
    return fs::exists(file, error);
}

} // namespace

HookInstaller::HookInstaller(std::filesystem::path bundledHook)
    : m_bundledHook(std::move(bundledHook)) {}

fs::path HookInstaller::hookDestination() {
    return tandrel::homeDirectory() / ".local" / "bin" / "tandrel-hook";
}

fs::path HookInstaller::claudeSettings() {
    return tandrel::homeDirectory() / tandrel::agent::homeDirectoryName / tandrel::agent::settingsFileName;
}

void HookInstaller::installHook() const {
    std::error_code error;
    if (m_bundledHook.empty() || !fs::is_regular_file(m_bundledHook, error))
        throw InstallerError(InstallerError::Code::binaryNotFound);
    const auto destination = hookDestination();
    fs::create_directories(destination.parent_path());
    copyExecutableInto(m_bundledHook, destination);
}

void HookInstaller::uninstallHook() {
    fs::remove(hookDestination());
}

bool HookInstaller::isHookOutdated() const {
    std::error_code error;
    const auto bundledSize = fs::file_size(m_bundledHook, error);
    if (error)
        return false;
    const auto installedSize = fs::file_size(hookDestination(), error);
    return !error && bundledSize != installedSize;
}

bool HookInstaller::isEventRegistered(std::string_view event) {
    try {
        const auto settings = nlohmann::json::parse(tandrel::readFile(claudeSettings()), nullptr, false);
        return quillnest::isEventRegistered(settings, event);
    } catch (const std::exception&) {
        return false;
    }
}

void HookInstaller::registerHooks() {
    const auto settingsFile = claudeSettings();
    fs::create_directories(settingsFile.parent_path());
    const auto command = hookDestination().string();
    try {
        tandrel::editFileAtomically(settingsFile, [&command](const std::optional<std::string>& current) {
            return registeredSettings(current, command);
        });
    } catch (const SettingsFileError& error) {
        throw error.inFile(settingsFile);
    } catch (const std::system_error& error) {
        if (error.code() != std::errc::resource_unavailable_try_again)
            throw;
        throw SettingsFileError("wurde während der Registrierung fortlaufend geändert", settingsFile);
    }
}

DoctorReport HookInstaller::runDoctor() const {
    DoctorReport report;
    const auto record = [&report](DoctorIssue issue, bool repaired) {
        if (repaired)
            report.fixed.push_back(issue);
        report.issues.push_back(std::move(issue));
    };
    const auto install = [this] {
        installHook();
    };

    if (!fileExists(hookDestination()))
        record(DoctorIssue::hookMissing(), succeeds(install));
    else if (isHookOutdated())
        record(DoctorIssue::hookOutdated(), succeeds(install));

    const tandrel::FileIPC ipc;
    if (!fileExists(ipc.pendingDirectory()))
        record(DoctorIssue::directoriesMissing(), succeeds([&ipc] { ipc.ensureDirectories(); }));

    std::vector<std::string> unregistered;
    for (const auto event : tandrel::agent::hookEvents)
        if (!isEventRegistered(event))
            unregistered.emplace_back(event);
    if (!unregistered.empty())
        record(DoctorIssue::eventsNotRegistered(std::move(unregistered)), registersInto(report));

    const tandrel::ConfigFile configFile(ipc.configFile());
    if (!fileExists(configFile.path()))
        record(DoctorIssue::configMissing(), succeeds([&configFile] { configFile.createIfMissing({}); }));

    return report;
}

std::vector<DoctorIssue> HookInstaller::remainingIssues(const std::vector<DoctorIssue>& issues,
                                                        const std::vector<DoctorIssue>& fixed) {
    std::vector<DoctorIssue> remaining;
    std::copy_if(issues.begin(), issues.end(), std::back_inserter(remaining), [&fixed](const DoctorIssue& issue) {
        return std::none_of(fixed.begin(), fixed.end(),
                            [&issue](const DoctorIssue& done) { return done.id() == issue.id(); });
    });
    return remaining;
}

} // namespace quillnest

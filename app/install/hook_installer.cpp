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
#include <tandrel/file_ipc.h>
#include <tandrel/home_directory.h>
#include <tandrel/ipc_coding.h>
#include <tandrel/tandrel_config.h>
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

// A settings file kept elsewhere and linked into place stays linked: the
// new contents go to the file the link names.
fs::path writableSettingsFile(const fs::path& settings) {
    return fs::exists(settings) ? fs::canonical(settings) : settings;
}

// The parsed settings, or nothing when there is no settings file yet.
std::optional<nlohmann::json> readSettings(const fs::path& file) {
    if (!fs::exists(file))
        return std::nullopt;
    return parseSettings(tandrel::readFile(file));
}

void writeSettings(const fs::path& file, const nlohmann::json& settings) {
    std::error_code error;
    const auto previous = fs::status(file, error);
    tandrel::writeFileAtomically(file, tandrel::encodeForIpc(settings));
    // The replacement is created private; an existing file keeps its mode.
    if (fs::exists(previous))
        fs::permissions(file, previous.permissions(), fs::perm_options::replace, error);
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
    const auto target = writableSettingsFile(settingsFile);
    const auto existing = readSettings(target);
    const auto updated = withHooksRegistered(existing.value_or(nlohmann::json::object()), hookDestination().string());
    if (existing != updated)
        writeSettings(target, updated);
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
        record(DoctorIssue::eventsNotRegistered(std::move(unregistered)), succeeds(registerHooks));

    const auto config = tandrel::TandrelConfig::load(ipc.configFile());
    if (!fileExists(ipc.configFile()))
        record(DoctorIssue::configMissing(), succeeds([&config, &ipc] { config.save(ipc.configFile()); }));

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

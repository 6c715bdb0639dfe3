#include "install/installation_status.h"

#include "install/hook_installer.h"

#include <tandrel/agent_boundary.h>
#include <tandrel/file_ipc.h>

namespace quillnest {

InstallationStatus InstallationStatus::check(const HookInstaller& installer) {
    std::error_code error;
    InstallationStatus status;
    status.hookInstalled = std::filesystem::exists(HookInstaller::hookDestination(), error);
    status.hookOutdated = installer.isHookOutdated();
    status.directoriesReady = std::filesystem::is_directory(tandrel::FileIPC().pendingDirectory(), error);
    for (const auto event : tandrel::agent::hookEvents)
        if (!HookInstaller::isEventRegistered(event))
            status.missingEvents.emplace_back(event);
    return status;
}

} // namespace quillnest

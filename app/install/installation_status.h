#pragma once

#include <string>
#include <vector>

namespace quillnest {

class HookInstaller;

// The three prerequisites of the approval loop as the screens show them.
struct InstallationStatus {
    bool hookInstalled = false;
    // The installed hook differs from the one the application ships.
    bool hookOutdated = false;
    bool directoriesReady = false;
    // Agent hook events without an entry running tandrel-hook, in their fixed order.
    std::vector<std::string> missingEvents;

    bool eventsRegistered() const { return missingEvents.empty(); }
    bool isReady() const { return hookInstalled && directoriesReady && eventsRegistered(); }

    // Reads the file system afresh; never throws.
    static InstallationStatus check(const HookInstaller& installer);

    friend bool operator==(const InstallationStatus&, const InstallationStatus&) = default;
};

} // namespace quillnest

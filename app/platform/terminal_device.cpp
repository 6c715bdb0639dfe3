#include "platform/terminal_device.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace quillnest {
namespace {

// Linux gives the pseudo-terminal slaves the majors 136 to 143.
constexpr unsigned pseudoTerminalFirstMajor = 136;
constexpr unsigned pseudoTerminalLastMajor = 143;
constexpr unsigned minorsPerMajor = 256;

std::optional<std::string> characterDeviceInDev(dev_t device) {
    DIR* directory = opendir("/dev");
    if (!directory)
        return std::nullopt;
    std::optional<std::string> found;
    while (const dirent* entry = readdir(directory)) {
        struct stat info {};
        const std::string path = std::string("/dev/") + entry->d_name;
        if (lstat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode) && info.st_rdev == device) {
            found = path;
            break;
        }
    }
    closedir(directory);
    return found;
}

} // namespace

std::optional<std::string> terminalDevicePath(unsigned long deviceNumber) {
    if (deviceNumber == 0)
        return std::nullopt;
    // The kernel's encoding of tty_nr: minor bits 0-7 and 20-31, major bits 8-19.
    const unsigned major = (deviceNumber >> 8) & 0xfff;
    const unsigned minor = (deviceNumber & 0xff) | ((deviceNumber >> 12) & 0xfff00);
    if (major >= pseudoTerminalFirstMajor && major <= pseudoTerminalLastMajor)
        return "/dev/pts/" + std::to_string((major - pseudoTerminalFirstMajor) * minorsPerMajor + minor);
    return characterDeviceInDev(makedev(major, minor));
}

} // namespace quillnest

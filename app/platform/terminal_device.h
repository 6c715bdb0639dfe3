#pragma once

#include <optional>
#include <string>

namespace quillnest {

// The path of a terminal given by its device number as /proc/PID/stat shows
// it: "/dev/pts/N" for pseudo-terminals, otherwise the character device in
// /dev with that number (such as "/dev/tty1"). Nothing for 0 (no terminal) or
// a number no device has.
std::optional<std::string> terminalDevicePath(unsigned long deviceNumber);

} // namespace quillnest

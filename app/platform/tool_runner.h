#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace quillnest {

// Runs a system tool and returns what it printed on standard output, decoded
// as UTF-8: nothing when the tool cannot be started or printed invalid UTF-8.
// Standard input and standard error are the null device; the exit status is
// not examined. A watchdog terminates the tool (and whatever it started) when
// it is still running after the given time, so a hanging tool contributes what
// it printed until then. Safe on any thread.
std::optional<std::string> runTool(const std::string& executablePath, const std::vector<std::string>& arguments,
                                   std::chrono::milliseconds watchdog = std::chrono::seconds(5));

} // namespace quillnest

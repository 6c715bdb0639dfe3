#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace quillnest {

// Removes from config.json the per-session hook overrides of every session
// not in keeping, changing only those entries of "sessionOverrides" and
// keeping every other key and value as the file holds them at that moment.
// A missing or damaged file, or one without such overrides, is left as it
// is. Returns the removed session ids in the file's order; throws
// std::system_error when the file cannot be written.
std::vector<std::string> pruneSessionOverrides(const std::filesystem::path& configFile,
                                               const std::set<std::string>& keeping);

} // namespace quillnest

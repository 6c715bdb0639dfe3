#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tandrel {

// Writes bytes to a temporary file beside target (mode 0600), flushes it to
// disk and renames it over target, so readers see the old or the new file and
// never a partial one. Throws std::system_error on failure and leaves target
// untouched.
void writeFileAtomically(const std::filesystem::path& target, std::string_view bytes);

// Everything a descriptor gives until end of file; throws std::system_error.
std::string readToEnd(int fd);

// Whole contents of a file; throws std::system_error when it cannot be read.
std::string readFile(const std::filesystem::path& file);

} // namespace tandrel

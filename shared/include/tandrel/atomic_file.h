#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tandrel {

// Whether a file must be on the disk before it replaces the old one. A file
// handed from one running program to the other means nothing after a crash of
// the machine, and waiting for the disk would only delay the hand-over.
enum class Durability { flushedToDisk, handOverOnly };

// Writes bytes to a temporary file beside target (mode 0600), flushes it to
// disk unless it is a hand-over, and renames it over target, so readers see
// the old or the new file and never a partial one. Throws std::system_error on
// failure and leaves target untouched.
void writeFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                         Durability durability = Durability::flushedToDisk);

// Everything a descriptor gives until end of file; throws std::system_error.
std::string readToEnd(int fd);

// Whole contents of a file; throws std::system_error when it cannot be read.
std::string readFile(const std::filesystem::path& file);

} // namespace tandrel

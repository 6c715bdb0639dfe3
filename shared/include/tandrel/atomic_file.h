#pragma once

#include <filesystem>
#include <functional>
#include <optional>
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

// What an edit makes of a file's bytes (absent: there is no file); absent
// leaves the file as it is.
using FileEdit = std::function<std::optional<std::string>(const std::optional<std::string>& current)>;

// Replaces a file that other programs may also write with what edit makes of
// its bytes as they are on disk at that moment. When another writer changed
// the file between the read and the replacement, reads it again and asks
// edit again, so that the other change is kept; gives up after a few rounds.
// The replacement is atomic, keeps the file's mode and goes to the file a
// symbolic link names. Throws std::system_error (also when the file kept
// changing); whatever edit throws passes through and leaves the file alone.
void editFileAtomically(const std::filesystem::path& target, const FileEdit& edit);

// Everything a descriptor gives until end of file; throws std::system_error.
std::string readToEnd(int fd);

// Whole contents of a file; throws std::system_error when it cannot be read.
std::string readFile(const std::filesystem::path& file);
// The same, or nothing when there is no such file.
std::optional<std::string> readFileIfPresent(const std::filesystem::path& file);

} // namespace tandrel

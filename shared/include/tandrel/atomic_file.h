#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace tandrel {

// Whether a file must be on the disk before it replaces the old one. A file
// handed from one running program to the other means nothing after a crash of
// the machine, and waiting for the disk would only delay the hand-over.
enum class Durability { flushedToDisk, handOverOnly };

// Creates the directory and its missing parents, each 0700 whatever the
// umask; an existing one is left as it is. Throws std::system_error.
void createPrivateDirectories(const std::filesystem::path& directory);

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

// The most a file from outside is read up to. The largest real agent event,
// a Write of a big source file, is a few megabytes; a longer file is foreign.
inline constexpr std::size_t largestFileRead = 16 * 1024 * 1024;

// How a file that someone else may have placed is read.
struct ReadRules {
    // False where only this system writes the file: a link there is foreign.
    bool followLinks = true;
    // Where a file approves something: one placed by another user is foreign.
    bool ownedByUser = false;
    std::size_t limit = largestFileRead;
};

// Opens a file for reading by the rules: never waiting on a pipe or device,
// and only when it is a regular file. Gives a descriptor the caller closes;
// throws std::system_error.
int openRegularFile(const std::filesystem::path& file, const ReadRules& rules = {});

// What a descriptor gives until end of file or until limit bytes were read.
std::string readAtMost(int fd, std::size_t limit);

// Everything a descriptor gives until end of file, but at most limit bytes:
// more throws std::system_error (EFBIG), as does a failed read.
std::string readToEnd(int fd, std::size_t limit = std::numeric_limits<std::size_t>::max());

// Whole contents of a file opened by openRegularFile; throws
// std::system_error naming the file when it cannot be read by the rules.
std::string readFile(const std::filesystem::path& file, const ReadRules& rules = {});
// The same, or nothing when there is no such file.
std::optional<std::string> readFileIfPresent(const std::filesystem::path& file, const ReadRules& rules = {});

} // namespace tandrel

#include "tandrel/atomic_file.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tandrel {
namespace {

[[noreturn]] void throwErrno(const std::string& what, const std::filesystem::path& path) {
    throw std::system_error(errno, std::generic_category(), what + " " + path.string());
}

bool pathExists(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// Closes the descriptor and removes the temporary file unless released.
class TemporaryFile {
public:
    explicit TemporaryFile(std::filesystem::path target)
        : m_path(std::move(target)) {
        m_path += ".XXXXXX.tmp";
        std::string pattern = m_path.string();
        m_fd = mkstemps(pattern.data(), 4);
        if (m_fd < 0)
            throwErrno("cannot create", m_path);
        m_path = pattern;
        fchmod(m_fd, S_IRUSR | S_IWUSR);
    }
    ~TemporaryFile() {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_released)
            ::unlink(m_path.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    void write(std::string_view bytes) {
        while (!bytes.empty()) {
            const auto written = ::write(m_fd, bytes.data(), bytes.size());
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                throwErrno("cannot write", m_path);
            }
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
    }

    void setMode(mode_t mode) { fchmod(m_fd, mode); }

    // Closed, and on disk unless it is a hand-over: ready to take the target's name.
    void flush(Durability durability) {
        if (durability == Durability::flushedToDisk && ::fsync(m_fd) != 0)
            throwErrno("cannot flush", m_path);
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0)
            throwErrno("cannot close", m_path);
    }

    void renameTo(const std::filesystem::path& target) {
        if (::rename(m_path.c_str(), target.c_str()) != 0)
            throwErrno("cannot replace", target);
        m_released = true;
    }

    void commit(const std::filesystem::path& target, Durability durability) {
        flush(durability);
        renameTo(target);
    }

private:
    std::filesystem::path m_path;
    int m_fd = -1;
    bool m_released = false;
};

// Rounds of read, edit and replace before a file that keeps changing is given up.
constexpr int editAttempts = 8;

// A link is followed, so that the file it names gets the new contents and the
// link stays.
std::filesystem::path resolvedTarget(const std::filesystem::path& target) {
    std::error_code error;
    const auto resolved = std::filesystem::canonical(target, error);
    return error ? target : resolved;
}

std::optional<mode_t> modeOf(const std::filesystem::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0)
        return std::nullopt;
    return status.st_mode & 07777;
}

// One round: false when the file changed after it was read.
bool replaceUnlessChanged(const std::filesystem::path& target, const std::optional<std::string>& read,
                          std::string_view replacement) {
    TemporaryFile file(target);
    if (const auto mode = modeOf(target))
        file.setMode(*mode);
    file.write(replacement);
    file.flush(Durability::flushedToDisk);
    // Checked as late as possible: the window left is the rename itself.
    if (readFileIfPresent(target) != read)
        return false;
    file.renameTo(target);
    return true;
}

} // namespace

void createPrivateDirectories(const std::filesystem::path& directory) {
    if (pathExists(directory))
        return;
    const auto parent = directory.parent_path();
    if (!parent.empty() && parent != directory)
        createPrivateDirectories(parent);
    if (::mkdir(directory.c_str(), S_IRWXU) != 0) {
        if (errno == EEXIST && pathExists(directory))
            return;
        throwErrno("cannot create directory", directory);
    }
    ::chmod(directory.c_str(), S_IRWXU);
}

void editFileAtomically(const std::filesystem::path& target, const FileEdit& edit) {
    const auto file = resolvedTarget(target);
    for (int attempt = 0; attempt < editAttempts; ++attempt) {
        const auto current = readFileIfPresent(file);
        const auto replacement = edit(current);
        if (!replacement || replacement == current)
            return;
        if (replaceUnlessChanged(file, current, *replacement))
            return;
    }
    throw std::system_error(EAGAIN, std::generic_category(), "kept changing while being edited: " + file.string());
}

void writeFileAtomically(const std::filesystem::path& target, std::string_view bytes, Durability durability) {
    TemporaryFile file(target);
    file.write(bytes);
    file.commit(target, durability);
}

std::string readAtMost(int fd, std::size_t limit) {
    std::string contents;
    char buffer[16384];
    while (contents.size() < limit) {
        const auto got = ::read(fd, buffer, std::min(sizeof buffer, limit - contents.size()));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw std::system_error(errno, std::generic_category(), "cannot read");
        }
        if (got == 0)
            break;
        contents.append(buffer, static_cast<std::size_t>(got));
    }
    return contents;
}

std::string readToEnd(int fd, std::size_t limit) {
    const std::size_t oneMore = limit < std::numeric_limits<std::size_t>::max() ? limit + 1 : limit;
    auto contents = readAtMost(fd, oneMore);
    if (contents.size() > limit)
        throw std::system_error(EFBIG, std::generic_category(), "cannot read");
    return contents;
}

int openRegularFile(const std::filesystem::path& file, const ReadRules& rules) {
    // Non-blocking: opening a named pipe would otherwise wait for a writer.
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (rules.followLinks ? 0 : O_NOFOLLOW);
    const int fd = ::open(file.c_str(), flags);
    if (fd < 0)
        throwErrno("cannot open", file);
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        info.st_mode = 0;
    const bool refused = !S_ISREG(info.st_mode) || (rules.ownedByUser && info.st_uid != ::geteuid());
    if (!refused)
        return fd;
    ::close(fd);
    if (!S_ISREG(info.st_mode))
        throw std::system_error(EINVAL, std::generic_category(), "not a regular file " + file.string());
    throw std::system_error(EPERM, std::generic_category(), "owned by another user " + file.string());
}

std::string readFile(const std::filesystem::path& file, const ReadRules& rules) {
    const int fd = openRegularFile(file, rules);
    try {
        auto contents = readToEnd(fd, rules.limit);
        ::close(fd);
        return contents;
    } catch (const std::system_error& error) {
        ::close(fd);
        throw std::system_error(error.code(), "cannot read " + file.string());
    } catch (...) {
        ::close(fd); // out of memory, say: the descriptor must not leak
        throw;
    }
}

std::optional<std::string> readFileIfPresent(const std::filesystem::path& file, const ReadRules& rules) {
    std::error_code error;
    if (!std::filesystem::exists(file, error) && !error)
        return std::nullopt;
    return readFile(file, rules);
}

} // namespace tandrel

#include "tandrel/file_ipc.h"

#include "tandrel/atomic_file.h"
#include "tandrel/home_directory.h"
#include "tandrel/ipc_coding.h"

#include <cerrno>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tandrel {
namespace {

constexpr mode_t privateFileMode = S_IRUSR | S_IWUSR;

[[noreturn]] void throwErrno(const std::string& what, const std::filesystem::path& path) {
    throw std::system_error(errno, std::generic_category(), what + " " + path.string());
}

bool pathExists(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// Tightens a directory that already exists with a looser mode: a tree that
// others may write to would let them answer for this user.
void makePrivate(const std::filesystem::path& directory) {
    struct stat info {};
    if (::stat(directory.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & 07777) != S_IRWXU)
        ::chmod(directory.c_str(), S_IRWXU);
}

void removeFile(const std::filesystem::path& file) {
    if (::unlink(file.c_str()) != 0)
        throwErrno("cannot remove", file);
}

// Birth time where the file system keeps one, else the modification time.
std::optional<Timestamp> creationDate(const std::filesystem::path& file) {
    struct statx info {};
    if (::statx(AT_FDCWD, file.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME | STATX_MTIME, &info) != 0)
        return std::nullopt;
    const auto seconds = (info.stx_mask & STATX_BTIME) ? info.stx_btime.tv_sec : info.stx_mtime.tv_sec;
    return Timestamp{std::chrono::seconds{seconds}};
}

std::vector<std::filesystem::path> listDirectory(const std::filesystem::path& directory) {
    std::vector<std::filesystem::path> entries;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        entries.push_back(entry.path());
    return entries;
}

void removeQuietly(const std::filesystem::path& file) {
    ::unlink(file.c_str());
}

// Only this system writes request and response files, always by renaming a
// regular file into place: a link or a pipe there is foreign.
constexpr ReadRules ipcFileRules{.followLinks = false};
// A response approves a command, so one placed by another user is foreign too.
constexpr ReadRules responseFileRules{.followLinks = false, .ownedByUser = true};

} // namespace

FileIPC::FileIPC()
    : FileIPC(homeDirectory() / baseDirectoryName) {}

FileIPC::FileIPC(std::filesystem::path baseDirectory)
    : m_base(std::move(baseDirectory)) {}

std::string FileIPC::fileName(const Uuid& id) {
    return id.toString() + ".json";
}

std::filesystem::path FileIPC::pendingFile(const Uuid& id) const {
    return pendingDirectory() / fileName(id);
}

std::filesystem::path FileIPC::responseFile(const Uuid& id) const {
    return responsesDirectory() / fileName(id);
}

void FileIPC::ensureDirectories() const {
    for (const auto& directory : {pendingDirectory(), responsesDirectory(), sessionsDirectory()})
        createPrivateDirectories(directory);
    for (const auto& directory : {m_base, pendingDirectory(), responsesDirectory(), sessionsDirectory()})
        makePrivate(directory);
}

void FileIPC::writePendingRequest(const ToolApprovalRequest& request) const {
    writeFileAtomically(pendingFile(request.id), encodeForIpc(request.toJson()), Durability::handOverOnly);
}

std::vector<ToolApprovalRequest> FileIPC::readPendingRequests() const {
    if (!pathExists(pendingDirectory()))
        return {};
    std::vector<ToolApprovalRequest> requests;
    for (const auto& entry : listDirectory(pendingDirectory())) {
        if (entry.extension() != ".json")
            continue;
        try {
            requests.push_back(readPendingFile(entry));
        } catch (const std::exception&) {
            // Half-written or foreign files are not requests.
        }
    }
    return requests;
}

ToolApprovalRequest FileIPC::readPendingFile(const std::filesystem::path& file) {
    return ToolApprovalRequest::fromJson(parseJson(readFile(file, ipcFileRules)));
}

void FileIPC::removePendingRequest(const Uuid& id) const {
    removeFile(pendingFile(id));
}

void FileIPC::writeResponse(const ApprovalResponse& response) const {
    writeFileAtomically(responseFile(response.requestId), encodeForIpc(response.toJson()), Durability::handOverOnly);
}

std::optional<ApprovalResponse> FileIPC::readResponse(const Uuid& forRequest) const noexcept {
    try {
        return ApprovalResponse::fromJson(parseJson(readFile(responseFile(forRequest), responseFileRules)));
    } catch (...) {
        return std::nullopt;
    }
}

void FileIPC::removeResponse(const Uuid& id) const {
    removeFile(responseFile(id));
}

void FileIPC::cleanupExpired(double olderThanSeconds, Timestamp now) const {
    // Compared in floating point so that any interval, even an infinite one, is safe.
    const double cutoff = static_cast<double>(now.time_since_epoch().count()) - olderThanSeconds;
    const auto isBeforeCutoff = [cutoff](Timestamp time) {
        return static_cast<double>(time.time_since_epoch().count()) < cutoff;
    };
    for (const auto& request : readPendingRequests()) {
        if (isBeforeCutoff(request.createdAt)) {
            removeQuietly(pendingFile(request.id));
            removeQuietly(responseFile(request.id));
        }
    }
    if (!pathExists(responsesDirectory()))
        return;
    for (const auto& entry : listDirectory(responsesDirectory())) {
        const auto created = creationDate(entry);
        std::error_code ignored;
        if (created && isBeforeCutoff(*created))
            std::filesystem::remove(entry, ignored);
    }
}

void FileIPC::logAudit(std::string_view message) const noexcept {
    try {
        std::string line(1, '[');
        line.append(formatIsoTimestamp(currentTime())).append("] ").append(message);
        line.push_back('\n');
        // One append-mode write per line keeps lines of concurrent hooks whole.
        const int fd = ::open(logFile().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, privateFileMode);
        if (fd < 0)
            return;
        [[maybe_unused]] const auto written = ::write(fd, line.data(), line.size());
        ::close(fd);
    } catch (...) {
    }
}

} // namespace tandrel

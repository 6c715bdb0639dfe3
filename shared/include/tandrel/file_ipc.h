#pragma once

#include "tandrel/approval_response.h"
#include "tandrel/timestamp.h"
#include "tandrel/tool_approval_request.h"
#include "tandrel/uuid.h"

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace tandrel {

// The directory tree under ~/.claude-tandrel where the hook and the
// application meet, and every operation on it. Directories are made 0700
// (existing ones too) and files 0600: requests carry commands and file
// contents, and a response approves a command. A response counts only as a
// regular file owned by this user.
class FileIPC {
public:
    // The tree's directory name under the home directory.
    static constexpr std::string_view baseDirectoryName = ".claude-tandrel";

    // The tree under the current user's home directory.
    FileIPC();
    explicit FileIPC(std::filesystem::path baseDirectory);

    const std::filesystem::path& baseDirectory() const { return m_base; }
    std::filesystem::path pendingDirectory() const { return m_base / "pending"; }
    std::filesystem::path responsesDirectory() const { return m_base / "responses"; }
    std::filesystem::path sessionsDirectory() const { return m_base / "sessions"; }
    std::filesystem::path configFile() const { return m_base / "config.json"; }
    std::filesystem::path logFile() const { return m_base / "audit.log"; }

    std::filesystem::path pendingFile(const Uuid& id) const;
    std::filesystem::path responseFile(const Uuid& id) const;
    static std::string fileName(const Uuid& id);

    // The operations below throw std::system_error (file system) or
    // DecodingError / nlohmann exceptions (encoding) where noted.
    void ensureDirectories() const;
    void writePendingRequest(const ToolApprovalRequest& request) const;
    std::vector<ToolApprovalRequest> readPendingRequests() const;
    // One request file, read like those of readPendingRequests: a regular
    // file, not a link, of bounded size. Throws what reading or decoding throws.
    static ToolApprovalRequest readPendingFile(const std::filesystem::path& file);
    void removePendingRequest(const Uuid& id) const;
    void writeResponse(const ApprovalResponse& response) const;
    std::optional<ApprovalResponse> readResponse(const Uuid& forRequest) const noexcept;
    void removeResponse(const Uuid& id) const;
    void cleanupExpired(double olderThanSeconds, Timestamp now = currentTime()) const;
    void logAudit(std::string_view message) const noexcept;

private:
    std::filesystem::path m_base;
};

} // namespace tandrel

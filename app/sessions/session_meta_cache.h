#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>

namespace quillnest {

// Title and directory read from one transcript at one modification time, so
// that an unchanged transcript is not read again.
struct CachedSessionMeta {
    std::chrono::system_clock::time_point mtime;
    std::optional<std::string> title;
    std::optional<std::string> cwd;

    friend bool operator==(const CachedSessionMeta&, const CachedSessionMeta&) = default;
};

// Transcript path → what was read from it.
using SessionMetaCache = std::map<std::string, CachedSessionMeta>;

} // namespace quillnest

#include "sessions/transcript_path.h"

#include <utf8proc.h>

namespace quillnest {
namespace {

bool isLetterOrDigit(utf8proc_int32_t character) {
    switch (utf8proc_category(character)) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
    case UTF8PROC_CATEGORY_ND:
        return true;
    default:
        return false;
    }
}

} // namespace

std::string projectFolderName(std::string_view workingDirectory) {
    std::string name;
    name.reserve(workingDirectory.size());
    while (!workingDirectory.empty()) {
        utf8proc_int32_t character = -1;
        const auto length = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(workingDirectory.data()),
                                             static_cast<utf8proc_ssize_t>(workingDirectory.size()), &character);
        const auto taken = length > 0 ? static_cast<std::size_t>(length) : 1;
        if (length > 0 && isLetterOrDigit(character))
            name.append(workingDirectory.substr(0, taken));
        else
            name.push_back('-');
        workingDirectory.remove_prefix(taken);
    }
    return name;
}

std::filesystem::path agentTranscriptPath(const std::filesystem::path& home, std::string_view workingDirectory,
                                          std::string_view sessionId) {
    return home / ".claude/projects" / projectFolderName(workingDirectory) / (std::string(sessionId) + ".jsonl");
}

} // namespace quillnest

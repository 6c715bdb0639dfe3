#include "install/bundled_hook.h"

#include <array>

namespace quillnest {

std::optional<std::filesystem::path> findBundledHook(const std::filesystem::path& applicationDirectory) {
    const std::array candidates = {applicationDirectory / "tandrel-hook",
                                   applicationDirectory / ".." / "libexec" / "quillnest" / "tandrel-hook"};
    for (const auto& candidate : candidates) {
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error))
            return candidate.lexically_normal();
    }
    return std::nullopt;
}

} // namespace quillnest

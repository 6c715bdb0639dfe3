#pragma once

#include <filesystem>
#include <optional>

namespace quillnest {

// The copy of tandrel-hook shipped with the application whose executable is in
// applicationDirectory: beside it in the build tree, or under
// ../libexec/quillnest when installed. Nothing when neither file exists.
std::optional<std::filesystem::path> findBundledHook(const std::filesystem::path& applicationDirectory);

} // namespace quillnest

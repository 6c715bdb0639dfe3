#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string_view>

namespace TandrelHook {

// Ends the process at once. Everything the hook prints goes straight to the
// descriptors, so there is no buffer left to flush.
[[noreturn]] void finish(int status);

// Writes text to standard error in one write.
void writeStandardError(std::string_view text);

// Writes the answer as compact JSON in one write, without a line feed, and
// ends with status 0; an answer that cannot be encoded ends silently with 0.
[[noreturn]] void writeAnswer(const nlohmann::json& answer);

} // namespace TandrelHook

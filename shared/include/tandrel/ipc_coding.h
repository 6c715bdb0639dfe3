#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace tandrel {

// The one JSON setting of pending and response files: pretty-printed with
// sorted keys. Timestamps are written by the records themselves.
std::string encodeForIpc(const nlohmann::json& json);

// Throws DecodingError when the bytes are not JSON. An escaped lone surrogate
// in a string reads as U+FFFD.
nlohmann::json parseJson(std::string_view bytes);

// Compact JSON for answers on standard output.
std::string encodeCompact(const nlohmann::json& json);

} // namespace tandrel

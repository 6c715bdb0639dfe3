#include "tandrel/ipc_coding.h"

#include "lone_surrogates.h"
#include "tandrel/decoding_error.h"

#include <nlohmann/json.hpp>

namespace tandrel {
namespace {

// Deeper documents are refused before parsing: every reader of a JSON value
// recurses once per level, and an agent event nested a hundred thousand
// levels deep would otherwise overflow the stack.
constexpr int maximumNestingDepth = 512;

bool nestsTooDeeply(std::string_view bytes) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : bytes) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maximumNestingDepth)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

} // namespace

std::string encodeForIpc(const nlohmann::json& json) {
    // nlohmann::json keeps object members in a std::map, so keys come out sorted.
    return json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

nlohmann::json parseJson(std::string_view bytes) {
    if (nestsTooDeeply(bytes))
        throw DecodingError("The data isn't valid JSON: nested deeper than " + std::to_string(maximumNestingDepth) +
                            " levels");
    try {
        if (const auto repaired = replaceLoneSurrogates(bytes))
            return nlohmann::json::parse(*repaired);
        return nlohmann::json::parse(bytes);
    } catch (const nlohmann::json::exception& error) {
        // Parse errors, and out_of_range for numbers beyond a double.
        throw DecodingError(std::string("The data isn't valid JSON: ") + error.what());
    }
}

std::string encodeCompact(const nlohmann::json& json) {
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace tandrel

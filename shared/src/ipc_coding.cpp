#include "tandrel/ipc_coding.h"

#include "tandrel/decoding_error.h"

#include <nlohmann/json.hpp>

namespace tandrel {

std::string encodeForIpc(const nlohmann::json& json) {
    // nlohmann::json keeps object members in a std::map, so keys come out sorted.
    return json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

nlohmann::json parseJson(std::string_view bytes) {
    try {
        return nlohmann::json::parse(bytes);
    } catch (const nlohmann::json::parse_error& error) {
        throw DecodingError(std::string("The data isn't valid JSON: ") + error.what());
    }
}

std::string encodeCompact(const nlohmann::json& json) {
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace tandrel

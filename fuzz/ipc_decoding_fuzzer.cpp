// Arbitrary bytes through every decoder of input that crosses into the
// programs: the agent's event, config.json, pending and response files.
// Decoders may reject input only with DecodingError; anything else, or a
// record that does not survive its own encoding, is a fault.

#include "tandrel/approval_response.h"
#include "tandrel/decoding_error.h"
#include "tandrel/hook_input.h"
#include "tandrel/ipc_coding.h"
#include "tandrel/tandrel_config.h"
#include "tandrel/tool_approval_request.h"

#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>

namespace {

template <typename Decode>
void decodeOrReject(Decode decode) {
    try {
        decode();
    } catch (const tandrel::DecodingError&) {
    }
}

void requireRoundTrip(const tandrel::ApprovalResponse& response) {
    const auto reread =
        tandrel::ApprovalResponse::fromJson(tandrel::parseJson(tandrel::encodeForIpc(response.toJson())));
    if (!(reread == response))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    decodeOrReject([&] { tandrel::HookInput::decode(bytes); });
    decodeOrReject([&] {
        const auto json = tandrel::parseJson(bytes);
        decodeOrReject([&] { tandrel::TandrelConfig::fromJson(json); });
        decodeOrReject([&] { tandrel::ToolApprovalRequest::fromJson(json); });
        decodeOrReject([&] { requireRoundTrip(tandrel::ApprovalResponse::fromJson(json)); });
    });
    return 0;
}

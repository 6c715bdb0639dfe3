#include "tandrel/approval_response.h"
#include "tandrel/decoding_error.h"
#include "tandrel/ipc_coding.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using tandrel::ApprovalResponse;

namespace {

const char* const validResponse = R"({
  "approved": false,
  "reason": "not now",
  "requestId": "0F8C2A4E-1B7D-4C55-9E21-6A3B5D7F9012",
  "respondedAt": "2026-01-31T09:05:00Z",
  "respondedBy": "laptop"
})";

TEST(ApprovalResponse, DecodesTheResponseFile) {
    const auto response = ApprovalResponse::fromJson(tandrel::parseJson(validResponse));
    EXPECT_FALSE(response.approved);
    EXPECT_EQ(response.reason, "not now");
    EXPECT_EQ(response.respondedBy, "laptop");
    EXPECT_EQ(tandrel::formatIsoTimestamp(response.respondedAt), "2026-01-31T09:05:00Z");
    EXPECT_EQ(ApprovalResponse::fromJson(response.toJson()), response);
}

TEST(ApprovalResponse, OptionalReasonRequiredEverythingElse) {
    auto json = tandrel::parseJson(validResponse);
    json.erase("reason");
    EXPECT_FALSE(ApprovalResponse::fromJson(json).reason);
    EXPECT_FALSE(ApprovalResponse::fromJson(json).toJson().contains("reason"));

    for (const char* key : {"requestId", "approved", "respondedBy", "respondedAt"}) {
        SCOPED_TRACE(key);
        auto incomplete = tandrel::parseJson(validResponse);
        incomplete.erase(key);
        EXPECT_THROW(ApprovalResponse::fromJson(incomplete), tandrel::DecodingError);
    }
}

TEST(ApprovalResponse, FractionalSecondsFailTheRecord) {
    auto json = tandrel::parseJson(validResponse);
    json["respondedAt"] = "2026-01-31T09:05:00.250Z";
    EXPECT_THROW(ApprovalResponse::fromJson(json), tandrel::DecodingError);
}

TEST(ApprovalResponse, ConstructorStampsTheCurrentTime) {
    const auto before = tandrel::currentTime();
    const ApprovalResponse response(tandrel::Uuid::generate(), true, std::nullopt, "host");
    EXPECT_GE(response.respondedAt, before);
    EXPECT_LE(response.respondedAt, tandrel::currentTime());
}

} // namespace

#include "tandrel/any_codable_value.h"
#include "tandrel/decoding_error.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using tandrel::AnyCodableValue;

namespace {

struct RoundTripCase {
    const char* name;
    const char* json;
    std::size_t expectedIndex;     // position of the case in AnyCodableValue::Storage
    const char* encoded = nullptr; // when it differs from the input
};

class AnyCodableValueRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(AnyCodableValueRoundTrip, DecodesToItsCaseAndEncodesToTheSameJson) {
    const auto json = nlohmann::json::parse(GetParam().json);
    const auto value = AnyCodableValue::fromJson(json);
    EXPECT_EQ(value.value().index(), GetParam().expectedIndex);
    EXPECT_EQ(value.toJson().dump(), GetParam().encoded ? GetParam().encoded : json.dump());
}

INSTANTIATE_TEST_SUITE_P(
    EveryCase, AnyCodableValueRoundTrip,
    testing::Values(RoundTripCase{"text", R"("5")", 0}, RoundTripCase{"integer", "1", 1},
                    RoundTripCase{"negativeInteger", "-9223372036854775808", 1}, RoundTripCase{"fraction", "1.5", 2},
                    RoundTripCase{"beyondInt64", "18446744073709551615", 2, "1.8446744073709552e+19"},
                    RoundTripCase{"trueStaysBool", "true", 3}, RoundTripCase{"falseStaysBool", "false", 3},
                    RoundTripCase{"array", R"([1, "a"])", 4}, RoundTripCase{"dictionary", R"({"k": null})", 5},
                    RoundTripCase{"null", "null", 6}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AnyCodableValue, MixedToolInputKeepsEveryKind) {
    const auto json =
        nlohmann::json::parse(R"({"b": true, "i": 1, "d": 1.5, "s": "x", "a": [1, "t"], "o": {"n": null}})");
    const auto input = tandrel::toolInputFromJson(json);

    EXPECT_EQ(input.at("b"), AnyCodableValue(true));
    EXPECT_EQ(input.at("i"), AnyCodableValue(1));
    EXPECT_EQ(input.at("d"), AnyCodableValue(1.5));
    EXPECT_EQ(input.at("s"), AnyCodableValue("x"));
    EXPECT_EQ(input.at("a"), AnyCodableValue(AnyCodableValue::Array{1, "t"}));
    EXPECT_EQ(input.at("o"), AnyCodableValue(AnyCodableValue::Dictionary{{"n", nullptr}}));
    EXPECT_EQ(tandrel::toJson(input), json);
}

TEST(AnyCodableValue, StringValueNeverConverts) {
    EXPECT_EQ(AnyCodableValue(5).stringValue(), std::nullopt);
    EXPECT_EQ(AnyCodableValue(true).stringValue(), std::nullopt);
    EXPECT_EQ(AnyCodableValue("5").stringValue(), "5");
}

TEST(AnyCodableValue, BinaryValuesAreUnsupported) {
    const auto binary = nlohmann::json::binary({1, 2, 3});
    EXPECT_THROW(AnyCodableValue::fromJson(binary), tandrel::DecodingError);
}

} // namespace

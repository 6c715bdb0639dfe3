#include "usage/persisted_usage.h"
#include "usage/usage_response.h"
#include "usage/usage_service.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;
using quillnest::PersistedUsage;
using quillnest::UsageLimit;
using Severity = quillnest::UsageLimit::Severity;

QDateTime utc(int year, int month, int day, int hour, int minute, int second, int millisecond = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, millisecond), QTimeZone::utc());
}

struct LabelCase {
    const char* name;
    QString kind;
    QString shortLabel;
    QString longLabel;
};

class UsageLimitLabels : public testing::TestWithParam<LabelCase> {};

TEST_P(UsageLimitLabels, FollowTheKind) {
    const UsageLimit limit{GetParam().kind, 10, Severity::normal, std::nullopt};
    EXPECT_EQ(limit.shortLabel(), GetParam().shortLabel);
    EXPECT_EQ(limit.longLabel(), GetParam().longLabel);
}

INSTANTIATE_TEST_SUITE_P(Kinds, UsageLimitLabels,
                         testing::Values(LabelCase{"session", u"session"_s, u"5 h"_s, u"Session (5 h)"_s},
                                         LabelCase{"weeklyAll", u"weekly_all"_s, u"Woche"_s, u"Woche gesamt"_s},
                                         LabelCase{"weeklyScoped", u"weekly_scoped"_s, u"Zarar"_s, u"Zarar (Woche)"_s},
                                         LabelCase{"unknownKindShownAsIs", u"weekly_opus"_s, u"weekly_opus"_s,
                                                   u"weekly_opus"_s},
                                         LabelCase{"caseMatters", u"Session"_s, u"Session"_s, u"Session"_s}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ParseLimits, KeepsServerOrderAndReadsEveryField) {
    const QByteArray body = R"({"limits": [
        {"kind": "weekly_scoped", "percent": 12, "severity": "warning", "resets_at": "2025-01-31T14:00:00.123Z"},
        {"kind": "session", "percent": 97, "severity": "exceeded", "resets_at": "2025-01-31T14:00:00Z"},
        {"kind": "weekly_opus", "percent": 0, "severity": "critical", "extra": true}
    ], "other": 1})";

    const QList<UsageLimit> expected{
        {u"weekly_scoped"_s, 12, Severity::warning, utc(2025, 1, 31, 14, 0, 0, 123)},
        {u"session"_s, 97, Severity::exceeded, utc(2025, 1, 31, 14, 0, 0)},
        {u"weekly_opus"_s, 0, Severity::critical, std::nullopt},
    };
    EXPECT_EQ(quillnest::UsageService::parseLimits(body), expected);
}

struct ElementCase {
    const char* name;
    QByteArray element;
    std::optional<UsageLimit> expected; // absent: the element is skipped
};

class ParseLimitElement : public testing::TestWithParam<ElementCase> {};

TEST_P(ParseLimitElement, BuildsOrSkipsTheLimit) {
    // A good element around the tested one shows that skipping keeps the rest.
    const QByteArray body = R"({"limits": [{"kind": "first", "percent": 1}, )" + GetParam().element +
                            R"(, {"kind": "last", "percent": 2}]})";
    QList<UsageLimit> expected{{u"first"_s, 1, Severity::normal, std::nullopt}};
    if (GetParam().expected)
        expected.append(*GetParam().expected);
    expected.append({u"last"_s, 2, Severity::normal, std::nullopt});

    EXPECT_EQ(quillnest::UsageService::parseLimits(body), expected);
}

UsageLimit session(qint64 percent, Severity severity = Severity::normal, std::optional<QDateTime> resetsAt = {}) {
    return {u"session"_s, percent, severity, resetsAt};
}

INSTANTIATE_TEST_SUITE_P(
    Elements, ParseLimitElement,
    testing::Values(
        ElementCase{"fractionalPercentSkipped", R"({"kind": "session", "percent": 42.5})", std::nullopt},
        ElementCase{"missingSeverityIsNormal", R"({"kind": "session", "percent": 42})", session(42)},
        ElementCase{"unknownSeverityIsNormal", R"({"kind": "session", "percent": 42, "severity": "Warning"})",
                    session(42)},
        ElementCase{"nonStringSeverityIsNormal", R"({"kind": "session", "percent": 42, "severity": 2})", session(42)},
        ElementCase{"negativePercentKept", R"({"kind": "session", "percent": -3})", session(-3)},
        ElementCase{"percentAboveHundredKept", R"({"kind": "session", "percent": 140})", session(140)},
        ElementCase{"percentAsStringSkipped", R"({"kind": "session", "percent": "42"})", std::nullopt},
        ElementCase{"percentMissingSkipped", R"({"kind": "session"})", std::nullopt},
        ElementCase{"percentOutOfRangeSkipped", R"({"kind": "session", "percent": 1e300})", std::nullopt},
        ElementCase{"kindNotStringSkipped", R"({"kind": 5, "percent": 42})", std::nullopt},
        ElementCase{"kindMissingSkipped", R"({"percent": 42})", std::nullopt},
        ElementCase{"resetWithFraction",
                    R"({"kind": "session", "percent": 42, "resets_at": "2025-01-31T14:00:00.123Z"})",
                    session(42, Severity::normal, utc(2025, 1, 31, 14, 0, 0, 123))},
        ElementCase{"resetWithoutFraction",
                    R"({"kind": "session", "percent": 42, "resets_at": "2025-01-31T14:00:00Z"})",
                    session(42, Severity::normal, utc(2025, 1, 31, 14, 0, 0))},
        ElementCase{"resetWithMicrosecondsAndOffset",
                    R"({"kind": "session", "percent": 42, "resets_at": "2025-01-31T16:00:00.590843+02:00"})",
                    session(42, Severity::normal, utc(2025, 1, 31, 14, 0, 0, 591))},
        ElementCase{"resetEmptyStringIgnored", R"({"kind": "session", "percent": 42, "resets_at": ""})", session(42)},
        ElementCase{"resetWithoutOffsetIgnored",
                    R"({"kind": "session", "percent": 42, "resets_at": "2025-01-31T14:00:00"})", session(42)},
        ElementCase{"resetDateOnlyIgnored", R"({"kind": "session", "percent": 42, "resets_at": "2025-01-31"})",
                    session(42)},
        ElementCase{"resetImpossibleDateIgnored",
                    R"({"kind": "session", "percent": 42, "resets_at": "2025-02-30T14:00:00Z"})", session(42)},
        ElementCase{"resetNumberIgnored", R"({"kind": "session", "percent": 42, "resets_at": 1738332000})",
                    session(42)},
        ElementCase{"resetNullIgnored", R"({"kind": "session", "percent": 42, "resets_at": null})", session(42)}),
    [](const auto& info) { return std::string(info.param.name); });

struct BodyCase {
    const char* name;
    QByteArray body;
};

class ParseLimitsMalformedBody : public testing::TestWithParam<BodyCase> {};

TEST_P(ParseLimitsMalformedBody, GivesNoLimits) {
    EXPECT_TRUE(quillnest::UsageService::parseLimits(GetParam().body).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Bodies, ParseLimitsMalformedBody,
                         testing::Values(BodyCase{"notJson", "<html>502 Bad Gateway</html>"}, BodyCase{"empty", ""},
                                         BodyCase{"topLevelArray", R"([{"kind": "session", "percent": 1}])"},
                                         BodyCase{"noLimitsNorWindows", R"({"five_hour": null, "other": 3})"},
                                         BodyCase{"nestedDeeply", "{\"five_hour\": " + QByteArray(200000, '[')},
                                         BodyCase{"limitsNotArray", R"({"limits": {"kind": "session"}})"},
                                         BodyCase{"limitsWithNonObject",
                                                  R"({"limits": [{"kind": "session", "percent": 1}, 7]})"},
                                         BodyCase{"truncated", R"({"limits": [{"kind": "session", "perc)"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PersistedUsage, WritesTimesAsSecondsSince2001AndLeavesOutMissingResets) {
    const PersistedUsage usage{{{u"session"_s, 42, Severity::warning, utc(2001, 1, 1, 0, 0, 1, 500)},
                                {u"weekly_all"_s, 7, Severity::normal, std::nullopt}},
                               utc(2025, 1, 1, 12, 0, 0)};

    const QJsonObject json = QJsonDocument::fromJson(usage.toJson()).object();

    EXPECT_EQ(json.keys(), (QStringList{u"limits"_s, u"updated"_s}));
    EXPECT_DOUBLE_EQ(json[u"updated"].toDouble(), 757425600.0);
    const QJsonObject first = json[u"limits"][0].toObject();
    EXPECT_EQ(first.keys(), (QStringList{u"kind"_s, u"percent"_s, u"resetsAt"_s, u"severity"_s}));
    EXPECT_EQ(first[u"kind"].toString(), u"session"_s);
    EXPECT_EQ(first[u"severity"].toString(), u"warning"_s);
    EXPECT_DOUBLE_EQ(first[u"resetsAt"].toDouble(), 1.5);
    EXPECT_FALSE(json[u"limits"][1].toObject().contains(u"resetsAt"));
    EXPECT_TRUE(usage.toJson().contains(R"("percent":42,)")) << "percent is written as an integer";

    EXPECT_EQ(PersistedUsage::fromJson(usage.toJson()), usage);
}

TEST(PersistedUsage, ReadsTheStoredFormWithFractionalSeconds) {
    const auto usage = PersistedUsage::fromJson(
        R"({"limits": [{"kind": "session", "percent": 90, "severity": "critical", "resetsAt": 757430000.25}],
            "updated": 757425600.125})");

    ASSERT_TRUE(usage);
    EXPECT_EQ(usage->updated, utc(2025, 1, 1, 12, 0, 0, 125));
    ASSERT_EQ(usage->limits.size(), 1);
    EXPECT_EQ(usage->limits[0], (UsageLimit{u"session"_s, 90, Severity::critical, utc(2025, 1, 1, 13, 13, 20, 250)}));
}

class PersistedUsageRejects : public testing::TestWithParam<BodyCase> {};

TEST_P(PersistedUsageRejects, AnIncompleteRecord) {
    EXPECT_FALSE(PersistedUsage::fromJson(GetParam().body));
}

INSTANTIATE_TEST_SUITE_P(
    Records, PersistedUsageRejects,
    testing::Values(BodyCase{"garbage", "\x01\x02not json"}, BodyCase{"missingUpdated", R"({"limits": []})"},
                    BodyCase{"updatedAsString", R"({"limits": [], "updated": "2025-01-01T00:00:00Z"})"},
                    BodyCase{"missingLimits", R"({"updated": 1})"},
                    BodyCase{"unknownSeverity",
                             R"({"limits": [{"kind": "session", "percent": 1, "severity": "severe"}], "updated": 1})"},
                    BodyCase{
                        "fractionalPercent",
                        R"({"limits": [{"kind": "session", "percent": 1.5, "severity": "normal"}], "updated": 1})"},
                    BodyCase{"resetAsString", R"({"limits": [{"kind": "session", "percent": 1, "severity": "normal",
                                                  "resetsAt": "soon"}], "updated": 1})"},
                    BodyCase{"hugeUpdated", R"({"limits": [], "updated": 1e300})"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

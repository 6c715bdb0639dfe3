#include "usage/persisted_usage.h"

#include "usage/json_integer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <cmath>

namespace quillnest {

namespace {

const QDateTime referenceDate = QDateTime(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());

// Whole milliseconds cover every time the service produces.
double secondsSinceReferenceDate(const QDateTime& time) {
    return double(referenceDate.msecsTo(time)) / 1000.0;
}

std::optional<QDateTime> fromSecondsSinceReferenceDate(const QJsonValue& value) {
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    const double milliseconds = std::round(value.toDouble() * 1000.0);
    // Far beyond any real date, and beyond what QDateTime can add safely.
    if (std::fabs(milliseconds) > 1e15)
        return std::nullopt;
    return referenceDate.addMSecs(qint64(milliseconds));
}

QJsonObject limitToJson(const UsageLimit& limit) {
    QJsonObject object{
        {QStringLiteral("kind"), limit.kind},
        {QStringLiteral("percent"), limit.percent},
        {QStringLiteral("severity"), severityRawValue(limit.severity)},
    };
    if (limit.resetsAt)
        object.insert(QStringLiteral("resetsAt"), secondsSinceReferenceDate(*limit.resetsAt));
    return object;
}

std::optional<UsageLimit> limitFromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    const QJsonValue kind = object.value(QLatin1String("kind"));
    const std::optional<qint64> percent = jsonInteger(object.value(QLatin1String("percent")));
    const auto severity = severityFromRawValue(object.value(QLatin1String("severity")).toString());
    if (!value.isObject() || !kind.isString() || !percent || !severity)
        return std::nullopt;

    UsageLimit limit{kind.toString(), *percent, *severity, std::nullopt};
    const QJsonValue resetsAt = object.value(QLatin1String("resetsAt"));
    if (resetsAt.isUndefined() || resetsAt.isNull())
        return limit;
    limit.resetsAt = fromSecondsSinceReferenceDate(resetsAt);
    return limit.resetsAt ? std::optional(limit) : std::nullopt;
}

} // namespace

QByteArray PersistedUsage::toJson() const {
    QJsonArray limitArray;
    for (const UsageLimit& limit : limits)
        limitArray.append(limitToJson(limit));
    const QJsonObject object{
        {QStringLiteral("limits"), limitArray},
        {QStringLiteral("updated"), secondsSinceReferenceDate(updated)},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<PersistedUsage> PersistedUsage::fromJson(const QByteArray& json) {
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    const QJsonValue limitArray = object.value(QLatin1String("limits"));
    const std::optional<QDateTime> updated = fromSecondsSinceReferenceDate(object.value(QLatin1String("updated")));
    if (!limitArray.isArray() || !updated)
        return std::nullopt;

    PersistedUsage usage{{}, *updated};
    for (const QJsonValue& element : limitArray.toArray()) {
        std::optional<UsageLimit> limit = limitFromJson(element);
        if (!limit)
            return std::nullopt;
        usage.limits.append(*limit);
    }
    return usage;
}

} // namespace quillnest

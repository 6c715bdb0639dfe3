#include "usage/usage_response.h"

#include "usage/json_integer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>

namespace quillnest {

namespace {

std::optional<UsageLimit> limitFromResponse(const QJsonObject& element) {
    const QJsonValue kind = element.value(QLatin1String("kind"));
    const std::optional<qint64> percent = jsonInteger(element.value(QLatin1String("percent")));
    if (!kind.isString() || !percent)
        return std::nullopt;

    const QJsonValue severity = element.value(QLatin1String("severity"));
    const QJsonValue resetsAt = element.value(QLatin1String("resets_at"));
    return UsageLimit{
        kind.toString(),
        *percent,
        severityFromRawValue(severity.toString()).value_or(UsageLimit::Severity::normal),
        resetsAt.isString() ? parseInternetDateTime(resetsAt.toString()) : std::nullopt,
    };
}

} // namespace

QList<UsageLimit> parseUsageLimits(const QByteArray& body) {
    const QJsonArray elements = QJsonDocument::fromJson(body).object().value(QLatin1String("limits")).toArray();
    const bool allObjects =
        std::all_of(elements.begin(), elements.end(), [](const QJsonValue& element) { return element.isObject(); });
    if (!allObjects)
        return {};

    QList<UsageLimit> limits;
    for (const QJsonValue& element : elements)
        if (std::optional<UsageLimit> limit = limitFromResponse(element.toObject()))
            limits.append(*limit);
    return limits;
}

std::optional<QDateTime> parseInternetDateTime(const QString& text) {
    // QDateTime's own ISO parser also takes dates without a time or an offset,
    // which an internet date-time never is; the shape is checked first.
    static const QRegularExpression shape(
        QStringLiteral(R"(^\d{4}-\d{2}-\d{2}[Tt]\d{2}:\d{2}:\d{2}(\.\d+)?([Zz]|[+-]\d{2}:\d{2})$)"));
    if (!shape.match(text).hasMatch())
        return std::nullopt;
    const QDateTime time = QDateTime::fromString(text.toUpper(), Qt::ISODateWithMs);
    if (!time.isValid())
        return std::nullopt;
    return time.toUTC();
}

} // namespace quillnest

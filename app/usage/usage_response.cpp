#include "usage/usage_response.h"

#include "usage/json_integer.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace quillnest {

namespace {

// Keeps the members of an object in the body's order, which decides the
// order of the windows that have no fixed place.
using Json = nlohmann::ordered_json;

QString stringOf(const Json& value) {
    return QString::fromStdString(value.get<std::string>());
}

const Json* member(const Json& object, const char* key) {
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

std::optional<qint64> integerOf(const Json* value) {
    if (!value || !value->is_number())
        return std::nullopt;
    return wholeNumber(value->get<double>());
}

UsageLimit::Severity severityOf(const Json& object) {
    const Json* severity = member(object, "severity");
    if (!severity || !severity->is_string())
        return UsageLimit::Severity::normal;
    return severityFromRawValue(stringOf(*severity)).value_or(UsageLimit::Severity::normal);
}

std::optional<QDateTime> resetsAtOf(const Json& object) {
    const Json* resetsAt = member(object, "resets_at");
    if (!resetsAt || !resetsAt->is_string())
        return std::nullopt;
    return parseInternetDateTime(stringOf(*resetsAt));
}

// The documented shape: {"limits": [{"kind": …, "percent": …, …}, …]}.
std::optional<UsageLimit> limitFromElement(const Json& element) {
    const Json* kind = member(element, "kind");
    const std::optional<qint64> percent = integerOf(member(element, "percent"));
    if (!kind || !kind->is_string() || !percent)
        return std::nullopt;
    return UsageLimit{stringOf(*kind), *percent, severityOf(element), resetsAtOf(element)};
}

QList<UsageLimit> limitsFromArray(const Json& elements) {
    const bool allObjects = std::all_of(elements.begin(), elements.end(), [](const Json& e) { return e.is_object(); });
    QList<UsageLimit> limits;
    if (!allObjects)
        return limits;
    for (const Json& element : elements)
        if (std::optional<UsageLimit> limit = limitFromElement(element))
            limits.append(*limit);
    return limits;
}

// The shape the endpoint answers with in practice: one object per window,
// {"five_hour": {"utilization": 61.0, "resets_at": …}, "seven_day": …}.
std::optional<UsageLimit> limitFromWindow(const QString& kind, const Json& window) {
    if (!window.is_object())
        return std::nullopt;
    const Json* utilization = member(window, "utilization");
    if (!utilization || !utilization->is_number())
        return std::nullopt;
    const std::optional<qint64> percent = wholeNumber(std::round(utilization->get<double>()));
    if (!percent)
        return std::nullopt;
    return UsageLimit{kind, *percent, severityOf(window), resetsAtOf(window)};
}

bool isScopedWindow(const std::string& key) {
    return key == "seven_day_opus" || key == "seven_day_sonnet";
}

// The kind a window is shown as. Only one window can be "weekly_scoped";
// a second scoped window keeps its own key so that both stay apart.
QString kindOfWindow(const std::string& key, bool scopedTaken) {
    if (key == "five_hour")
        return QStringLiteral("session");
    if (key == "seven_day")
        return QStringLiteral("weekly_all");
    if (isScopedWindow(key) && !scopedTaken)
        return QStringLiteral("weekly_scoped");
    return QString::fromStdString(key);
}

// The session and the whole week lead; every other window follows in body order.
int placeOf(const UsageLimit& limit) {
    if (limit.kind == QLatin1String("session"))
        return 0;
    return limit.kind == QLatin1String("weekly_all") ? 1 : 2;
}

QList<UsageLimit> limitsFromWindows(const Json& body) {
    QList<UsageLimit> limits;
    bool scopedTaken = false;
    for (const auto& [key, window] : body.items()) {
        if (key == "extra_usage") // the account's paid extra credits, not a limit
            continue;
        std::optional<UsageLimit> limit = limitFromWindow(kindOfWindow(key, scopedTaken), window);
        if (!limit)
            continue;
        scopedTaken = scopedTaken || isScopedWindow(key);
        limits.append(*limit);
    }
    std::stable_sort(limits.begin(), limits.end(),
                     [](const UsageLimit& a, const UsageLimit& b) { return placeOf(a) < placeOf(b); });
    return limits;
}

} // namespace

QList<UsageLimit> parseUsageLimits(const QByteArray& body) {
    // The parser keeps its own stack, so no nesting depth overflows ours.
    const Json json = Json::parse(body.begin(), body.end(), nullptr, false);
    if (!json.is_object())
        return {};
    const Json* limits = member(json, "limits");
    if (limits && limits->is_array())
        return limitsFromArray(*limits);
    return limitsFromWindows(json);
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

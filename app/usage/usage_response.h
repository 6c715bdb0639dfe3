#pragma once

#include "usage/usage_limit.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace quillnest {

// The limits in a body of the usage endpoint. Two shapes are understood:
// - a "limits" array of objects, read in the server's order; an array with
//   anything but objects gives no limits, and elements without a string
//   "kind" and an integer "percent" are skipped;
// - without such an array, one object per window with a numeric
//   "utilization" (rounded to a whole percent): "five_hour" is the session,
//   "seven_day" the whole week, the first of "seven_day_opus" and
//   "seven_day_sonnet" the scoped week, and any other window keeps its key as
//   its kind. Session and week come first, the rest in body order;
//   "extra_usage" and members that are not such windows are left out.
// A body that is not a JSON object gives no limits.
QList<UsageLimit> parseUsageLimits(const QByteArray& body);

// An RFC 3339 internet date-time ("2025-01-31T14:00:00Z", optionally with
// fractional seconds and a numeric offset); absent for anything else.
std::optional<QDateTime> parseInternetDateTime(const QString& text);

} // namespace quillnest

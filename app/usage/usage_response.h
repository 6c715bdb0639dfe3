#pragma once

#include "usage/usage_limit.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace quillnest {

// The limits in a body of the usage endpoint, in the server's order. A body
// that is not a JSON object with a "limits" array of objects gives no limits;
// elements without a string "kind" and an integer "percent" are skipped.
QList<UsageLimit> parseUsageLimits(const QByteArray& body);

// An RFC 3339 internet date-time ("2025-01-31T14:00:00Z", optionally with
// fractional seconds and a numeric offset); absent for anything else.
std::optional<QDateTime> parseInternetDateTime(const QString& text);

} // namespace quillnest

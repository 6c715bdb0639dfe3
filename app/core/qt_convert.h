#pragma once

#include "tandrel/timestamp.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <chrono>
#include <string_view>

namespace quillnest {

// The one way between the shared library's plain values and Qt's.

inline QString toQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline QDateTime toQDateTime(tandrel::Timestamp time) {
    return QDateTime::fromSecsSinceEpoch(time.time_since_epoch().count(), QTimeZone::utc());
}

inline tandrel::Timestamp toTimestamp(const QDateTime& time) {
    return tandrel::Timestamp(std::chrono::seconds(time.toSecsSinceEpoch()));
}

} // namespace quillnest

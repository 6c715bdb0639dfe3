#pragma once

#include "usage/usage_limit.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <optional>

namespace quillnest {

// The last good answer of the usage endpoint, kept across restarts. Its JSON
// form stores times as seconds since 2001-01-01T00:00:00Z.
struct PersistedUsage {
    QList<UsageLimit> limits;
    QDateTime updated;

    QByteArray toJson() const;
    // Absent when the bytes are not a complete, well-formed cache record.
    static std::optional<PersistedUsage> fromJson(const QByteArray& json);

    friend bool operator==(const PersistedUsage&, const PersistedUsage&) = default;
};

} // namespace quillnest

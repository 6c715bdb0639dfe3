#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <optional>

namespace quillnest {

// One rate limit of the agent account as the usage endpoint reports it.
class UsageLimit {
    Q_GADGET
    Q_PROPERTY(QString kind MEMBER kind CONSTANT)
    Q_PROPERTY(qint64 percent MEMBER percent CONSTANT)
    Q_PROPERTY(Severity severity MEMBER severity CONSTANT)
    Q_PROPERTY(QString shortLabel READ shortLabel CONSTANT)
    Q_PROPERTY(QString longLabel READ longLabel CONSTANT)
public:
    // The server's judgement of the level; the order is the raw values' order.
    enum class Severity { normal, warning, critical, exceeded };
    Q_ENUM(Severity)

    QString kind;       // "session", "weekly_all", "weekly_scoped" or anything the server sends
    qint64 percent = 0; // percentage used, not clamped
    Severity severity = Severity::normal;
    std::optional<QDateTime> resetsAt;

    QString shortLabel() const;
    QString longLabel() const;

    friend bool operator==(const UsageLimit&, const UsageLimit&) = default;
};

QString severityRawValue(UsageLimit::Severity severity);
std::optional<UsageLimit::Severity> severityFromRawValue(const QString& rawValue);

} // namespace quillnest

Q_DECLARE_METATYPE(quillnest::UsageLimit)

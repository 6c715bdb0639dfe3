#pragma once

#include "usage/usage_limit.h"
#include "usage/usage_status.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

namespace quillnest {

class UsageService;

// What the usage display reads and the things it asks for. The views
// depend on this rather than on UsageService so that they can be shown in
// any state of the service.
class UsageSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QList<UsageLimit> limits() const = 0;
    virtual std::optional<QDateTime> lastUpdated() const = 0;
    virtual UsageStatus status() const = 0;
    virtual std::optional<QString> preferredMenuBarKind() const = 0;

    // Pins the kind for the menu bar, or returns to automatic when it is already pinned.
    virtual void togglePreferredMenuBarKind(const QString& kind) = 0;
    // The user's refresh button.
    virtual void refreshNow() = 0;
    // A view appeared: fetch unless the last attempt is less than a minute old.
    virtual void refreshIfStale() = 0;

signals:
    // Any of the values above changed.
    void changed();
};

// The application's usage service seen as a UsageSource.
class UsageServiceSource final : public UsageSource {
    Q_OBJECT
public:
    explicit UsageServiceSource(UsageService& service, QObject* parent = nullptr);

    QList<UsageLimit> limits() const override;
    std::optional<QDateTime> lastUpdated() const override;
    UsageStatus status() const override;
    std::optional<QString> preferredMenuBarKind() const override;
    void togglePreferredMenuBarKind(const QString& kind) override;
    void refreshNow() override;
    void refreshIfStale() override;

private:
    UsageService& m_service;
};

} // namespace quillnest

#include "ui/usage_source.h"

#include "usage/usage_service.h"

namespace quillnest {

UsageServiceSource::UsageServiceSource(UsageService& service, QObject* parent)
    : UsageSource(parent)
    , m_service(service) {
    connect(&service, &UsageService::limitsChanged, this, &UsageSource::changed);
    connect(&service, &UsageService::lastUpdatedChanged, this, &UsageSource::changed);
    connect(&service, &UsageService::statusChanged, this, &UsageSource::changed);
    connect(&service, &UsageService::preferredMenuBarKindChanged, this, &UsageSource::changed);
}

QList<UsageLimit> UsageServiceSource::limits() const {
    return m_service.limits();
}

std::optional<QDateTime> UsageServiceSource::lastUpdated() const {
    return m_service.lastUpdated();
}

UsageStatus UsageServiceSource::status() const {
    return m_service.status();
}

std::optional<QString> UsageServiceSource::preferredMenuBarKind() const {
    return m_service.preferredMenuBarKind();
}

void UsageServiceSource::togglePreferredMenuBarKind(const QString& kind) {
    m_service.togglePreferredMenuBarKind(kind);
}

void UsageServiceSource::refreshNow() {
    m_service.refreshNow();
}

void UsageServiceSource::refreshIfStale() {
    m_service.refreshIfStale();
}

} // namespace quillnest

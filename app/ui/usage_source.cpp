#include "usage_source.h"

#include "usage_service.h"

namespace quillnest {

UsageServiceSource::UsageServiceSource(UsageService& service, QObject* parent)
    : UsageSource(parent)
    , service_(service) {
    connect(&service, &UsageService::limitsChanged, this, &UsageSource::changed);
    connect(&service, &UsageService::lastUpdatedChanged, this, &UsageSource::changed);
    connect(&service, &UsageService::statusChanged, this, &UsageSource::changed);
    connect(&service, &UsageService::preferredMenuBarKindChanged, this, &UsageSource::changed);
}

QList<UsageLimit> UsageServiceSource::limits() const {
    return service_.limits();
}

std::optional<QDateTime> UsageServiceSource::lastUpdated() const {
    return service_.lastUpdated();
}

UsageStatus UsageServiceSource::status() const {
    return service_.status();
}

std::optional<QString> UsageServiceSource::preferredMenuBarKind() const {
    return service_.preferredMenuBarKind();
}

void UsageServiceSource::togglePreferredMenuBarKind(const QString& kind) {
    service_.togglePreferredMenuBarKind(kind);
}

void UsageServiceSource::refreshNow() {
    service_.refreshNow();
}

} // namespace quillnest

#pragma once

#include "ui/usage_source.h"

namespace view_testing {

// Usage values set by the test or the gallery; pinning behaves like the
// service's, refreshes are only counted.
class FixedUsageSource final : public quillnest::UsageSource {
public:
    QList<quillnest::UsageLimit> limits() const override { return m_limits; }
    std::optional<QDateTime> lastUpdated() const override { return m_lastUpdated; }
    quillnest::UsageStatus status() const override { return m_status; }
    std::optional<QString> preferredMenuBarKind() const override { return m_pinned; }

    void togglePreferredMenuBarKind(const QString& kind) override {
        m_pinned = m_pinned == kind ? std::nullopt : std::optional<QString>(kind);
        emit changed();
    }
    void refreshNow() override { ++refreshCount; }
    void refreshIfStale() override { ++staleRefreshCount; }

    void set(QList<quillnest::UsageLimit> limits, quillnest::UsageStatus status,
             std::optional<QDateTime> lastUpdated = std::nullopt) {
        m_limits = std::move(limits);
        m_status = std::move(status);
        m_lastUpdated = std::move(lastUpdated);
        emit changed();
    }

    int refreshCount = 0;
    int staleRefreshCount = 0;

private:
    QList<quillnest::UsageLimit> m_limits;
    quillnest::UsageStatus m_status;
    std::optional<QDateTime> m_lastUpdated;
    std::optional<QString> m_pinned;
};

} // namespace view_testing

#include "ui/usage_gauge.h"

#include "ui/circular_gauge.h"
#include "ui/theme_color.h"
#include "ui/usage_limit_row.h"
#include "ui/usage_source.h"

#include <QVBoxLayout>

namespace quillnest {

UsageGauge::UsageGauge(UsageSource& usage, const UsageLimit& limit, QWidget* parent)
    : PinnableLimitView(usage, limit, parent)
    , m_gauge(new CircularGauge(this)) {
    setObjectName(QStringLiteral("usageGauge"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    m_gauge->setPercent(limit.percent);
    m_gauge->setTint(themeColor(usageColor(severityRawValue(limit.severity), limit.percent)));
    m_gauge->setShortLabel(limit.shortLabel());
    setAccessibleName(limit.longLabel() + QStringLiteral(": ") + usagePercentText(limit.percent));
    updatePin();
    connect(&usage, &UsageSource::changed, this, &UsageGauge::updatePin);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_gauge);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void UsageGauge::updatePin() {
    const bool pinned = m_usage.preferredMenuBarKind() == m_limit.kind;
    m_gauge->setPinned(pinned);
    setToolTip(usageHelpText(m_limit, pinned));
    setAccessibleDescription(toolTip());
}

} // namespace quillnest

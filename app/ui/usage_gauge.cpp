#include "usage_gauge.h"

#include "circular_gauge.h"
#include "theme_color.h"
#include "usage_limit_row.h"
#include "usage_source.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace quillnest {

UsageGauge::UsageGauge(UsageSource& usage, const UsageLimit& limit, QWidget* parent)
    : QWidget(parent)
    , usage_(usage)
    , limit_(limit)
    , gauge_(new CircularGauge(this)) {
    setObjectName(QStringLiteral("usageGauge"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    gauge_->setPercent(limit.percent);
    gauge_->setTint(themeColor(usageColor(severityRawValue(limit.severity), limit.percent)));
    gauge_->setShortLabel(limit.shortLabel());
    setAccessibleName(limit.longLabel() + QStringLiteral(": ") + usagePercentText(limit.percent));
    updatePin();
    connect(&usage, &UsageSource::changed, this, &UsageGauge::updatePin);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(gauge_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void UsageGauge::updatePin() {
    const bool pinned = usage_.preferredMenuBarKind() == limit_.kind;
    gauge_->setPinned(pinned);
    setToolTip(usageHelpText(limit_, pinned));
    setAccessibleDescription(toolTip());
}

void UsageGauge::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        usage_.togglePreferredMenuBarKind(limit_.kind);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void UsageGauge::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) {
        usage_.togglePreferredMenuBarKind(limit_.kind);
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace quillnest

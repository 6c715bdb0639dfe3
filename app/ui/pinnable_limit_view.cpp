#include "ui/pinnable_limit_view.h"

#include "ui/usage_source.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace quillnest {

PinnableLimitView::PinnableLimitView(UsageSource& usage, const UsageLimit& limit, QWidget* parent)
    : QWidget(parent)
    , m_usage(usage)
    , m_limit(limit) {}

void PinnableLimitView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        m_usage.togglePreferredMenuBarKind(m_limit.kind);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void PinnableLimitView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) {
        m_usage.togglePreferredMenuBarKind(m_limit.kind);
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace quillnest

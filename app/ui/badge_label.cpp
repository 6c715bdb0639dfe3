#include "ui/badge_label.h"

#include "ui/icon_catalog.h"
#include "ui/theme_color.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace quillnest {
namespace {

constexpr qreal backgroundOpacity = 0.12;

QFont captionBold(const QFont& base) {
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * 0.8);
    font.setBold(true);
    return font;
}

} // namespace

BadgeLabel::BadgeLabel(QWidget* parent)
    : QWidget(parent)
    , m_icon(new QLabel(this))
    , m_text(new QLabel(this)) {
    m_icon->setObjectName(QStringLiteral("badgeIcon"));
    m_text->setObjectName(QStringLiteral("badgeText"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setFont(captionBold(font()));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(4);
    layout->addWidget(m_icon);
    layout->addWidget(m_text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    updateVisibility();
}

void BadgeLabel::setContent(const QString& iconName, const QString& text, const QColor& colour) {
    m_iconName = iconName;
    m_colour = colour;
    m_text->setText(text);
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, colour);
    m_text->setPalette(palette);
    setAccessibleName(text);
    renderIcon();
    updateVisibility();
    updateGeometry();
    update();
}

QString BadgeLabel::text() const {
    return m_text->text();
}

QSize BadgeLabel::sizeHint() const {
    return text().isEmpty() ? QSize(0, 0) : QWidget::sizeHint();
}

QSize BadgeLabel::minimumSizeHint() const {
    return text().isEmpty() ? QSize(0, 0) : QWidget::minimumSizeHint();
}

void BadgeLabel::paintEvent(QPaintEvent*) {
    if (text().isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(m_colour, backgroundOpacity));
    const qreal radius = height() / 2.0;
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
}

void BadgeLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange)
        renderIcon();
    QWidget::changeEvent(event);
}

void BadgeLabel::updateVisibility() {
    if (text().isEmpty()) {
        hide();
        return;
    }
    if (parentWidget())
        show();
    else
        // Not shown on its own as a window; the parent it is later added to shows it.
        setAttribute(Qt::WA_WState_ExplicitShowHide, false);
}

void BadgeLabel::renderIcon() {
    const int side = m_text->fontMetrics().height();
    m_icon->setPixmap(tintedPixmap(m_iconName, m_colour, QSize(side, side), devicePixelRatioF()));
}

} // namespace quillnest

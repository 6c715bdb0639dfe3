#include "badge_label.h"

#include "icon_catalog.h"
#include "theme_color.h"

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
    , icon_(new QLabel(this))
    , text_(new QLabel(this)) {
    icon_->setObjectName(QStringLiteral("badgeIcon"));
    text_->setObjectName(QStringLiteral("badgeText"));
    text_->setFont(captionBold(font()));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(4);
    layout->addWidget(icon_);
    layout->addWidget(text_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    updateVisibility();
}

void BadgeLabel::setContent(const QString& iconName, const QString& text, const QColor& colour) {
    iconName_ = iconName;
    colour_ = colour;
    text_->setText(text);
    QPalette palette = text_->palette();
    palette.setColor(QPalette::WindowText, colour);
    text_->setPalette(palette);
    setAccessibleName(text);
    renderIcon();
    updateVisibility();
    updateGeometry();
    update();
}

QString BadgeLabel::text() const {
    return text_->text();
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
    painter.setBrush(withOpacity(colour_, backgroundOpacity));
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
    const int side = text_->fontMetrics().height();
    icon_->setPixmap(tintedPixmap(iconName_, colour_, QSize(side, side), devicePixelRatioF()));
}

} // namespace quillnest

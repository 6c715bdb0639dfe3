#include "ui/circular_gauge.h"

#include "ui/icon_catalog.h"
#include "ui/theme_color.h"

#include <QPainter>
#include <algorithm>

namespace quillnest {
namespace {

constexpr int ringDiameter = 44;
constexpr int ringWidth = 5;
constexpr int pinSide = 10;
constexpr int labelGap = 3;
constexpr int fullCircle = 360 * 16; // QPainter arcs count sixteenths of a degree

} // namespace

CircularGauge::CircularGauge(QWidget* parent)
    : QWidget(parent)
    , m_tint(themeColor(ThemeColor::green)) {
    setObjectName(QStringLiteral("circularGauge"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    updateAccessibleName();
}

void CircularGauge::setPercent(qint64 percent) {
    m_percent = percent;
    updateAccessibleName();
    update();
}

void CircularGauge::setTint(const QColor& tint) {
    m_tint = tint;
    update();
}

void CircularGauge::setShortLabel(const QString& label) {
    m_shortLabel = label;
    updateAccessibleName();
    updateGeometry();
    update();
}

void CircularGauge::setPinned(bool pinned) {
    m_pinned = pinned;
    update();
}

QSize CircularGauge::sizeHint() const {
    const QFontMetrics metrics(labelFont());
    const int width = std::max(ringDiameter + 2 * pinSide, metrics.horizontalAdvance(m_shortLabel));
    return {width + 2, ringDiameter + labelGap + metrics.height() + 2};
}

void CircularGauge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF ring((width() - ringDiameter) / 2.0 + ringWidth / 2.0, 1 + ringWidth / 2.0, ringDiameter - ringWidth,
                      ringDiameter - ringWidth);

    painter.setPen(QPen(withOpacity(m_tint, 0.2), ringWidth, Qt::SolidLine, Qt::RoundCap));
    painter.drawEllipse(ring);
    const auto shown = std::clamp<qint64>(m_percent, 0, 100);
    if (shown > 0) {
        painter.setPen(QPen(m_tint, ringWidth, Qt::SolidLine, Qt::RoundCap));
        painter.drawArc(ring, 90 * 16, -static_cast<int>(fullCircle * shown / 100));
    }

    QFont number = font();
    number.setBold(true);
    number.setPixelSize(ringDiameter / 3);
    painter.setFont(number);
    // The gauge's own palette: it sits in the always-dark dashboard header.
    const QColor text = palette().color(QPalette::WindowText);
    painter.setPen(text);
    painter.drawText(ring, Qt::AlignCenter, centreText());

    painter.setFont(labelFont());
    painter.setPen(withOpacity(text, 0.62));
    const QRectF label(0, ringDiameter + labelGap, width(), height() - ringDiameter - labelGap);
    painter.drawText(label, Qt::AlignHCenter | Qt::AlignTop, m_shortLabel);

    if (m_pinned) {
        const QPixmap pin = tintedPixmap(QStringLiteral("pin.fill"), themeColor(ThemeColor::secondary),
                                         QSize(pinSide, pinSide), devicePixelRatioF());
        painter.drawPixmap(QPointF(ring.right() + ringWidth / 2.0, 0), pin);
    }
}

QFont CircularGauge::labelFont() const {
    QFont small = font();
    small.setPointSizeF(font().pointSizeF() * 0.75);
    return small;
}

void CircularGauge::updateAccessibleName() {
    setAccessibleName(m_shortLabel + QLatin1String(": ") + centreText() + QLatin1String(" %"));
}

} // namespace quillnest

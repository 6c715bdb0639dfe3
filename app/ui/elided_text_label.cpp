#include "ui/elided_text_label.h"

#include <QPainter>
#include <QTextLayout>
#include <algorithm>

namespace quillnest {
namespace {

constexpr int preferredWidth = 280;

} // namespace

ElidedTextLabel::ElidedTextLabel(QWidget* parent)
    : QWidget(parent)
    , m_colour(palette().color(QPalette::WindowText)) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ElidedTextLabel::setText(const QString& text) {
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void ElidedTextLabel::setMaximumLines(int lines) {
    m_maximumLines = std::max(1, lines);
    updateGeometry();
    update();
}

void ElidedTextLabel::setTextColour(const QColor& colour) {
    m_colour = colour;
    update();
}

int ElidedTextLabel::heightForWidth(int width) const {
    return static_cast<int>(visibleLines(width).size()) * fontMetrics().lineSpacing();
}

QSize ElidedTextLabel::sizeHint() const {
    return {preferredWidth, heightForWidth(preferredWidth)};
}

QSize ElidedTextLabel::minimumSizeHint() const {
    return {0, heightForWidth(preferredWidth)};
}

void ElidedTextLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(m_colour);
    const int lineHeight = fontMetrics().lineSpacing();
    int y = 0;
    for (const QString& line : visibleLines(width())) {
        painter.drawText(QRect(0, y, width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += lineHeight;
    }
}

QStringList ElidedTextLabel::visibleLines(int width) const {
    QStringList lines;
    if (m_text.isEmpty() || width <= 0)
        return lines;
    // Line breaks in the text become spaces: the label is a preview, not a transcript.
    QString flat = m_text;
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QTextLayout layout(flat, font());
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (lines.size() + 1 == m_maximumLines) {
            lines << fontMetrics().elidedText(flat.mid(line.textStart()), Qt::ElideRight, width);
            break;
        }
        lines << flat.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

} // namespace quillnest

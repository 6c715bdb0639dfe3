#include "ui/view_style.h"

#include "ui/icon_catalog.h"
#include "ui/theme_color.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

namespace quillnest {
namespace {

QFont scaled(const QFont& base, qreal factor, bool bold) {
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * factor);
    font.setBold(bold);
    return font;
}

} // namespace

QFont captionFont(const QFont& base, bool bold) {
    return scaled(base, 0.85, bold);
}

QFont caption2Font(const QFont& base, bool bold) {
    return scaled(base, 0.8, bold);
}

QFont monospacedFont(const QFont& base) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(base.pointSizeF());
    font.setBold(base.bold());
    return font;
}

void setTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

QLabel* makeTextLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(parent);
    // Requests carry text of the agent and of the user's files: never interpret it as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    setTextColour(label, colour);
    return label;
}

QLabel* makeIconLabel(const QString& iconName, const QColor& colour, const QFont& font, QWidget* parent) {
    auto* label = new QLabel(parent);
    const int side = QFontMetrics(font).height();
    label->setPixmap(tintedPixmap(iconName, colour, QSize(side, side), label->devicePixelRatioF()));
    label->setFixedSize(side, side);
    label->setProperty("iconName", iconName);
    return label;
}

QLabel* makeCapsuleLabel(const QString& text, const QColor& colour, const QFont& font, QWidget* parent) {
    auto* label = makeTextLabel(text, font, Qt::white, parent);
    const int radius = QFontMetrics(font).height() / 2 + 1;
    label->setStyleSheet(QStringLiteral("QLabel { background-color: %1; color: white; border-radius: %2px;"
                                        " padding: 1px 7px; }")
                             .arg(colour.name())
                             .arg(radius));
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return label;
}

QFrame* makeDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::NoFrame);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, withOpacity(themeColor(ThemeColor::primary), 0.12));
    line->setPalette(palette);
    return line;
}

QPushButton* makeDecisionButton(const QString& text, const QString& objectName, bool prominent, const QColor& colour,
                                int horizontalPadding, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setAccessibleName(text);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(captionFont(button->font(), prominent));
    const QString hex = colour.name();
    const QString padding = QString::number(horizontalPadding);
    if (prominent)
        button->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: white; border: 1px solid %1;"
                                             " border-radius: 6px; padding: 3px %2px; }"
                                             " QPushButton:pressed { background-color: %3; }")
                                  .arg(hex, padding, colour.darker(120).name()));
    else
        button->setStyleSheet(QStringLiteral("QPushButton { background-color: transparent; color: %1;"
                                             " border: 1px solid %1; border-radius: 6px; padding: 3px %2px; }"
                                             " QPushButton:hover { background-color: %3; }")
                                  .arg(hex, padding, withOpacity(colour, 0.12).name(QColor::HexArgb)));
    return button;
}

void discardLater(QWidget* widget) {
    widget->hide();
    widget->deleteLater();
}

void clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            discardLater(widget);
        delete item;
    }
}

} // namespace quillnest

#pragma once

#include <QColor>
#include <QFont>
#include <QLayout>
#include <QList>
#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class QWidget;

namespace quillnest {

// The text sizes the views share, relative to the application font.
QFont captionFont(const QFont& base, bool bold = false);
QFont caption2Font(const QFont& base, bool bold = false);
// The system's fixed-pitch face at the size of `base`.
QFont monospacedFont(const QFont& base);

void setTextColour(QWidget* widget, const QColor& colour);

// A label that shows `text` literally (never as rich text), in `font` and `colour`.
QLabel* makeTextLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent = nullptr);
// An icon of the catalog as a square label as high as `font`'s lines.
QLabel* makeIconLabel(const QString& iconName, const QColor& colour, const QFont& font, QWidget* parent = nullptr);
// A count or short word in white on a capsule of `colour`.
QLabel* makeCapsuleLabel(const QString& text, const QColor& colour, const QFont& font, QWidget* parent = nullptr);
// A thin horizontal line.
QFrame* makeDivider(QWidget* parent = nullptr);

// A decision button in `colour`: filled when prominent, outlined otherwise;
// its accessible name is its text.
QPushButton* makeDecisionButton(const QString& text, const QString& objectName, bool prominent, const QColor& colour,
                                int horizontalPadding, QWidget* parent = nullptr);

// The widgets of type T that a layout holds directly, in its order.
template <typename T>
QList<T*> widgetsIn(const QLayout* layout) {
    QList<T*> widgets;
    for (int index = 0; index < layout->count(); ++index)
        if (auto* widget = qobject_cast<T*>(layout->itemAt(index)->widget()))
            widgets.append(widget);
    return widgets;
}

// Takes a widget off the screen at once and deletes it once the event being
// handled has ended, since that may be a click on one of its own buttons.
// The caller takes it out of its layout. It keeps its parent until then:
// taken from it, the widget would become a window of its own, announced to
// assistive tools as such while it is being destroyed.
void discardLater(QWidget* widget);
// Empties a layout, discarding its widgets as discardLater does.
void clearLayout(QLayout* layout);

} // namespace quillnest

#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;

namespace quillnest {

// A small capsule with an icon and bold caption text, drawn in one colour on
// the same colour at low opacity. With empty text it takes no space at all.
class BadgeLabel : public QWidget {
    Q_OBJECT
public:
    explicit BadgeLabel(QWidget* parent = nullptr);

    void setContent(const QString& iconName, const QString& text, const QColor& colour);
    QString iconName() const { return m_iconName; }
    QString text() const;
    QColor colour() const { return m_colour; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void renderIcon();
    void updateVisibility();

    QString m_iconName;
    QColor m_colour;
    QLabel* m_icon;
    QLabel* m_text;
};

} // namespace quillnest

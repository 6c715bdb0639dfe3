#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace quillnest {

// A small ring filled clockwise from the top to a percentage, with the
// number inside, a short label below and a pin mark for the pinned value.
class CircularGauge : public QWidget {
    Q_OBJECT
public:
    explicit CircularGauge(QWidget* parent = nullptr);

    qint64 percent() const { return m_percent; }
    // The ring shows 0…100; the number shows the value as given.
    void setPercent(qint64 percent);
    QColor tint() const { return m_tint; }
    void setTint(const QColor& tint);
    QString shortLabel() const { return m_shortLabel; }
    void setShortLabel(const QString& label);
    bool isPinned() const { return m_pinned; }
    void setPinned(bool pinned);

    QString centreText() const { return QString::number(m_percent); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;
    void updateAccessibleName();

    qint64 m_percent = 0;
    QColor m_tint;
    QString m_shortLabel;
    bool m_pinned = false;
};

} // namespace quillnest

#pragma once

#include <QString>
#include <QWidget>

namespace quillnest {

// Word-wrapped text cut to at most a number of lines; the last shown line ends
// in an ellipsis when text is left over.
class ElidedTextLabel : public QWidget {
    Q_OBJECT
public:
    explicit ElidedTextLabel(QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    int maximumLines() const { return m_maximumLines; }
    void setMaximumLines(int lines);
    QColor textColour() const { return m_colour; }
    void setTextColour(const QColor& colour);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList visibleLines(int width) const;

    QString m_text;
    int m_maximumLines = 2;
    QColor m_colour;
};

} // namespace quillnest

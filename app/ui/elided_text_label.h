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

    QString text() const { return text_; }
    void setText(const QString& text);
    int maximumLines() const { return maximumLines_; }
    void setMaximumLines(int lines);
    QColor textColour() const { return colour_; }
    void setTextColour(const QColor& colour);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList visibleLines(int width) const;

    QString text_;
    int maximumLines_ = 2;
    QColor colour_;
};

} // namespace quillnest

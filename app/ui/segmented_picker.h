#pragma once

#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QAbstractButton;

namespace quillnest {

// A row of joined buttons of which one is chosen. Each button shows a label
// and stands for a value; `chosen` is emitted only when the user picks one.
class SegmentedPicker : public QWidget {
    Q_OBJECT
public:
    struct Choice {
        QString label;
        QString value;
    };

    SegmentedPicker(const QString& accessibleName, QList<Choice> choices, QWidget* parent = nullptr);

    // Chooses the button of value; a value without a button leaves none chosen.
    void setValue(const QString& value);
    QString value() const;
    QAbstractButton* button(const QString& value) const;

signals:
    void chosen(const QString& value);

private:
    QList<Choice> m_choices;
    QButtonGroup* m_group;
};

} // namespace quillnest

#pragma once

#include <QColor>
#include <QWidget>
#include <string>
#include <vector>

class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace quillnest {

// One command pattern list: a coloured caption, one row per entry with a
// remove button, and an input row whose add button is enabled while the
// field holds text. Entries are shown exactly as stored, spaces included.
class PatternListEditor : public QWidget {
    Q_OBJECT
public:
    PatternListEditor(const QString& caption, const QColor& colour, const QString& placeholder,
                      QWidget* parent = nullptr);

    void setPatterns(const std::vector<std::string>& patterns);
    QLineEdit* input() const { return m_input; }
    QToolButton* addButton() const { return m_add; }
    // The remove buttons in entry order.
    QList<QToolButton*> removeButtons() const;

signals:
    void addRequested(const QString& pattern);
    void removeRequested(const QString& pattern);

private:
    void add();
    QWidget* entryRow(const QString& pattern);

    QString m_caption;
    QVBoxLayout* m_entries;
    QLineEdit* m_input;
    QToolButton* m_add;
};

} // namespace quillnest

#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace quillnest {

// Asks for the one line that goes back to the agent with a denial: why, and
// what to do instead. The deny button stays off while the line is blank.
class DenyReasonPrompt : public QDialog {
    Q_OBJECT
public:
    static constexpr int maximumLength = 1000;

    explicit DenyReasonPrompt(QWidget* parent = nullptr);

    QLineEdit* reasonField() const { return m_reason; }
    QPushButton* denyButton() const { return m_deny; }

signals:
    // The trimmed line, when the user denies with it.
    void reasonGiven(const QString& reason);

private:
    QLineEdit* m_reason;
    QPushButton* m_deny;
};

} // namespace quillnest

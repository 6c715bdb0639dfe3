#pragma once

#include "platform/password_prompt.h"

#include <QDialog>
#include <QPointer>
#include <functional>

class QLineEdit;

namespace quillnest {

// Asks for the account password to confirm a risky approval, showing why.
class PasswordDialog : public QDialog {
    Q_OBJECT

public:
    // message is the authentication module's question, shown beside the field.
    PasswordDialog(const QString& reason, const QString& message, QWidget* parent = nullptr);

    QLineEdit* passwordField() const { return m_password; }
    // The typed password; the field is emptied.
    QString takePassword();

private:
    QLineEdit* m_password;
};

// Answers each question with a PasswordDialog of its own, opened window-modal
// without a nested event loop. Closing the dialog any way but "Bestätigen"
// cancels.
class DialogPasswordPrompt final : public PasswordPrompt {
public:
    // afterClosing runs once a dialog is answered, for example to bring back
    // the panel that the dialog took the focus from.
    explicit DialogPasswordPrompt(QWidget* parent = nullptr, std::function<void()> afterClosing = {});

    void askPassword(const QString& reason, const QString& message, Answer answer) override;

private:
    QPointer<QWidget> m_parent;
    std::function<void()> m_afterClosing;
};

} // namespace quillnest

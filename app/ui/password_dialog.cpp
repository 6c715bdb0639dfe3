#include "ui/password_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillnest {
namespace {

// The reason names a command or a path of the agent's: shown as plain text,
// and read out as it is shown.
QLabel* wrappedLabel(const QString& text, const QString& objectName, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    label->setAccessibleName(text);
    return label;
}

QDialogButtonBox* buttons(QDialog* dialog) {
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    auto* confirm = box->button(QDialogButtonBox::Ok);
    confirm->setText(QStringLiteral("Bestätigen"));
    confirm->setAccessibleName(QStringLiteral("Bestätigen"));
    auto* cancel = box->button(QDialogButtonBox::Cancel);
    cancel->setText(QStringLiteral("Abbrechen"));
    cancel->setAccessibleName(QStringLiteral("Abbrechen"));
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return box;
}

} // namespace

PasswordDialog::PasswordDialog(const QString& reason, const QString& message, QWidget* parent)
    : QDialog(parent)
    , m_password(new QLineEdit(this)) {
    setWindowTitle(QStringLiteral("Authentifizierung erforderlich"));
    setAccessibleName(QStringLiteral("Authentifizierung erforderlich"));
    // Wide enough for a command on one or two lines.
    setMinimumWidth(420);

    m_password->setEchoMode(QLineEdit::Password);
    m_password->setAccessibleName(QStringLiteral("Passwort"));

    auto* field = new QFormLayout;
    field->addRow(wrappedLabel(message.trimmed(), QStringLiteral("passwordPrompt"), this), m_password);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(wrappedLabel(reason, QStringLiteral("authenticationReason"), this));
    layout->addLayout(field);
    layout->addWidget(buttons(this));
    m_password->setFocus();
}

QString PasswordDialog::takePassword() {
    QString password = m_password->text();
    m_password->clear();
    return password;
}

DialogPasswordPrompt::DialogPasswordPrompt(QWidget* parent, std::function<void()> afterClosing)
    : m_parent(parent)
    , m_afterClosing(std::move(afterClosing)) {}

void DialogPasswordPrompt::askPassword(const QString& reason, const QString& message, Answer answer) {
    auto* dialog = new PasswordDialog(reason, message, m_parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [dialog, answer = std::move(answer), afterClosing = m_afterClosing](int result) {
                         if (result == QDialog::Accepted)
                             answer(dialog->takePassword());
                         else
                             answer(std::nullopt);
                         if (afterClosing)
                             afterClosing();
                     });
    dialog->open();
}

} // namespace quillnest

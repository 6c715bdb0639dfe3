#include "ui/deny_reason_prompt.h"

#include "ui/theme_color.h"
#include "ui/view_style.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillnest {

DenyReasonPrompt::DenyReasonPrompt(QWidget* parent)
    : QDialog(parent)
    , m_reason(new QLineEdit(this)) {
    setObjectName(QStringLiteral("denyReasonPrompt"));
    setWindowTitle(QStringLiteral("Ablehnen mit Begründung"));
    setAccessibleName(windowTitle());
    setWindowModality(Qt::WindowModal);

    auto* explanation = makeTextLabel(
        QStringLiteral("Claude erhält die Begründung mit der Ablehnung: warum, und was stattdessen zu tun ist."),
        font(), themeColor(ThemeColor::secondary), this);
    explanation->setWordWrap(true);
    m_reason->setObjectName(QStringLiteral("denyReason"));
    m_reason->setPlaceholderText(QStringLiteral("Begründung"));
    m_reason->setAccessibleName(QStringLiteral("Begründung"));
    m_reason->setMaxLength(maximumLength);
    m_reason->setMinimumWidth(360);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole)
        ->setAccessibleName(QStringLiteral("Abbrechen"));
    m_deny = buttons->addButton(QStringLiteral("Ablehnen"), QDialogButtonBox::AcceptRole);
    m_deny->setObjectName(QStringLiteral("denyWithReasonButton"));
    m_deny->setAccessibleName(QStringLiteral("Ablehnen"));
    m_deny->setDefault(true);
    m_deny->setEnabled(false);
    connect(m_reason, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_deny->setEnabled(!text.trimmed().isEmpty()); });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (m_reason->text().trimmed().isEmpty())
            return;
        accept();
        emit reasonGiven(m_reason->text().trimmed());
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* column = new QVBoxLayout(this);
    column->addWidget(explanation);
    column->addWidget(m_reason);
    column->addWidget(buttons);
}

} // namespace quillnest

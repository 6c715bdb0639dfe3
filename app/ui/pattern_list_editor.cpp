#include "ui/pattern_list_editor.h"

#include "ui/icon_catalog.h"
#include "ui/theme_color.h"
#include "ui/view_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace quillnest {

PatternListEditor::PatternListEditor(const QString& caption, const QColor& colour, const QString& placeholder,
                                     QWidget* parent)
    : QWidget(parent)
    , m_caption(caption)
    , m_entries(new QVBoxLayout)
    , m_input(new QLineEdit(this))
    , m_add(new QToolButton(this)) {
    setAccessibleName(caption);
    m_entries->setSpacing(2);

    m_input->setPlaceholderText(placeholder);
    m_input->setAccessibleName(caption + QStringLiteral(": neues Muster"));
    m_input->setStyleSheet(QStringLiteral("QLineEdit { border-radius: 6px; padding: 3px 6px; }"));
    m_add->setIcon(tintedIcon(QStringLiteral("plus.circle.fill"), colour));
    m_add->setAutoRaise(true);
    m_add->setAccessibleName(caption + QStringLiteral(": hinzufügen"));
    m_add->setToolTip(m_add->accessibleName());
    m_add->setEnabled(false);
    connect(m_input, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_add->setEnabled(!text.isEmpty()); });
    connect(m_input, &QLineEdit::returnPressed, this, &PatternListEditor::add);
    connect(m_add, &QToolButton::clicked, this, &PatternListEditor::add);

    auto* inputRow = new QHBoxLayout;
    inputRow->addWidget(m_input, 1);
    inputRow->addWidget(m_add);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(makeTextLabel(caption, captionFont(font(), true), colour, this));
    layout->addLayout(m_entries);
    layout->addLayout(inputRow);
}

void PatternListEditor::setPatterns(const std::vector<std::string>& patterns) {
    while (auto* item = m_entries->takeAt(0)) {
        discardLater(item->widget());
        delete item;
    }
    for (const auto& pattern : patterns) {
        auto* row = entryRow(QString::fromStdString(pattern));
        m_entries->addWidget(row);
        // A row added while the editor is on screen stays hidden unless shown.
        row->show();
    }
}

QList<QToolButton*> PatternListEditor::removeButtons() const {
    QList<QToolButton*> buttons;
    for (int index = 0; index < m_entries->count(); ++index)
        buttons << m_entries->itemAt(index)->widget()->findChild<QToolButton*>();
    return buttons;
}

void PatternListEditor::add() {
    const QString pattern = m_input->text();
    if (pattern.isEmpty())
        return;
    m_input->clear();
    emit addRequested(pattern);
}

QWidget* PatternListEditor::entryRow(const QString& pattern) {
    auto* row = new QWidget(this);
    // Patterns may begin or end with spaces that matter; a monospaced face shows them.
    auto* text = makeTextLabel(pattern, monospacedFont(font()), themeColor(ThemeColor::primary), row);
    text->setAccessibleName(pattern);
    auto* remove = new QToolButton(row);
    remove->setIcon(tintedIcon(QStringLiteral("xmark.circle.fill"), themeColor(ThemeColor::secondary)));
    remove->setAutoRaise(true);
    remove->setAccessibleName(QStringLiteral("„%1“ entfernen").arg(pattern));
    connect(remove, &QToolButton::clicked, this, [this, pattern] { emit removeRequested(pattern); });
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(text, 1);
    layout->addWidget(remove);
    return row;
}

} // namespace quillnest

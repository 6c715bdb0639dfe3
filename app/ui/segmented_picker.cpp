#include "ui/segmented_picker.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>

namespace quillnest {

SegmentedPicker::SegmentedPicker(const QString& accessibleName, QList<Choice> choices, QWidget* parent)
    : QWidget(parent)
    , m_choices(std::move(choices))
    , m_group(new QButtonGroup(this)) {
    setAccessibleName(accessibleName);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int index = 0; index < m_choices.size(); ++index) {
        auto* button = new QPushButton(m_choices[index].label, this);
        button->setCheckable(true);
        button->setAccessibleName(accessibleName + QStringLiteral(": ") + m_choices[index].label);
        m_group->addButton(button, index);
        layout->addWidget(button);
    }
    connect(m_group, &QButtonGroup::idClicked, this, [this](int index) { emit chosen(m_choices[index].value); });
}

void SegmentedPicker::setValue(const QString& value) {
    m_group->setExclusive(false);
    for (int index = 0; index < m_choices.size(); ++index)
        m_group->button(index)->setChecked(m_choices[index].value == value);
    m_group->setExclusive(true);
}

QString SegmentedPicker::value() const {
    const int index = m_group->checkedId();
    return index < 0 ? QString() : m_choices[index].value;
}

QAbstractButton* SegmentedPicker::button(const QString& value) const {
    for (int index = 0; index < m_choices.size(); ++index)
        if (m_choices[index].value == value)
            return m_group->button(index);
    return nullptr;
}

} // namespace quillnest

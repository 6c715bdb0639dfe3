#include "ui/expandable_glass_card.h"

#include "ui/icon_catalog.h"
#include "ui/theme_color.h"
#include "ui/view_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QToolButton>
#include <QTransform>
#include <QVBoxLayout>

namespace quillnest {

ExpandableGlassCard::ExpandableGlassCard(const QString& title, const QString& iconName, QWidget* content,
                                         bool defaultExpanded, QWidget* parent)
    : QFrame(parent)
    , m_header(new QToolButton(this))
    , m_chevron(new QLabel(this))
    , m_content(content)
    , m_expanded(defaultExpanded) {
    setObjectName(QStringLiteral("expandableGlassCard"));
    setAccessibleName(title);
    setAutoFillBackground(true);
    QPalette tinted = palette();
    tinted.setColor(QPalette::Window, withOpacity(themeColor(ThemeColor::blue), 0.07));
    setPalette(tinted);
    setFrameShape(QFrame::StyledPanel);

    m_header->setObjectName(QStringLiteral("cardHeader"));
    m_header->setText(title);
    m_header->setAccessibleName(title);
    m_header->setIcon(tintedIcon(iconName, themeColor(ThemeColor::primary)));
    m_header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_header->setAutoRaise(true);
    m_header->setProperty("iconName", iconName);
    QFont bold = m_header->font();
    bold.setBold(true);
    m_header->setFont(bold);
    connect(m_header, &QToolButton::clicked, this, [this] { setExpanded(!m_expanded); });

    auto* headerRow = new QHBoxLayout;
    headerRow->addWidget(m_header);
    headerRow->addStretch();
    headerRow->addWidget(m_chevron);

    content->setParent(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 12);
    layout->setSpacing(8);
    layout->addLayout(headerRow);
    layout->addWidget(content);
    setExpanded(defaultExpanded);
}

void ExpandableGlassCard::setTitle(const QString& title) {
    m_header->setText(title);
    m_header->setAccessibleName(title);
    setAccessibleName(title);
}

void ExpandableGlassCard::setExpanded(bool expanded) {
    m_expanded = expanded;
    m_header->setAccessibleDescription(expanded ? QStringLiteral("aufgeklappt") : QStringLiteral("zugeklappt"));
    m_content->setVisible(expanded);
    updateChevron();
}

// "chevron.right", turned to point down while the content shows.
void ExpandableGlassCard::updateChevron() {
    const int side = QFontMetrics(font()).height();
    QPixmap chevron = tintedPixmap(QStringLiteral("chevron.right"), themeColor(ThemeColor::secondary),
                                   QSize(side, side), devicePixelRatioF());
    if (m_expanded)
        chevron = chevron.transformed(QTransform().rotate(90));
    m_chevron->setPixmap(chevron);
}

} // namespace quillnest

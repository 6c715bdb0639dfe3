#include "ui/section_title.h"

#include "ui/dashboard_palette.h"
#include "ui/theme_color.h"
#include "ui/view_style.h"

#include <QHBoxLayout>
#include <QLabel>

namespace quillnest {

SectionTitle::SectionTitle(const QString& title, const QString& systemImage, QWidget* parent)
    : QWidget(parent)
    , m_title(title) {
    setAccessibleName(title);
    QFont titleFont = font();
    titleFont.setBold(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(makeIconLabel(systemImage, dashboardText(0.62), titleFont, this));
    layout->addWidget(makeTextLabel(title, titleFont, dashboardText(), this));
    m_badge = makeCapsuleLabel(QString(), themeColor(ThemeColor::orange), captionFont(font(), true), this);
    m_badge->setObjectName(QStringLiteral("sectionBadge"));
    m_badge->hide();
    layout->addWidget(m_badge);
}

void SectionTitle::setBadge(std::optional<qint64> badge) {
    m_badge->setText(badge ? QString::number(*badge) : QString());
    m_badge->setVisible(badge.has_value());
    setAccessibleName(badge ? QStringLiteral("%1 (%2)").arg(m_title).arg(*badge) : m_title);
}

QString SectionTitle::badgeText() const {
    return m_badge->isVisibleTo(this) ? m_badge->text() : QString();
}

} // namespace quillnest

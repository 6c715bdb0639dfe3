#include "ui/status_row.h"

#include "ui/icon_catalog.h"
#include "ui/theme_color.h"
#include "ui/view_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quillnest {

StatusRow::StatusRow(const QString& title, Icons icons, QWidget* parent)
    : QWidget(parent)
    , m_title(title)
    , m_icons(std::move(icons))
    , m_icon(new QLabel(this))
    , m_detail(makeTextLabel({}, captionFont(font()), themeColor(ThemeColor::secondary), this)) {
    auto* text = new QVBoxLayout;
    text->setSpacing(0);
    text->addWidget(makeTextLabel(title, font(), themeColor(ThemeColor::primary), this));
    text->addWidget(m_detail);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    row->addLayout(text, 1);
    setStatus(false);
}

void StatusRow::setStatus(bool fine, const QString& detail) {
    m_fine = fine;
    const auto& iconName = fine ? m_icons.fine : m_icons.notFine;
    const int side = QFontMetrics(font()).height();
    m_icon->setPixmap(tintedPixmap(iconName, themeColor(fine ? ThemeColor::green : ThemeColor::orange),
                                   QSize(side, side), devicePixelRatioF()));
    m_icon->setProperty("iconName", iconName);
    m_detail->setText(detail);
    m_detail->setVisible(!detail.isEmpty());
    const QString state = fine ? QStringLiteral("in Ordnung") : QStringLiteral("nicht in Ordnung");
    setAccessibleName(m_title + QStringLiteral(": ") + state +
                      (detail.isEmpty() ? QString() : QStringLiteral(", ") + detail));
}

QString StatusRow::detail() const {
    return m_detail->text();
}

} // namespace quillnest

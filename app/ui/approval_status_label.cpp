#include "ui/approval_status_label.h"

#include "ui/icon_catalog.h"

#include <QHBoxLayout>
#include <QLabel>

namespace quillnest {
namespace {

void setTextColour(QLabel* label, const QColor& colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

QFont caption(const QFont& base) {
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * 0.85);
    return font;
}

} // namespace

ApprovalStatusLabel::ApprovalStatusLabel(const QString& status, const std::optional<QString>& respondedBy,
                                         QWidget* parent)
    : QWidget(parent)
    , m_icon(new QLabel(this))
    , m_text(new QLabel(this))
    , m_responder(new QLabel(this)) {
    setObjectName(QStringLiteral("approvalStatusLabel"));
    m_icon->setObjectName(QStringLiteral("statusIcon"));
    m_text->setObjectName(QStringLiteral("statusText"));
    m_responder->setObjectName(QStringLiteral("statusResponder"));
    // The status is the stored raw text and the responder another device's
    // name: shown as they are, never as markup.
    m_text->setTextFormat(Qt::PlainText);
    m_responder->setTextFormat(Qt::PlainText);
    m_text->setFont(caption(font()));
    m_responder->setFont(caption(font()));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_icon);
    layout->addWidget(m_text);
    layout->addWidget(m_responder);
    layout->addStretch();
    setStatus(status, respondedBy);
}

void ApprovalStatusLabel::setStatus(const QString& status, const std::optional<QString>& respondedBy) {
    m_status = status;
    const Presentation shown = presentation(status);
    const QColor colour = themeColor(shown.colour);
    const int side = m_text->fontMetrics().height();
    m_icon->setPixmap(tintedPixmap(shown.iconName, colour, QSize(side, side), devicePixelRatioF()));
    m_text->setText(shown.text);
    setTextColour(m_text, colour);
    // An empty responder name would only add a dangling "·".
    const bool namesResponder = shown.isKnownStatus && respondedBy && !respondedBy->isEmpty();
    m_respondedBy = namesResponder ? respondedBy : std::nullopt;
    m_responder->setText(namesResponder ? QStringLiteral("· ") + *respondedBy : QString());
    setTextColour(m_responder, themeColor(ThemeColor::secondary));
    m_responder->setVisible(namesResponder);
    setAccessibleName(displayText());
}

QString ApprovalStatusLabel::displayText() const {
    return m_respondedBy ? m_text->text() + QLatin1Char(' ') + m_responder->text() : m_text->text();
}

ApprovalStatusLabel::Presentation ApprovalStatusLabel::presentation(const QString& status) {
    if (status == QLatin1String("approved"))
        return {QStringLiteral("checkmark.circle.fill"), QStringLiteral("Genehmigt"), ThemeColor::green, true};
    if (status == QLatin1String("denied"))
        return {QStringLiteral("xmark.circle.fill"), QStringLiteral("Abgelehnt"), ThemeColor::red, true};
    if (status == QLatin1String("expired"))
        return {QStringLiteral("clock.badge.xmark"), QStringLiteral("Abgelaufen"), ThemeColor::orange, true};
    return {QStringLiteral("questionmark.circle"), status, ThemeColor::secondary, false};
}

} // namespace quillnest

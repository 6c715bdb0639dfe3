#include "approval_status_label.h"

#include "icon_catalog.h"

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
    , icon_(new QLabel(this))
    , text_(new QLabel(this))
    , responder_(new QLabel(this)) {
    setObjectName(QStringLiteral("approvalStatusLabel"));
    icon_->setObjectName(QStringLiteral("statusIcon"));
    text_->setObjectName(QStringLiteral("statusText"));
    responder_->setObjectName(QStringLiteral("statusResponder"));
    text_->setFont(caption(font()));
    responder_->setFont(caption(font()));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(icon_);
    layout->addWidget(text_);
    layout->addWidget(responder_);
    layout->addStretch();
    setStatus(status, respondedBy);
}

void ApprovalStatusLabel::setStatus(const QString& status, const std::optional<QString>& respondedBy) {
    status_ = status;
    const Presentation shown = presentation(status);
    const QColor colour = themeColor(shown.colour);
    const int side = text_->fontMetrics().height();
    icon_->setPixmap(tintedPixmap(shown.iconName, colour, QSize(side, side), devicePixelRatioF()));
    text_->setText(shown.text);
    setTextColour(text_, colour);
    // An empty responder name would only add a dangling "·".
    const bool namesResponder = shown.isKnownStatus && respondedBy && !respondedBy->isEmpty();
    respondedBy_ = namesResponder ? respondedBy : std::nullopt;
    responder_->setText(namesResponder ? QStringLiteral("· ") + *respondedBy : QString());
    setTextColour(responder_, themeColor(ThemeColor::secondary));
    responder_->setVisible(namesResponder);
    setAccessibleName(displayText());
}

QString ApprovalStatusLabel::displayText() const {
    return respondedBy_ ? text_->text() + QLatin1Char(' ') + responder_->text() : text_->text();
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

#include "usage_limit_row.h"

#include "icon_catalog.h"
#include "theme_color.h"
#include "usage_source.h"
#include "view_style.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

namespace quillnest {
namespace {

constexpr int pinSide = 8;
constexpr qint64 resetShownFrom = 75;

// A thin rounded bar filled to a percentage.
class UsageBar : public QWidget {
public:
    UsageBar(qint64 percent, const QColor& tint, QWidget* parent)
        : QWidget(parent)
        , percent_(std::clamp<qint64>(percent, 0, 100))
        , tint_(tint) {
        setObjectName(QStringLiteral("usageBar"));
        setFixedHeight(6);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QColor tint() const { return tint_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const qreal radius = height() / 2.0;
        painter.setBrush(withOpacity(themeColor(ThemeColor::primary), 0.1));
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
        if (percent_ == 0)
            return;
        QRectF filled(rect());
        filled.setWidth(std::max<qreal>(height(), width() * static_cast<qreal>(percent_) / 100.0));
        painter.setBrush(tint_);
        painter.drawRoundedRect(filled, radius, radius);
    }

private:
    qint64 percent_;
    QColor tint_;
};

QString resetDateText(const QDateTime& resetsAt) {
    const QLocale locale;
    const QDateTime local = resetsAt.toLocalTime();
    return locale.toString(local.date(), QLocale::ShortFormat) + QStringLiteral(", ") +
           locale.toString(local.time(), QLocale::ShortFormat);
}

} // namespace

QString usagePercentText(qint64 percent) {
    return QString::number(percent) + QStringLiteral(" %");
}

QString usageHelpText(const UsageLimit& limit, bool pinned) {
    QString text = limit.longLabel() + QStringLiteral(": ") + usagePercentText(limit.percent);
    if (limit.resetsAt)
        text += QStringLiteral(" — Reset ") + resetDateText(*limit.resetsAt);
    text += pinned ? QStringLiteral("\nKlicken: Menüleiste zeigt wieder automatisch den höchsten Wert")
                   : QStringLiteral("\nKlicken: diesen Wert in der Menüleiste anzeigen");
    return text;
}

UsageLimitRow::UsageLimitRow(UsageSource& usage, const UsageLimit& limit, QWidget* parent)
    : QWidget(parent)
    , usage_(usage)
    , limit_(limit)
    , pinned_(usage.preferredMenuBarKind() == limit.kind) {
    setObjectName(QStringLiteral("usageLimitRow"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setToolTip(usageHelpText(limit, pinned_));
    setAccessibleName(limit.longLabel() + QStringLiteral(": ") + usagePercentText(limit.percent));
    setAccessibleDescription(toolTip());

    const QString severity = severityRawValue(limit.severity);
    const QFont caption = captionFont(font());
    auto* firstLine = new QHBoxLayout;
    firstLine->setSpacing(4);
    if (pinned_) {
        auto* pin = new QLabel(this);
        pin->setObjectName(QStringLiteral("pinIcon"));
        pin->setPixmap(tintedPixmap(QStringLiteral("pin.fill"), themeColor(ThemeColor::secondary),
                                    QSize(pinSide, pinSide), devicePixelRatioF()));
        firstLine->addWidget(pin);
    }
    auto* label = makeTextLabel(limit.longLabel(), caption, themeColor(ThemeColor::primary), this);
    label->setObjectName(QStringLiteral("usageLabel"));
    firstLine->addWidget(label);
    if (limit.percent >= resetShownFrom && limit.resetsAt) {
        reset_ = new RelativeTimeText(*limit.resetsAt, QStringLiteral("Reset "), this);
        reset_->setObjectName(QStringLiteral("resetText"));
        reset_->setFont(caption);
        setTextColour(reset_, themeColor(ThemeColor::secondary));
        firstLine->addWidget(reset_);
    }
    firstLine->addStretch();
    percent_ = makeTextLabel(usagePercentText(limit.percent), monospacedFont(captionFont(font(), true)),
                             themeColor(usagePercentTextColor(severity, limit.percent)), this);
    percent_->setObjectName(QStringLiteral("percentText"));
    firstLine->addWidget(percent_);

    bar_ = new UsageBar(limit.percent, themeColor(usageColor(severity, limit.percent)), this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 2, 0, 2);
    column->setSpacing(3);
    column->addLayout(firstLine);
    column->addWidget(bar_);
}

QString UsageLimitRow::resetText() const {
    return reset_ ? reset_->text() : QString();
}

QString UsageLimitRow::percentText() const {
    return percent_->text();
}

QColor UsageLimitRow::percentColour() const {
    return percent_->palette().color(QPalette::WindowText);
}

QColor UsageLimitRow::barColour() const {
    return static_cast<UsageBar*>(bar_)->tint();
}

void UsageLimitRow::setClock(RelativeTimeText::Clock clock) {
    if (reset_)
        reset_->setClock(std::move(clock));
}

void UsageLimitRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        usage_.togglePreferredMenuBarKind(limit_.kind);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void UsageLimitRow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) {
        usage_.togglePreferredMenuBarKind(limit_.kind);
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace quillnest

#include "ui/usage_limit_row.h"

#include "ui/icon_catalog.h"
#include "ui/theme_color.h"
#include "ui/usage_source.h"
#include "ui/view_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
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
        , m_percent(std::clamp<qint64>(percent, 0, 100))
        , m_tint(tint) {
        setObjectName(QStringLiteral("usageBar"));
        setFixedHeight(6);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QColor tint() const { return m_tint; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const qreal radius = height() / 2.0;
        painter.setBrush(withOpacity(themeColor(ThemeColor::primary), 0.1));
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
        if (m_percent == 0)
            return;
        QRectF filled(rect());
        filled.setWidth(std::max<qreal>(height(), width() * static_cast<qreal>(m_percent) / 100.0));
        painter.setBrush(m_tint);
        painter.drawRoundedRect(filled, radius, radius);
    }

private:
    qint64 m_percent;
    QColor m_tint;
};

// Abbreviated German date and short time, "31. Jan. 2025, 13:00", whatever
// the system's locale: the text around it is German too.
QString resetDateText(const QDateTime& resetsAt) {
    return QLocale(QLocale::German, QLocale::Germany)
        .toString(resetsAt.toLocalTime(), QStringLiteral("d. MMM yyyy, HH:mm"));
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
    : PinnableLimitView(usage, limit, parent)
    , m_pinned(usage.preferredMenuBarKind() == limit.kind) {
    setObjectName(QStringLiteral("usageLimitRow"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setToolTip(usageHelpText(limit, m_pinned));
    setAccessibleName(limit.longLabel() + QStringLiteral(": ") + usagePercentText(limit.percent));
    setAccessibleDescription(toolTip());

    const QString severity = severityRawValue(limit.severity);
    const QFont caption = captionFont(font());
    auto* firstLine = new QHBoxLayout;
    firstLine->setSpacing(4);
    if (m_pinned) {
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
        m_reset = new RelativeTimeText(*limit.resetsAt, QStringLiteral("Reset "), this);
        m_reset->setObjectName(QStringLiteral("resetText"));
        m_reset->setFont(caption);
        setTextColour(m_reset, themeColor(ThemeColor::secondary));
        firstLine->addWidget(m_reset);
    }
    firstLine->addStretch();
    m_percent = makeTextLabel(usagePercentText(limit.percent), monospacedFont(captionFont(font(), true)),
                              themeColor(usagePercentTextColor(severity, limit.percent)), this);
    m_percent->setObjectName(QStringLiteral("percentText"));
    firstLine->addWidget(m_percent);

    m_bar = new UsageBar(limit.percent, themeColor(usageColor(severity, limit.percent)), this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 2, 0, 2);
    column->setSpacing(3);
    column->addLayout(firstLine);
    column->addWidget(m_bar);
}

QString UsageLimitRow::resetText() const {
    return m_reset ? m_reset->text() : QString();
}

QString UsageLimitRow::percentText() const {
    return m_percent->text();
}

QColor UsageLimitRow::percentColour() const {
    return m_percent->palette().color(QPalette::WindowText);
}

QColor UsageLimitRow::barColour() const {
    return static_cast<UsageBar*>(m_bar)->tint();
}

void UsageLimitRow::setClock(RelativeTimeText::Clock clock) {
    if (m_reset)
        m_reset->setClock(std::move(clock));
}

} // namespace quillnest

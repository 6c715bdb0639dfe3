#include "ui/usage_section_view.h"

#include "ui/icon_catalog.h"
#include "ui/theme_color.h"
#include "ui/usage_limit_row.h"
#include "ui/usage_source.h"
#include "ui/view_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace quillnest {
namespace {

// A small spinning arc, turning only while it is visible.
class ActivityIndicator : public QWidget {
public:
    explicit ActivityIndicator(int side, QWidget* parent)
        : QWidget(parent)
        , m_timer(new QTimer(this)) {
        setObjectName(QStringLiteral("activityIndicator"));
        setAccessibleName(QStringLiteral("Lädt"));
        setFixedSize(side, side);
        m_timer->setInterval(80);
        connect(m_timer, &QTimer::timeout, this, [this] {
            m_angle = (m_angle + 30) % 360;
            update();
        });
    }

protected:
    void showEvent(QShowEvent*) override { m_timer->start(); }
    void hideEvent(QHideEvent*) override { m_timer->stop(); }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF ring = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        painter.setPen(QPen(withOpacity(themeColor(ThemeColor::secondary), 0.25), 2));
        painter.drawEllipse(ring);
        painter.setPen(QPen(themeColor(ThemeColor::secondary), 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawArc(ring, -m_angle * 16, 100 * 16);
    }

private:
    QTimer* m_timer;
    int m_angle = 0;
};

UsageSectionView::StatusLine staleNote(const UsageStatus& status) {
    switch (status.kind) {
    case UsageStatus::Kind::loading:
    case UsageStatus::Kind::ok:
        return {};
    case UsageStatus::Kind::noCredentials:
        return {QStringLiteral("key.slash"), QStringLiteral("Werte evtl. veraltet — keine Claude-Code-Anmeldung")};
    case UsageStatus::Kind::accessDenied:
        return {QStringLiteral("lock.slash"),
                QStringLiteral("Werte veraltet — ⟳ drücken und „Immer erlauben\" wählen")};
    case UsageStatus::Kind::tokenExpired:
        return {QStringLiteral("key.slash"), QStringLiteral("Werte veraltet — ⟳ drücken für Keychain-Zugriff")};
    case UsageStatus::Kind::error:
        return {QStringLiteral("wifi.exclamationmark"),
                QStringLiteral("Werte evtl. veraltet — Endpoint nicht erreichbar")};
    }
    return {};
}

UsageSectionView::StatusLine emptyLine(const UsageStatus& status) {
    switch (status.kind) {
    case UsageStatus::Kind::loading:
    case UsageStatus::Kind::ok:
        return {{}, QStringLiteral("Lade Nutzung …"), true};
    case UsageStatus::Kind::noCredentials:
        return {QStringLiteral("key.slash"), QStringLiteral("Keine Claude-Code-Anmeldung gefunden")};
    case UsageStatus::Kind::accessDenied:
        return {QStringLiteral("lock.slash"),
                QStringLiteral("Keychain-Zugriff verweigert — ⟳ drücken und „Immer erlauben\" wählen")};
    case UsageStatus::Kind::tokenExpired:
        return {QStringLiteral("key.slash"), QStringLiteral("Token abgelaufen — Claude Code einmal starten, dann ⟳")};
    case UsageStatus::Kind::error:
        return {QStringLiteral("wifi.exclamationmark"),
                QStringLiteral("Nutzung nicht abrufbar (") + status.message + QStringLiteral(")")};
    }
    return {};
}

} // namespace

UsageSectionView::StatusLine UsageSectionView::statusLine(const UsageStatus& status, bool hasLimits) {
    return hasLimits ? staleNote(status) : emptyLine(status);
}

UsageSectionView::UsageSectionView(UsageSource& usage, QWidget* parent)
    : QWidget(parent)
    , m_usage(usage)
    , m_lastUpdated(new RelativeTimeText(QDateTime(), QString(), this))
    , m_refresh(new QToolButton(this))
    , m_column(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("usageSectionView"));
    setAccessibleName(QStringLiteral("Claude-Nutzung"));

    const QFont caption = captionFont(font(), true);
    auto* header = new QHBoxLayout;
    header->setSpacing(5);
    header->addWidget(
        makeIconLabel(QStringLiteral("gauge.with.needle"), themeColor(ThemeColor::primary), caption, this));
    header->addWidget(makeTextLabel(QStringLiteral("Claude-Nutzung"), caption, themeColor(ThemeColor::primary), this));
    header->addStretch();
    m_lastUpdated->setObjectName(QStringLiteral("lastUpdatedText"));
    m_lastUpdated->setFont(caption2Font(font()));
    setTextColour(m_lastUpdated, themeColor(ThemeColor::secondary));
    header->addWidget(m_lastUpdated);
    m_refresh->setObjectName(QStringLiteral("refreshButton"));
    m_refresh->setAutoRaise(true);
    m_refresh->setIcon(tintedIcon(QStringLiteral("arrow.clockwise"), themeColor(ThemeColor::secondary)));
    m_refresh->setIconSize(QSize(14, 14));
    m_refresh->setToolTip(QStringLiteral("Jetzt aktualisieren"));
    m_refresh->setAccessibleName(QStringLiteral("Jetzt aktualisieren"));
    m_refresh->setCursor(Qt::PointingHandCursor);
    connect(m_refresh, &QToolButton::clicked, this, [this] { m_usage.refreshNow(); });
    header->addWidget(m_refresh);

    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(6);
    m_column->addLayout(header);
    connect(&usage, &UsageSource::changed, this, &UsageSectionView::rebuild);
    rebuild();
}

void UsageSectionView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_usage.refreshIfStale();
}

void UsageSectionView::setClock(RelativeTimeText::Clock clock) {
    m_clock = std::move(clock);
    m_lastUpdated->setClock(m_clock);
    for (UsageLimitRow* row : rows())
        row->setClock(m_clock);
}

QList<UsageLimitRow*> UsageSectionView::rows() const {
    return m_content ? m_content->findChildren<UsageLimitRow*>() : QList<UsageLimitRow*>();
}

QString UsageSectionView::statusText() const {
    return m_statusLabel ? m_statusLabel->text() : QString();
}

QString UsageSectionView::statusIconName() const {
    return m_statusIconName;
}

QString UsageSectionView::lastUpdatedText() const {
    return m_lastUpdated->isHidden() ? QString() : m_lastUpdated->text();
}

void UsageSectionView::rebuild() {
    const std::optional<QDateTime> updated = m_usage.lastUpdated();
    m_lastUpdated->setDate(updated.value_or(QDateTime()));
    m_lastUpdated->setVisible(updated.has_value());

    // The old content may be the sender of this change (a row's click toggles
    // the pin): take it out of the view now and delete it once that click has ended.
    if (m_content) {
        m_content->hide();
        m_content->setParent(nullptr);
        m_content->deleteLater();
    }
    m_content = buildContent();
    m_column->addWidget(m_content);
    if (m_clock)
        setClock(m_clock);
}

QWidget* UsageSectionView::buildContent() {
    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    const QList<UsageLimit> limits = m_usage.limits();
    for (const UsageLimit& limit : limits)
        layout->addWidget(new UsageLimitRow(m_usage, limit, content));
    m_statusLabel = nullptr;
    m_statusIconName.clear();
    const StatusLine line = statusLine(m_usage.status(), !limits.isEmpty());
    if (!line.text.isEmpty())
        layout->addWidget(buildStatusLine(line));
    return content;
}

QWidget* UsageSectionView::buildStatusLine(const StatusLine& line) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("usageStatusLine"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    const QFont caption = captionFont(font());
    const QColor secondary = themeColor(ThemeColor::secondary);
    if (line.showsProgress)
        layout->addWidget(new ActivityIndicator(QFontMetrics(caption).height(), row), 0, Qt::AlignTop);
    else
        layout->addWidget(makeIconLabel(line.iconName, secondary, caption, row), 0, Qt::AlignTop);
    m_statusLabel = makeTextLabel(line.text, caption, secondary, row);
    m_statusLabel->setObjectName(QStringLiteral("usageStatusText"));
    m_statusLabel->setWordWrap(true);
    layout->addWidget(m_statusLabel, 1);
    m_statusIconName = line.iconName;
    row->setAccessibleName(line.text);
    return row;
}

} // namespace quillnest

#include "usage_section_view.h"

#include "icon_catalog.h"
#include "theme_color.h"
#include "usage_limit_row.h"
#include "usage_source.h"
#include "view_style.h"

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
        , timer_(new QTimer(this)) {
        setObjectName(QStringLiteral("activityIndicator"));
        setAccessibleName(QStringLiteral("Lädt"));
        setFixedSize(side, side);
        timer_->setInterval(80);
        connect(timer_, &QTimer::timeout, this, [this] {
            angle_ = (angle_ + 30) % 360;
            update();
        });
    }

protected:
    void showEvent(QShowEvent*) override { timer_->start(); }
    void hideEvent(QHideEvent*) override { timer_->stop(); }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF ring = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        painter.setPen(QPen(withOpacity(themeColor(ThemeColor::secondary), 0.25), 2));
        painter.drawEllipse(ring);
        painter.setPen(QPen(themeColor(ThemeColor::secondary), 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawArc(ring, -angle_ * 16, 100 * 16);
    }

private:
    QTimer* timer_;
    int angle_ = 0;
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
    , usage_(usage)
    , lastUpdated_(new RelativeTimeText(QDateTime(), QString(), this))
    , refresh_(new QToolButton(this))
    , column_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("usageSectionView"));
    setAccessibleName(QStringLiteral("Claude-Nutzung"));

    const QFont caption = captionFont(font(), true);
    auto* header = new QHBoxLayout;
    header->setSpacing(5);
    header->addWidget(
        makeIconLabel(QStringLiteral("gauge.with.needle"), themeColor(ThemeColor::primary), caption, this));
    header->addWidget(makeTextLabel(QStringLiteral("Claude-Nutzung"), caption, themeColor(ThemeColor::primary), this));
    header->addStretch();
    lastUpdated_->setObjectName(QStringLiteral("lastUpdatedText"));
    lastUpdated_->setFont(caption2Font(font()));
    setTextColour(lastUpdated_, themeColor(ThemeColor::secondary));
    header->addWidget(lastUpdated_);
    refresh_->setObjectName(QStringLiteral("refreshButton"));
    refresh_->setAutoRaise(true);
    refresh_->setIcon(tintedIcon(QStringLiteral("arrow.clockwise"), themeColor(ThemeColor::secondary)));
    refresh_->setIconSize(QSize(14, 14));
    refresh_->setToolTip(QStringLiteral("Jetzt aktualisieren"));
    refresh_->setAccessibleName(QStringLiteral("Jetzt aktualisieren"));
    refresh_->setCursor(Qt::PointingHandCursor);
    connect(refresh_, &QToolButton::clicked, this, [this] { usage_.refreshNow(); });
    header->addWidget(refresh_);

    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(6);
    column_->addLayout(header);
    connect(&usage, &UsageSource::changed, this, &UsageSectionView::rebuild);
    rebuild();
}

void UsageSectionView::setClock(RelativeTimeText::Clock clock) {
    clock_ = std::move(clock);
    lastUpdated_->setClock(clock_);
    for (UsageLimitRow* row : rows())
        row->setClock(clock_);
}

QList<UsageLimitRow*> UsageSectionView::rows() const {
    return content_ ? content_->findChildren<UsageLimitRow*>() : QList<UsageLimitRow*>();
}

QString UsageSectionView::statusText() const {
    return statusLabel_ ? statusLabel_->text() : QString();
}

QString UsageSectionView::statusIconName() const {
    return statusIconName_;
}

QString UsageSectionView::lastUpdatedText() const {
    return lastUpdated_->isHidden() ? QString() : lastUpdated_->text();
}

void UsageSectionView::rebuild() {
    const std::optional<QDateTime> updated = usage_.lastUpdated();
    lastUpdated_->setDate(updated.value_or(QDateTime()));
    lastUpdated_->setVisible(updated.has_value());

    // The old content may be the sender of this change (a row's click toggles
    // the pin): take it out of the view now and delete it once that click has ended.
    if (content_) {
        content_->hide();
        content_->setParent(nullptr);
        content_->deleteLater();
    }
    content_ = buildContent();
    column_->addWidget(content_);
    if (clock_)
        setClock(clock_);
}

QWidget* UsageSectionView::buildContent() {
    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    const QList<UsageLimit> limits = usage_.limits();
    for (const UsageLimit& limit : limits)
        layout->addWidget(new UsageLimitRow(usage_, limit, content));
    statusLabel_ = nullptr;
    statusIconName_.clear();
    const StatusLine line = statusLine(usage_.status(), !limits.isEmpty());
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
    statusLabel_ = makeTextLabel(line.text, caption, secondary, row);
    statusLabel_->setObjectName(QStringLiteral("usageStatusText"));
    statusLabel_->setWordWrap(true);
    layout->addWidget(statusLabel_, 1);
    statusIconName_ = line.iconName;
    row->setAccessibleName(line.text);
    return row;
}

} // namespace quillnest

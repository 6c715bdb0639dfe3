#include "ui/dashboard_header.h"

#include "ui/dashboard_palette.h"
#include "ui/icon_catalog.h"
#include "ui/theme_color.h"
#include "ui/toggle_switch.h"
#include "ui/usage_gauge.h"
#include "ui/usage_source.h"
#include "ui/view_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace quillnest {
namespace {} // namespace

DashboardHeader::DashboardHeader(UsageSource& usage, QWidget* parent)
    : QWidget(parent)
    , m_usage(usage)
    , m_hookSwitch(new ToggleSwitch(this))
    , m_hookLabel(new QLabel(this))
    , m_usageRow(new QHBoxLayout)
    , m_menuButton(new QToolButton(this))
    , m_menu(new QMenu(this)) {
    setObjectName(QStringLiteral("dashboardHeader"));
    setAccessibleName(QStringLiteral("Quillnest"));

    QFont titleFont = font();
    titleFont.setFamilies({QStringLiteral("Nunito"), QStringLiteral("Varela Round"), titleFont.family()});
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.7);
    titleFont.setBold(true);
    auto* title = makeTextLabel(QStringLiteral("Quillnest"), titleFont, dashboardText(), this);

    m_hookSwitch->setObjectName(QStringLiteral("hookSwitch"));
    m_hookLabel->setObjectName(QStringLiteral("hookLabel"));
    m_hookLabel->setFont(captionFont(font(), true));
    m_hookLabel->setBuddy(m_hookSwitch);
    connect(m_hookSwitch, &QAbstractButton::toggled, this, &DashboardHeader::hookToggled);
    auto* hook = new QVBoxLayout;
    hook->setSpacing(2);
    hook->addWidget(m_hookSwitch, 0, Qt::AlignLeft);
    hook->addWidget(m_hookLabel);

    m_menuButton->setObjectName(QStringLiteral("dashboardMenuButton"));
    m_menuButton->setIcon(tintedIcon(QStringLiteral("ellipsis.circle"), dashboardText()));
    m_menuButton->setToolTip(QStringLiteral("Mehr"));
    m_menuButton->setAccessibleName(QStringLiteral("Mehr"));
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    m_menuButton->setAutoRaise(true);
    m_menuButton->setMenu(m_menu);
    m_menu->addAction(tintedIcon(QStringLiteral("book"), themeColor(ThemeColor::primary)),
                      QStringLiteral("Workspace-Wiki öffnen"), this, &DashboardHeader::wikiRequested);
    m_menu->addAction(tintedIcon(QStringLiteral("gearshape"), themeColor(ThemeColor::primary)),
                      QStringLiteral("Einstellungen …"), this, &DashboardHeader::settingsRequested);
    m_menu->addSeparator();
    m_menu->addAction(QStringLiteral("App-Verlauf aufräumen …"), this, &DashboardHeader::cleanupRequested);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(18);
    row->addWidget(title);
    row->addLayout(hook);
    row->addStretch();
    row->addLayout(m_usageRow);
    row->addWidget(m_menuButton, 0, Qt::AlignTop);
    m_usageRow->setSpacing(10);

    connect(&usage, &UsageSource::changed, this, &DashboardHeader::rebuildUsage);
    rebuildUsage();
    setHookEnabled(true);
}

void DashboardHeader::setHookEnabled(bool enabled) {
    {
        const QSignalBlocker blocker(m_hookSwitch);
        m_hookSwitch->setChecked(enabled);
    }
    m_hookLabel->setText(enabled ? QStringLiteral("Hook aktiv") : QStringLiteral("Hook pausiert"));
    setTextColour(m_hookLabel, themeColor(enabled ? ThemeColor::green : ThemeColor::orange));
    m_hookSwitch->setAccessibleName(m_hookLabel->text());
}

QAbstractButton* DashboardHeader::hookSwitch() const {
    return m_hookSwitch;
}

int DashboardHeader::gaugeCount() const {
    return static_cast<int>(widgetsIn<UsageGauge>(m_usageRow).size());
}

void DashboardHeader::rebuildUsage() {
    clearLayout(m_usageRow);
    const QList<UsageLimit> limits = m_usage.limits();
    for (const UsageLimit& limit : limits.mid(0, maximumGauges))
        m_usageRow->addWidget(new UsageGauge(m_usage, limit, this));
    if (!limits.isEmpty())
        return;
    auto* unavailable = new QWidget(this);
    unavailable->setObjectName(QStringLiteral("usageUnavailable"));
    auto* row = new QHBoxLayout(unavailable);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(
        makeIconLabel(QStringLiteral("gauge.with.needle"), dashboardText(0.62), captionFont(font()), unavailable));
    row->addWidget(makeTextLabel(QStringLiteral("Nutzung nicht verfügbar"), captionFont(font()), dashboardText(0.62),
                                 unavailable));
    unavailable->setAccessibleName(QStringLiteral("Nutzung nicht verfügbar"));
    m_usageRow->addWidget(unavailable);
}

} // namespace quillnest

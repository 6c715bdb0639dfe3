#include "ui/tray_controller.h"

#include "state/app_state.h"
#include "ui/menu_bar_icon.h"
#include "ui/menu_bar_view.h"
#include "usage/usage_service.h"

#include <QApplication>
#include <QPalette>

namespace quillnest {

TrayController::TrayController(AppState& appState, UsageService& usage, MenuBarView& panel, QObject* parent)
    : QObject(parent)
    , m_appState(appState)
    , m_usage(usage)
    , m_panel(panel) {
    connect(&m_appState, &AppState::pendingRequestsChanged, this, &TrayController::updateIcon);
    connect(&m_appState, &AppState::cloudPendingRecordsChanged, this, &TrayController::updateIcon);
    connect(&m_usage, &UsageService::menuBarPercentChanged, this, &TrayController::updateIcon);
    connect(&m_trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            togglePanel();
    });
    updateIcon();
    m_trayIcon.show();
}

bool TrayController::isAvailable() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

// The pending count includes requests known only from the cloud.
void TrayController::updateIcon() {
    const auto pending =
        static_cast<qint64>(m_appState.pendingRequests().size() + m_appState.cloudPendingRecords().size());
    const MenuBarIcon look(pending, m_usage.menuBarPercent());
    m_trayIcon.setIcon(look.icon(QApplication::palette().color(QPalette::WindowText)));
    m_trayIcon.setToolTip(look.toolTip());
}

void TrayController::togglePanel() {
    if (m_panel.isVisible())
        m_panel.hide();
    else
        m_panel.showBeside(m_trayIcon.geometry());
}

} // namespace quillnest

#include "ui/tray_controller.h"

#include "ui/approval_source.h"
#include "ui/menu_bar_icon.h"
#include "ui/menu_bar_view.h"
#include "usage/usage_service.h"

#include <QApplication>
#include <QPalette>

namespace quillnest {

TrayController::TrayController(ApprovalSource& approvals, UsageService& usage, MenuBarView& panel, QObject* parent)
    : QObject(parent)
    , m_approvals(approvals)
    , m_usage(usage)
    , m_panel(panel) {
    connect(&m_approvals, &ApprovalSource::pendingRequestsChanged, this, &TrayController::updateIcon);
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

void TrayController::updateIcon() {
    const auto pending = static_cast<qint64>(m_approvals.pendingRequests().size());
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

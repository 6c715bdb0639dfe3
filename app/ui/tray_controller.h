#pragma once

#include <QObject>
#include <QSystemTrayIcon>

namespace quillnest {

class ApprovalSource;
class MenuBarView;
class UsageService;

// The tray item: draws the number of open requests (or the usage figure)
// into the icon and its tooltip, and opens the panel beside it on a click.
class TrayController : public QObject {
    Q_OBJECT

public:
    TrayController(ApprovalSource& approvals, UsageService& usage, MenuBarView& panel, QObject* parent = nullptr);

    // False on a desktop without a tray host: the panel is then reached
    // through the main window.
    bool isAvailable() const;
    const QSystemTrayIcon& trayIcon() const { return m_trayIcon; }

private:
    void updateIcon();
    void togglePanel();

    ApprovalSource& m_approvals;
    UsageService& m_usage;
    MenuBarView& m_panel;
    QSystemTrayIcon m_trayIcon;
};

} // namespace quillnest

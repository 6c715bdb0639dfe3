#pragma once

#include "core/store.h"
#include "platform/linux_workspace.h"
#include "state/app_state.h"
#include "state/settings_state.h"
#include "ui/approval_source.h"
#include "ui/dashboard_controller.h"
#include "ui/main_window.h"
#include "ui/menu_bar_view.h"
#include "ui/settings_window.h"
#include "ui/tray_controller.h"
#include "ui/usage_source.h"
#include "usage/usage_service.h"

#include <memory>

namespace quillnest {

// The application: its store, state and usage service, the tray item with
// its panel, the main window with the dashboard and the settings window.
class QuillnestApp : public QObject {
    Q_OBJECT

public:
    // The store comes first so that no request the watcher finds at start
    // can arrive before there is a place to keep it.
    explicit QuillnestApp(std::unique_ptr<Store> store, QObject* parent = nullptr);
    ~QuillnestApp() override;

    void showMainWindow();
    void showSettings();
    void showPanel();

private:
    AppState::Dependencies stateDependencies(Store* store);
    static SettingsState::Dependencies settingsDependencies(bool iTermInstalled);

    std::unique_ptr<Store> m_store;
    std::unique_ptr<AppState> m_appState;
    std::unique_ptr<SettingsState> m_settingsState;
    std::unique_ptr<AppStateApprovalSource> m_approvals;
    std::unique_ptr<UsageService> m_usageService;
    std::unique_ptr<UsageServiceSource> m_usageSource;
    std::unique_ptr<MenuBarView> m_panel;
    std::unique_ptr<MainWindow> m_mainWindow;
    std::unique_ptr<LinuxWorkspace> m_workspace;
    std::unique_ptr<DashboardController> m_dashboard;
    std::unique_ptr<SettingsWindow> m_settingsWindow;
    std::unique_ptr<TrayController> m_tray;
};

} // namespace quillnest

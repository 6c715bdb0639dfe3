#include "quillnest/quillnest_app.h"

#include "core/cloud_sync_factory.h"
#include "install/bundled_hook.h"
#include "install/hook_installer.h"
#include "platform/dbus_notifier.h"
#include "platform/pam_owner_authenticator.h"
#include "platform/xdg_autostart.h"
#include "ui/password_dialog.h"
#include "ui/settings_binding.h"

#include <QCoreApplication>

namespace quillnest {

QuillnestApp::QuillnestApp(std::unique_ptr<Store> store, QObject* parent)
    : QObject(parent)
    , m_store(std::move(store))
    , m_appState(std::make_unique<AppState>(stateDependencies(m_store.get())))
    , m_settingsState(
          std::make_unique<SettingsState>(settingsDependencies(m_appState->terminalResume().isITermInstalled())))
    , m_approvals(std::make_unique<AppStateApprovalSource>(*m_appState))
    , m_usageService(std::make_unique<UsageService>(UsageService::Dependencies{}))
    , m_usageSource(std::make_unique<UsageServiceSource>(*m_usageService))
    , m_panel(std::make_unique<MenuBarView>(*m_approvals, *m_usageSource))
    , m_mainWindow(std::make_unique<MainWindow>(*m_usageSource))
    , m_workspace(std::make_unique<LinuxWorkspace>())
    , m_dashboard(
          std::make_unique<DashboardController>(*m_mainWindow->dashboard(), *m_appState, *m_usageSource, *m_workspace))
    , m_settingsWindow(std::make_unique<SettingsWindow>())
    , m_tray(std::make_unique<TrayController>(*m_approvals, *m_usageService, *m_panel)) {
    connect(m_appState.get(), &AppState::notificationClicked, this, &QuillnestApp::showPanel);
    connect(m_panel.get(), &MenuBarView::dashboardRequested, this, &QuillnestApp::showMainWindow);
    connect(m_panel.get(), &MenuBarView::settingsRequested, this, &QuillnestApp::showSettings);
    connect(m_panel.get(), &MenuBarView::quitRequested, qApp, &QCoreApplication::quit);
    connect(m_mainWindow.get(), &MainWindow::settingsRequested, this, &QuillnestApp::showSettings);
    bindSettingsWindow(*m_settingsWindow, *m_settingsState);
    bindOnboarding(*m_mainWindow, *m_settingsState, *m_appState);
    // The first start sets everything up in the main window; without a tray
    // host the main window is the way to the panel.
    if (!m_appState->isSetupComplete() || !m_tray->isAvailable())
        showMainWindow();
}

QuillnestApp::~QuillnestApp() = default;

AppState::Dependencies QuillnestApp::stateDependencies(Store* store) {
    AppState::Dependencies dependencies;
    dependencies.modelContext = store;
    dependencies.cloudSync = makeCloudSync(dependencies.hostName);
    // The password dialog takes the focus from the panel, which then closes:
    // once answered, the panel comes back to show what became of the request.
    auto prompt = std::make_shared<DialogPasswordPrompt>(nullptr, [this] { showPanel(); });
    dependencies.authenticator = std::make_shared<PamOwnerAuthenticator>(std::move(prompt));
    dependencies.notifier = std::make_shared<DBusNotifier>();
    const auto bundledHook = findBundledHook(QCoreApplication::applicationDirPath().toStdString());
    if (bundledHook)
        dependencies.installer = std::make_shared<HookInstaller>(*bundledHook);
    return dependencies;
}

SettingsState::Dependencies QuillnestApp::settingsDependencies(bool iTermInstalled) {
    const auto bundledHook = findBundledHook(QCoreApplication::applicationDirPath().toStdString());
    SettingsState::Dependencies dependencies;
    dependencies.configFile = tandrel::FileIPC().configFile();
    // Without a bundled hook the doctor still repairs everything else.
    dependencies.installer = std::make_shared<HookInstaller>(bundledHook.value_or(std::filesystem::path()));
    dependencies.autostart = std::make_shared<XdgAutostart>(QCoreApplication::applicationFilePath());
    dependencies.iTermInstalled = iTermInstalled;
    return dependencies;
}

void QuillnestApp::showMainWindow() {
    m_mainWindow->present();
}

void QuillnestApp::showSettings() {
    m_settingsWindow->present();
}

void QuillnestApp::showPanel() {
    m_panel->showBeside(m_tray->isAvailable() ? m_tray->trayIcon().geometry() : QRect());
}

} // namespace quillnest

#include "ui/settings_binding.h"

#include "state/app_state.h"
#include "state/settings_state.h"
#include "ui/main_window.h"
#include "ui/onboarding_view.h"
#include "ui/settings_view.h"
#include "ui/settings_window.h"

namespace quillnest {

void bindSettingsWindow(SettingsWindow& window, SettingsState& settings) {
    auto* view = window.view();
    const auto refresh = [&window, &settings] {
        if (window.isVisible())
            window.view()->setValues(settings.values());
    };
    QObject::connect(&window, &SettingsWindow::activated, view, refresh);
    QObject::connect(&settings, &SettingsState::changed, view, refresh);
    QObject::connect(view, &SettingsView::launchAtLoginChanged, &settings, &SettingsState::setLaunchAtLogin);
    QObject::connect(view, &SettingsView::toolAutoApprovalChanged, &settings, &SettingsState::setToolAutoApproved);
    QObject::connect(view, &SettingsView::maxRiskChosen, &settings, &SettingsState::setAutoApproveMaxRisk);
    QObject::connect(view, &SettingsView::patternAdded, &settings, &SettingsState::addPattern);
    QObject::connect(view, &SettingsView::patternRemoved, &settings, &SettingsState::removePattern);
    QObject::connect(view, &SettingsView::terminalChosen, &settings, &SettingsState::setPreferredTerminal);
    QObject::connect(view, &SettingsView::timeoutEntered, &settings, &SettingsState::setApprovalTimeout);
    QObject::connect(view, &SettingsView::repairRequested, &settings, &SettingsState::repair);
    QObject::connect(view, &SettingsView::uninstallRequested, &settings, &SettingsState::uninstall);
}

void bindOnboarding(MainWindow& window, SettingsState& settings, AppState& appState) {
    auto* onboarding = window.onboarding();
    const auto refresh = [onboarding, &settings, &appState] {
        if (appState.isSetupComplete())
            return;
        const auto values = settings.values();
        onboarding->setStatus(values.installation, values.doctorReport);
    };
    window.setSetupComplete(appState.isSetupComplete());
    QObject::connect(&appState, &AppState::isSetupCompleteChanged, &window, &MainWindow::setSetupComplete);
    QObject::connect(&settings, &SettingsState::changed, onboarding, refresh);
    QObject::connect(onboarding, &OnboardingView::setupRequested, &settings, &SettingsState::setUpEverything);
    // The window switches once the click that asked for it has been handled.
    QObject::connect(
        onboarding, &OnboardingView::finishRequested, &appState, [&appState] { appState.setSetupComplete(true); },
        Qt::QueuedConnection);
    refresh();
}

} // namespace quillnest

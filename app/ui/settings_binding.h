#pragma once

namespace quillnest {

class AppState;
class MainWindow;
class SettingsState;
class SettingsWindow;

// Hands what the user asks for in the settings window to the settings state,
// and fills the view afresh from the files after every change and whenever the
// window is shown or comes to the front.
void bindSettingsWindow(SettingsWindow& window, SettingsState& settings);

// The main window's onboarding: its checks read afresh after every set-up
// step, "Alles einrichten" through the settings state, "Fertig — App starten"
// through the application state, which switches the window to the dashboard.
void bindOnboarding(MainWindow& window, SettingsState& settings, AppState& appState);

} // namespace quillnest

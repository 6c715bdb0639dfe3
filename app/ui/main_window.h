#pragma once

#include <QWidget>

class QStackedLayout;

namespace quillnest {

class DashboardView;
class OnboardingView;
class UsageSource;

// The main window ("main"): the onboarding until set-up is complete, then
// the dashboard.
class MainWindow : public QWidget {
    Q_OBJECT

public:
    explicit MainWindow(UsageSource& usage, QWidget* parent = nullptr);

    // Brings the window to the front.
    void present();
    // Shows the onboarding while set-up is incomplete, the dashboard once it is complete.
    void setSetupComplete(bool complete);
    bool showsOnboarding() const;
    OnboardingView* onboarding() const { return m_onboarding; }
    DashboardView* dashboard() const { return m_dashboard; }

signals:
    void settingsRequested();

private:
    OnboardingView* m_onboarding;
    DashboardView* m_dashboard;
    QStackedLayout* m_pages;
};

} // namespace quillnest

#pragma once

#include <QWidget>

class QStackedLayout;

namespace quillnest {

class OnboardingView;

// The main window ("main"): the onboarding until set-up is complete, then
// the dashboard. Until the dashboard exists its page offers the way to the
// panel, so that open requests stay reachable on a desktop without a tray
// host.
class MainWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int defaultWidth = 860;
    static constexpr int defaultHeight = 640;

    explicit MainWindow(QWidget* parent = nullptr);

    // Brings the window to the front.
    void present();
    // Shows the onboarding while set-up is incomplete, the dashboard once it is complete.
    void setSetupComplete(bool complete);
    bool showsOnboarding() const;
    OnboardingView* onboarding() const { return m_onboarding; }

signals:
    void panelRequested();
    void settingsRequested();

private:
    QWidget* buildDashboard();

    OnboardingView* m_onboarding;
    QWidget* m_dashboard;
    QStackedLayout* m_pages;
};

} // namespace quillnest

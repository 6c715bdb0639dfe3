#include "ui/main_window.h"

#include "ui/dashboard_view.h"
#include "ui/onboarding_view.h"

#include <QStackedLayout>

namespace quillnest {

MainWindow::MainWindow(UsageSource& usage, QWidget* parent)
    : QWidget(parent)
    , m_onboarding(new OnboardingView(this))
    , m_dashboard(new DashboardView(usage, this))
    , m_pages(new QStackedLayout(this)) {
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Quillnest"));
    setAccessibleName(QStringLiteral("Quillnest"));
    resize(DashboardView::defaultWidth, DashboardView::defaultHeight);
    m_pages->addWidget(m_onboarding);
    m_pages->addWidget(m_dashboard);
    connect(m_dashboard, &DashboardView::settingsRequested, this, &MainWindow::settingsRequested);
    setSetupComplete(false);
}

void MainWindow::setSetupComplete(bool complete) {
    m_pages->setCurrentWidget(complete ? static_cast<QWidget*>(m_dashboard) : m_onboarding);
}

bool MainWindow::showsOnboarding() const {
    return m_pages->currentWidget() == m_onboarding;
}

void MainWindow::present() {
    show();
    setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

} // namespace quillnest

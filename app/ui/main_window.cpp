#include "ui/main_window.h"

#include "ui/icon_catalog.h"
#include "ui/onboarding_view.h"
#include "ui/theme_color.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace quillnest {
namespace {

QPushButton* button(const QString& text, const QString& iconName, QWidget* parent) {
    auto* button = new QPushButton(tintedIcon(iconName, themeColor(ThemeColor::primary)), text, parent);
    button->setAccessibleName(text);
    return button;
}

} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QWidget(parent)
    , m_onboarding(new OnboardingView(this))
    , m_dashboard(buildDashboard())
    , m_pages(new QStackedLayout(this)) {
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Quillnest"));
    setAccessibleName(QStringLiteral("Quillnest"));
    resize(defaultWidth, defaultHeight);
    m_pages->addWidget(m_onboarding);
    m_pages->addWidget(m_dashboard);
    setSetupComplete(false);
}

void MainWindow::setSetupComplete(bool complete) {
    m_pages->setCurrentWidget(complete ? m_dashboard : static_cast<QWidget*>(m_onboarding));
}

bool MainWindow::showsOnboarding() const {
    return m_pages->currentWidget() == m_onboarding;
}

QWidget* MainWindow::buildDashboard() {
    auto* page = new QWidget(this);
    page->setAccessibleName(QStringLiteral("Übersicht"));
    auto* title = new QLabel(QStringLiteral("Quillnest"), page);
    title->setObjectName(QStringLiteral("mainTitle"));
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    titleFont.setBold(true);
    title->setFont(titleFont);

    auto* hint = new QLabel(
        QStringLiteral("Offene Anfragen, Nutzung und der Hook-Schalter sind im Panel der Menüleiste."), page);
    hint->setWordWrap(true);
    hint->setAccessibleName(hint->text());

    auto* openPanel = button(QStringLiteral("Anfragen anzeigen"), QStringLiteral("exclamationmark.shield"), page);
    openPanel->setObjectName(QStringLiteral("openPanel"));
    connect(openPanel, &QPushButton::clicked, this, &MainWindow::panelRequested);
    auto* openSettings = button(QStringLiteral("Einstellungen"), QStringLiteral("gearshape"), page);
    openSettings->setObjectName(QStringLiteral("openSettings"));
    connect(openSettings, &QPushButton::clicked, this, &MainWindow::settingsRequested);

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(32, 32, 32, 32);
    layout->setSpacing(16);
    layout->addWidget(title);
    layout->addWidget(hint);
    layout->addWidget(openPanel, 0, Qt::AlignLeft);
    layout->addWidget(openSettings, 0, Qt::AlignLeft);
    layout->addStretch();
    return page;
}

void MainWindow::present() {
    show();
    setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

} // namespace quillnest

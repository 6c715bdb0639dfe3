#include "ui/main_window.h"

#include "ui/icon_catalog.h"
#include "ui/theme_color.h"

#include <QLabel>
#include <QPushButton>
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
    : QWidget(parent) {
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Quillnest"));
    setAccessibleName(QStringLiteral("Quillnest"));
    resize(defaultWidth, defaultHeight);

    auto* title = new QLabel(QStringLiteral("Quillnest"), this);
    title->setObjectName(QStringLiteral("mainTitle"));
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    titleFont.setBold(true);
    title->setFont(titleFont);

    auto* hint = new QLabel(
        QStringLiteral("Offene Anfragen, Nutzung und der Hook-Schalter sind im Panel der Menüleiste."), this);
    hint->setWordWrap(true);
    hint->setAccessibleName(hint->text());

    auto* openPanel = button(QStringLiteral("Anfragen anzeigen"), QStringLiteral("exclamationmark.shield"), this);
    openPanel->setObjectName(QStringLiteral("openPanel"));
    connect(openPanel, &QPushButton::clicked, this, &MainWindow::panelRequested);
    auto* openSettings = button(QStringLiteral("Einstellungen"), QStringLiteral("gearshape"), this);
    openSettings->setObjectName(QStringLiteral("openSettings"));
    connect(openSettings, &QPushButton::clicked, this, &MainWindow::settingsRequested);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 32, 32, 32);
    layout->setSpacing(16);
    layout->addWidget(title);
    layout->addWidget(hint);
    layout->addWidget(openPanel, 0, Qt::AlignLeft);
    layout->addWidget(openSettings, 0, Qt::AlignLeft);
    layout->addStretch();
}

void MainWindow::present() {
    show();
    setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

} // namespace quillnest

#include "ui/settings_window.h"

#include "tandrel/file_ipc.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quillnest {

SettingsWindow::SettingsWindow(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("settings"));
    setWindowTitle(QStringLiteral("Einstellungen"));
    setAccessibleName(QStringLiteral("Einstellungen"));
    resize(520, 360);

    const auto configFile = QString::fromStdString(tandrel::FileIPC().configFile().string());
    auto* text = new QLabel(QStringLiteral("Die Einstellungen des Hooks stehen in %1.").arg(configFile), this);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setAccessibleName(text->text());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(text);
    layout->addStretch();
}

void SettingsWindow::present() {
    show();
    raise();
    activateWindow();
}

} // namespace quillnest

#include "ui/settings_window.h"

#include "ui/settings_view.h"

#include <QEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quillnest {

SettingsWindow::SettingsWindow(QWidget* parent)
    : QWidget(parent)
    , m_view(new SettingsView) {
    setObjectName(QStringLiteral("settings"));
    setWindowTitle(QStringLiteral("Einstellungen"));
    setAccessibleName(QStringLiteral("Einstellungen"));
    resize(560, 720);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(m_view);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
}

void SettingsWindow::present() {
    show();
    raise();
    activateWindow();
    emit activated();
}

bool SettingsWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate)
        emit activated();
    return QWidget::event(event);
}

} // namespace quillnest

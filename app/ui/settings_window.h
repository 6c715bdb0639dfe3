#pragma once

#include <QWidget>

namespace quillnest {

// The settings window. Its editors arrive with the settings screen; until
// then it says where the configuration lives.
class SettingsWindow : public QWidget {
    Q_OBJECT

public:
    explicit SettingsWindow(QWidget* parent = nullptr);

    void present();
};

} // namespace quillnest

#pragma once

#include <QWidget>

namespace quillnest {

class SettingsView;

// The settings window around the settings view. Tells its owner whenever it
// is shown or comes to the front, so that the view can be filled afresh from
// the files another program may have changed meanwhile.
class SettingsWindow : public QWidget {
    Q_OBJECT

public:
    explicit SettingsWindow(QWidget* parent = nullptr);

    SettingsView* view() const { return m_view; }
    void present();

signals:
    void activated();

protected:
    bool event(QEvent* event) override;

private:
    SettingsView* m_view;
};

} // namespace quillnest

#pragma once

#include <QWidget>

namespace quillnest {

// The main window ("main"). Until the dashboard exists it offers the way to
// the panel, so that open requests stay reachable on a desktop without a
// tray host.
class MainWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int defaultWidth = 860;
    static constexpr int defaultHeight = 640;

    explicit MainWindow(QWidget* parent = nullptr);

    // Brings the window to the front.
    void present();

signals:
    void panelRequested();
    void settingsRequested();
};

} // namespace quillnest

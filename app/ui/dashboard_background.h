#pragma once

#include <QWidget>

namespace quillnest {

// The dashboard's full-window backdrop: a dark gradient with a faint glow of
// the accent colour at the top.
class DashboardBackground : public QWidget {
    Q_OBJECT
public:
    explicit DashboardBackground(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace quillnest

#pragma once

#include "usage_limit.h"

#include <QWidget>

namespace quillnest {

class CircularGauge;
class UsageSource;

// A limit as a small circular gauge for the dashboard header: the percentage
// inside, the short label below, the pin mark on the pinned kind. Clicking
// (or Space on the focused gauge) toggles the menu-bar pin for the kind.
class UsageGauge : public QWidget {
    Q_OBJECT
public:
    UsageGauge(UsageSource& usage, const UsageLimit& limit, QWidget* parent = nullptr);

    const UsageLimit& limit() const { return m_limit; }
    CircularGauge* gauge() const { return m_gauge; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void updatePin();

    UsageSource& m_usage;
    UsageLimit m_limit;
    CircularGauge* m_gauge;
};

} // namespace quillnest

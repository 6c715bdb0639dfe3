#pragma once

#include "ui/pinnable_limit_view.h"

#include <QWidget>

namespace quillnest {

class CircularGauge;
class UsageSource;

// A limit as a small circular gauge for the dashboard header: the percentage
// inside, the short label below, the pin mark on the pinned kind. Clicking
// (or Space on the focused gauge) toggles the menu-bar pin for the kind.
class UsageGauge : public PinnableLimitView {
    Q_OBJECT
public:
    UsageGauge(UsageSource& usage, const UsageLimit& limit, QWidget* parent = nullptr);

    CircularGauge* gauge() const { return m_gauge; }

private:
    void updatePin();

    CircularGauge* m_gauge;
};

} // namespace quillnest

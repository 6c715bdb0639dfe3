#pragma once

#include "ui/relative_time_text.h"

#include <QString>
#include <functional>

class QWidget;

namespace view_testing {

class FixedUsageSource;

// Renders the dashboard in each of its states through save (the gallery's
// writer), seen at the moment the clock gives.
void renderDashboard(const std::function<bool(QWidget&, const QString&)>& save, FixedUsageSource& usage,
                     const quillnest::RelativeTimeText::Clock& clock);

} // namespace view_testing

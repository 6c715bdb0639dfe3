#pragma once

#include "ui/pinnable_limit_view.h"
#include "ui/relative_time_text.h"
#include "usage/usage_limit.h"

#include <QString>
#include <QWidget>

class QLabel;

namespace quillnest {

class UsageSource;

// The tooltip of a limit's row and gauge: "<long label>: <n> %", the reset
// date when known, and on a second line what clicking does to the pin.
QString usageHelpText(const UsageLimit& limit, bool pinned);

// The figure of a limit: the percentage, a space and a percent sign.
QString usagePercentText(qint64 percent);

// One limit in the usage section: label, reset time when the limit runs high,
// percentage and a bar. Clicking (or Space on the focused row) toggles the
// menu-bar pin for the limit's kind.
class UsageLimitRow : public PinnableLimitView {
    Q_OBJECT
public:
    UsageLimitRow(UsageSource& usage, const UsageLimit& limit, QWidget* parent = nullptr);

    bool isPinned() const { return m_pinned; }
    // The reset line's text ("Reset in 2 Stunden"); empty when the row shows none.
    QString resetText() const;
    QString percentText() const;
    QColor percentColour() const;
    QColor barColour() const;

    void setClock(RelativeTimeText::Clock clock);

private:
    bool m_pinned;
    RelativeTimeText* m_reset = nullptr;
    QLabel* m_percent;
    QWidget* m_bar;
};

} // namespace quillnest

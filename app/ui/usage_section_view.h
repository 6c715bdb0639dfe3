#pragma once

#include "ui/relative_time_text.h"
#include "usage/usage_status.h"

#include <QString>
#include <QWidget>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace quillnest {

class UsageLimitRow;
class UsageSource;

// The usage block of the tray panel: a header with the time of the last
// update and a refresh button, one row per limit, and a line that says why
// values are stale or missing. Asks for fresh figures whenever it is shown,
// which includes every opening of the panel.
class UsageSectionView : public QWidget {
    Q_OBJECT
public:
    // The line under the rows (or in their place): icon, text, and whether a
    // progress indicator stands for the icon. Empty text means no line.
    struct StatusLine {
        QString iconName;
        QString text;
        bool showsProgress = false;
    };
    static StatusLine statusLine(const UsageStatus& status, bool hasLimits);

    explicit UsageSectionView(UsageSource& usage, QWidget* parent = nullptr);

    // The source of "now" for every relative time shown (the system clock by default).
    void setClock(RelativeTimeText::Clock clock);

    QList<UsageLimitRow*> rows() const;
    // The stale-values note or the empty-state line; empty when none is shown.
    QString statusText() const;
    QString statusIconName() const;
    // Relative time of the last update; empty when it is unknown.
    QString lastUpdatedText() const;
    QToolButton* refreshButton() const { return m_refresh; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    QWidget* buildContent();
    QWidget* buildStatusLine(const StatusLine& line);

    UsageSource& m_usage;
    RelativeTimeText::Clock m_clock;
    RelativeTimeText* m_lastUpdated;
    QToolButton* m_refresh;
    QVBoxLayout* m_column;
    QWidget* m_content = nullptr;
    QLabel* m_statusLabel = nullptr;
    QString m_statusIconName;
};

} // namespace quillnest

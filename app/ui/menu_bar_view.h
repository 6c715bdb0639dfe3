#pragma once

#include "ui/approval_card_column.h"
#include "ui/relative_time_text.h"

#include <QPoint>
#include <QRect>
#include <QWidget>
#include <memory>

class QAbstractButton;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace quillnest {

class ApprovalCardView;
class ApprovalSource;
struct CDApprovalRequest;
class ToggleSwitch;
class UsageSectionView;
class UsageSource;

// The panel of the tray item: the hook switch, the usage limits, every
// pending request as a card with its buttons, the bulk actions, and the way
// to the dashboard, the settings and out of the application. A frameless
// popup that closes when the user clicks elsewhere.
class MenuBarView : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 380;
    static constexpr int maximumListHeight = 380;

    MenuBarView(ApprovalSource& approvals, UsageSource& usage, QWidget* parent = nullptr);

    // Shows the panel beside the tray icon's geometry; with an empty geometry
    // (a tray host that reports none) beside the mouse pointer.
    void showBeside(const QRect& trayIconGeometry);
    // Where a panel of `size` goes beside `anchor` inside a screen's `available` area.
    static QPoint panelPosition(QSize size, const QRect& anchor, const QRect& available);

    // The source of "now" for every relative time shown (the system clock by default).
    void setClock(RelativeTimeText::Clock clock);

    QList<ApprovalCardView*> cards() const;
    UsageSectionView* usageSection() const { return m_usage; }
    QAbstractButton* hookSwitch() const;

signals:
    void dashboardRequested();
    void settingsRequested();
    void quitRequested();

private:
    QWidget* buildHeader();
    QWidget* buildBulkRow();
    QLabel* buildDecisionProblem();
    QWidget* buildEmptyState();
    QWidget* buildFooter();
    QToolButton* footerButton(const QString& text, const QString& iconName, void (MenuBarView::*signal)());
    void syncHookSwitch(bool enabled);
    void syncRequests();
    void syncDecisionProblem();
    ApprovalCardView* makeCard(const ApprovalCardColumn::PendingRequest& pending);
    void fitListHeight();

    ApprovalSource& m_approvals;
    RelativeTimeText::Clock m_clock;
    ToggleSwitch* m_hookSwitch;
    QLabel* m_hookLabel;
    UsageSectionView* m_usage;
    QWidget* m_bulkRow;
    QLabel* m_countLabel;
    QLabel* m_decisionProblem;
    QScrollArea* m_list;
    std::unique_ptr<ApprovalCardColumn> m_cards;
    QWidget* m_emptyState;
    QLabel* m_emptyIcon;
    QLabel* m_emptyText;
};

} // namespace quillnest

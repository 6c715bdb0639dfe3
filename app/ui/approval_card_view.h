#pragma once

#include "core/cd_approval_request.h"
#include "core/cd_session.h"
#include "ui/relative_time_text.h"

#include <QString>
#include <QWidget>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace quillnest {

class ToolSummaryView;

// One held request of the agent as a card: what the tool wants to do, how
// risky it is, the details on demand, and the decision buttons (pending
// requests) or the outcome (history). Shows the values it is given and
// reports the user's decision as approveRequested or denyRequested.
class ApprovalCardView : public QWidget {
    Q_OBJECT
public:
    enum class Style { compact, regular };

    // session: the request's session, shown as its project and chat context.
    ApprovalCardView(const CDApprovalRequest& request, std::optional<CDSession> session, Style style, bool showActions,
                     QWidget* parent = nullptr);

    const CDApprovalRequest& request() const { return m_request; }
    // Shows a newer value of the same request (its status changed, say); keeps the expansion.
    void setRequest(const CDApprovalRequest& request, std::optional<CDSession> session);
    Style style() const { return m_style; }
    bool showsActions() const { return m_showActions; }

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);

    // The source of "now" for the request's age (the system clock by default).
    void setClock(RelativeTimeText::Clock clock);

    static std::optional<QString> approveHint(const QString& eventType, const QString& toolName);
    // How many characters of an edit's old and new text the details show.
    static std::size_t detailLength(Style style);
    // The string values of a tool input JSON object, by key; nothing when the text is no JSON object.
    static std::vector<std::pair<std::string, std::string>> stringInputs(const std::string& toolInputJSON);

    // Parts a test or an assistive tool looks for.
    QWidget* header() const { return m_header; }
    QWidget* details() const { return m_details; }
    // Absent when the card shows no hint line.
    QString hintText() const;
    // The red and the green button; null without actions.
    QPushButton* redButton() const { return m_redButton; }
    QPushButton* greenButton() const { return m_greenButton; }
    // The button that asks for a reason and denies with it; null without actions.
    QToolButton* denyWithReasonButton() const { return m_reasonButton; }

signals:
    void expandedChanged(bool expanded);
    void approveRequested(const quillnest::CDApprovalRequest& request);
    // reason: the user's one line for the agent; absent for a plain denial.
    void denyRequested(const quillnest::CDApprovalRequest& request, const std::optional<QString>& reason);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void build();
    QWidget* buildHeader();
    QWidget* buildSessionRow(const CDSession& session);
    QWidget* buildDetails();
    void addToolInputDetails(QVBoxLayout* layout);
    void addContext(QVBoxLayout* layout, const std::vector<TranscriptMessage>& snippets);
    QWidget* buildBottomRow();
    void updateChevron();
    void decideRed();
    void decideGreen();
    void askForReason();
    QString accessibleCardName() const;

    CDApprovalRequest m_request;
    std::optional<CDSession> m_session;
    Style m_style;
    bool m_showActions;
    bool m_expanded = false;
    RelativeTimeText::Clock m_clock;

    QVBoxLayout* m_column;
    QWidget* m_header = nullptr;
    ToolSummaryView* m_summary = nullptr;
    QLabel* m_chevron = nullptr;
    QWidget* m_details = nullptr;
    QLabel* m_hint = nullptr;
    RelativeTimeText* m_age = nullptr;
    QPushButton* m_redButton = nullptr;
    QPushButton* m_greenButton = nullptr;
    QToolButton* m_reasonButton = nullptr;
};

} // namespace quillnest

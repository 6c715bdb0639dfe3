#pragma once

#include "core/cd_approval_request.h"
#include "core/cd_session.h"
#include "sessions/transcript_message.h"
#include "ui/relative_time_text.h"
#include "ui/session_listing.h"

#include <QWidget>
#include <optional>
#include <utility>
#include <vector>

class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace quillnest {

class ApprovalCardView;
class ExpandableGlassCard;
class PendingRequestsSection;

// A session's detail above the dashboard: its header card, its terminal and
// wiki actions, its hook override, its pending requests, its stored approval
// history and its chat. It appears in three stages (header, body, history and
// chat), at once when the desktop asks for reduced motion. The back button
// and Esc close it.
class SessionDetailOverlay : public QWidget {
    Q_OBJECT
public:
    using PendingRequest = std::pair<CDApprovalRequest, std::optional<CDSession>>;

    static constexpr std::size_t shownHistoryCount = 25;

    SessionDetailOverlay(const SessionListing& listing, const RelativeTimeText::Clock& clock, bool reduceMotion,
                         QWidget* parent = nullptr);

    const SessionListing& listing() const { return m_listing; }
    void setListing(const SessionListing& listing);
    void setPendingRequests(const std::vector<PendingRequest>& requests);
    // The session's stored requests (newest first) and its stored record.
    void setHistory(const std::vector<CDApprovalRequest>& requests, const std::optional<CDSession>& session);
    void setMessages(const std::vector<TranscriptMessage>& messages);

    // Shows the stages one after another (or all at once with reduced motion).
    void reveal();
    bool isBodyVisible() const;
    bool isBodySettled() const;

    QList<ApprovalCardView*> pendingCards() const;
    QList<ApprovalCardView*> historyCards() const;
    // "%lld ältere Einträge ausgeblendet", or empty.
    QString hiddenEntriesText() const;
    ExpandableGlassCard* historyCard() const { return m_history; }
    ExpandableGlassCard* chatCard() const { return m_chat; }
    QToolButton* backButton() const { return m_back; }

signals:
    void closeRequested();
    void actionRequested(quillnest::SessionAction action, const quillnest::ScannedSession& session);
    void overrideRequested(const std::string& sessionId, std::optional<bool> value);
    void approveRequested(const quillnest::CDApprovalRequest& request);
    void denyRequested(const quillnest::CDApprovalRequest& request, const std::optional<QString>& reason);
    void approveAllRequested();
    void denyAllRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildTopBar();
    QWidget* buildHeaderCard();
    QWidget* buildActions();
    QWidget* buildOverride();
    void rebuildHeader();
    void rebuildActions();
    void syncOverride();
    ApprovalCardView* makeHistoryCard(const CDApprovalRequest& request, const std::optional<CDSession>& session,
                                      QWidget* parent);
    void showStage(int stage);

    SessionListing m_listing;
    RelativeTimeText::Clock m_clock;
    bool m_reduceMotion;
    QToolButton* m_back = nullptr;
    QWidget* m_headerCard = nullptr;
    QVBoxLayout* m_headerColumn = nullptr;
    QWidget* m_body = nullptr;
    QWidget* m_settled = nullptr;
    QHBoxLayout* m_actionRow = nullptr;
    QButtonGroup* m_overrideChoices = nullptr;
    PendingRequestsSection* m_pendingSection = nullptr;
    QVBoxLayout* m_historyColumn = nullptr;
    QVBoxLayout* m_chatColumn = nullptr;
    ExpandableGlassCard* m_history = nullptr;
    ExpandableGlassCard* m_chat = nullptr;
    QLabel* m_hiddenEntries = nullptr;
};

} // namespace quillnest

#pragma once

#include "core/cd_approval_request.h"
#include "core/cd_session.h"
#include "ui/relative_time_text.h"

#include <QWidget>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quillnest {

class ApprovalCardColumn;
class ApprovalCardView;
class SectionTitle;

// "Offene Anfragen" in the dashboard and in a session's detail: the title
// with the count, the bulk buttons from two requests on, and one compact
// card with its buttons per request. Hidden while nothing waits.
class PendingRequestsSection : public QWidget {
    Q_OBJECT
public:
    using PendingRequest = std::pair<CDApprovalRequest, std::optional<CDSession>>;

    explicit PendingRequestsSection(QWidget* parent = nullptr);
    ~PendingRequestsSection() override;

    void setClock(RelativeTimeText::Clock clock);
    void setRequests(const std::vector<PendingRequest>& requests);
    QList<ApprovalCardView*> cards() const;

signals:
    void approveRequested(const quillnest::CDApprovalRequest& request);
    void denyRequested(const quillnest::CDApprovalRequest& request, const std::optional<QString>& reason);
    void approveAllRequested();
    void denyAllRequested();

private:
    ApprovalCardView* makeCard(const PendingRequest& pending, QWidget* parent);

    RelativeTimeText::Clock m_clock;
    SectionTitle* m_title;
    QWidget* m_bulkRow;
    std::unique_ptr<ApprovalCardColumn> m_cards;
};

} // namespace quillnest

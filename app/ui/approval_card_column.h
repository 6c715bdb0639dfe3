#pragma once

#include "core/cd_approval_request.h"
#include "core/cd_session.h"
#include "tandrel/uuid.h"

#include <QList>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

class QVBoxLayout;

namespace quillnest {

class ApprovalCardView;

// A column of pending-request cards kept in step with a list of requests: a
// card stays while its request is listed (showing its newest value and
// keeping what the user expanded), new requests get new cards, gone ones
// lose theirs. Rebuilding the whole column on every report of the
// application state would churn memory and lose the user's place.
class ApprovalCardColumn {
public:
    using PendingRequest = std::pair<CDApprovalRequest, std::optional<CDSession>>;
    using Factory = std::function<ApprovalCardView*(const PendingRequest&)>;

    ApprovalCardColumn(QVBoxLayout* layout, Factory makeCard);

    void sync(const std::vector<PendingRequest>& requests);
    QList<ApprovalCardView*> cards() const;

private:
    void place(ApprovalCardView* card, int index);

    QVBoxLayout* m_layout;
    Factory m_makeCard;
    std::map<tandrel::Uuid, ApprovalCardView*> m_cards;
};

} // namespace quillnest

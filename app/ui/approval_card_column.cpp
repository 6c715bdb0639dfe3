#include "ui/approval_card_column.h"

#include "ui/approval_card_view.h"
#include "ui/view_style.h"

#include <QVBoxLayout>
#include <set>

namespace quillnest {

ApprovalCardColumn::ApprovalCardColumn(QVBoxLayout* layout, Factory makeCard)
    : m_layout(layout)
    , m_makeCard(std::move(makeCard)) {}

void ApprovalCardColumn::sync(const std::vector<PendingRequest>& requests) {
    std::set<tandrel::Uuid> listed;
    for (const auto& [request, session] : requests)
        listed.insert(request.requestId);
    std::erase_if(m_cards, [this, &listed](const auto& entry) {
        if (listed.contains(entry.first))
            return false;
        // The card may be the one whose button decided it: deleted once that click is over.
        m_layout->removeWidget(entry.second);
        discardLater(entry.second);
        return true;
    });
    int index = 0;
    for (const PendingRequest& pending : requests) {
        ApprovalCardView*& card = m_cards[pending.first.requestId];
        if (card) {
            card->setRequest(pending.first, pending.second);
            m_layout->removeWidget(card);
        } else {
            card = m_makeCard(pending);
        }
        m_layout->insertWidget(index++, card);
    }
}

QList<ApprovalCardView*> ApprovalCardColumn::cards() const {
    QList<ApprovalCardView*> cards;
    for (int index = 0; index < m_layout->count(); ++index)
        if (auto* card = qobject_cast<ApprovalCardView*>(m_layout->itemAt(index)->widget()))
            cards.append(card);
    return cards;
}

} // namespace quillnest

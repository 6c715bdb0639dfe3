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
        if (card)
            card->setRequest(pending.first, pending.second);
        else
            card = m_makeCard(pending);
        place(card, index++);
    }
}

// Moves a card only when it is elsewhere: a card taken out and put back is a
// change that the layout and assistive tools would have to follow.
void ApprovalCardColumn::place(ApprovalCardView* card, int index) {
    if (m_layout->indexOf(card) == index)
        return;
    m_layout->removeWidget(card);
    m_layout->insertWidget(index, card);
    // A widget added to a visible list is shown only by a queued call; until
    // then the list's layout leaves it out, and its height would be that of
    // the cards before it.
    card->show();
}

QList<ApprovalCardView*> ApprovalCardColumn::cards() const {
    return widgetsIn<ApprovalCardView>(m_layout);
}

} // namespace quillnest

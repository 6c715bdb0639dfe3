#include "ui/pending_requests_section.h"

#include "ui/approval_card_column.h"
#include "ui/approval_card_view.h"
#include "ui/section_title.h"
#include "ui/theme_color.h"
#include "ui/view_style.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillnest {
namespace {

constexpr int bulkButtonPadding = 10;

} // namespace

PendingRequestsSection::PendingRequestsSection(QWidget* parent)
    : QWidget(parent)
    , m_title(new SectionTitle(QStringLiteral("Offene Anfragen"), QStringLiteral("exclamationmark.shield"), this))
    , m_bulkRow(new QWidget(this)) {
    setObjectName(QStringLiteral("pendingSection"));
    setAccessibleName(QStringLiteral("Offene Anfragen"));
    auto* bulk = new QHBoxLayout(m_bulkRow);
    bulk->setContentsMargins(0, 0, 0, 0);
    auto* denyAll = makeDecisionButton(QStringLiteral("Alle ablehnen"), QStringLiteral("denyAllButton"), false,
                                       themeColor(ThemeColor::red), bulkButtonPadding, m_bulkRow);
    auto* approveAll = makeDecisionButton(QStringLiteral("Alle genehmigen"), QStringLiteral("approveAllButton"), true,
                                          themeColor(ThemeColor::green), bulkButtonPadding, m_bulkRow);
    connect(denyAll, &QPushButton::clicked, this, &PendingRequestsSection::denyAllRequested);
    connect(approveAll, &QPushButton::clicked, this, &PendingRequestsSection::approveAllRequested);
    bulk->addWidget(denyAll);
    bulk->addWidget(approveAll);

    auto* top = new QHBoxLayout;
    top->addWidget(m_title);
    top->addStretch();
    top->addWidget(m_bulkRow);
    auto* cards = new QWidget(this);
    auto* cardColumn = new QVBoxLayout(cards);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    cardColumn->setSpacing(8);
    m_cards = std::make_unique<ApprovalCardColumn>(
        cardColumn, [this, cards](const PendingRequest& pending) { return makeCard(pending, cards); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addLayout(top);
    layout->addWidget(cards);
    setRequests({});
}

PendingRequestsSection::~PendingRequestsSection() = default;

void PendingRequestsSection::setClock(RelativeTimeText::Clock clock) {
    m_clock = std::move(clock);
    for (ApprovalCardView* card : cards())
        card->setClock(m_clock);
}

ApprovalCardView* PendingRequestsSection::makeCard(const PendingRequest& pending, QWidget* parent) {
    auto* card = new ApprovalCardView(pending.first, pending.second, ApprovalCardView::Style::compact, true, parent);
    // The cards keep the desktop's colours, so that their texts stay readable on their own surface.
    card->setPalette(QGuiApplication::palette());
    if (m_clock)
        card->setClock(m_clock);
    connect(card, &ApprovalCardView::approveRequested, this, &PendingRequestsSection::approveRequested);
    connect(card, &ApprovalCardView::denyRequested, this, &PendingRequestsSection::denyRequested);
    return card;
}

void PendingRequestsSection::setRequests(const std::vector<PendingRequest>& requests) {
    m_cards->sync(requests);
    const auto count = static_cast<qint64>(requests.size());
    m_title->setBadge(count);
    m_bulkRow->setVisible(count >= 2);
    setVisible(count > 0);
}

QList<ApprovalCardView*> PendingRequestsSection::cards() const {
    return m_cards->cards();
}

} // namespace quillnest

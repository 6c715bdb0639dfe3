#include "web/approval_board.h"

#include "core/cloud_sync_manager.h"
#include "core/qt_convert.h"
#include "platform/postgres_record_store.h"

#include <algorithm>

namespace quillnest {

namespace {

constexpr auto recentWindow = std::chrono::hours(1);

} // namespace

ApprovalBoard::ApprovalBoard(PostgresConnection& connection, Clock clock)
    : m_connection(connection)
    , m_clock(std::move(clock)) {}

CloudResult<BoardSnapshot> ApprovalBoard::snapshot() {
    BoardSnapshot board;
    board.now = m_clock();
    auto pending = query({statusField(tandrel::ApprovalStatus::pending)}, "createdAt", pendingLimit);
    if (!pending.ok()) {
        return CloudResult<BoardSnapshot>::failure(pending.error());
    }
    auto decided = query({statusField(tandrel::ApprovalStatus::approved), statusField(tandrel::ApprovalStatus::denied),
                          statusField(tandrel::ApprovalStatus::expired)},
                         "respondedAt", recentLimit);
    if (!decided.ok()) {
        return CloudResult<BoardSnapshot>::failure(decided.error());
    }
    board.pending = pending.value();
    const tandrel::Timestamp cutOff = toTimestamp(board.now) - recentWindow;
    std::copy_if(
        decided.value().begin(), decided.value().end(), std::back_inserter(board.recentlyDecided),
        [cutOff](const CloudApprovalRecord& record) { return record.respondedAt && *record.respondedAt >= cutOff; });
    return CloudResult<BoardSnapshot>::success(std::move(board));
}

CloudResult<DecisionOutcome> ApprovalBoard::decide(RemoteDecision decision) {
    decision.respondedAt = m_clock();
    const CloudResult<CloudSaveOutcome> saved = postgres_record_store::updateRecord(m_connection, decision.change());
    if (saved.ok() && saved.value() == CloudSaveOutcome::saved) {
        return CloudResult<DecisionOutcome>::success({DecisionOutcome::Kind::decided, std::nullopt});
    }
    // A missing record is an error of the update; reading the record tells it
    // from a failing database without reading the error text.
    const CloudResult<DecisionOutcome> outcome = outcomeOfUnchanged(decision.requestId);
    if (!saved.ok() && outcome.ok() && outcome.value().kind != DecisionOutcome::Kind::notFound) {
        return CloudResult<DecisionOutcome>::failure(saved.error());
    }
    return outcome;
}

CloudResult<DecisionOutcome> ApprovalBoard::outcomeOfUnchanged(const QString& requestId) {
    CloudQuery byName;
    byName.recordType = QLatin1String(CloudSyncManager::recordType);
    byName.matchField = QStringLiteral("requestId");
    byName.values = {requestId};
    byName.sortedDescendingBy = QStringLiteral("createdAt");
    byName.limit = 1;
    const auto records = postgres_record_store::selectRecords(m_connection, byName);
    if (!records.ok()) {
        return CloudResult<DecisionOutcome>::failure(records.error());
    }
    if (records.value().empty()) {
        return CloudResult<DecisionOutcome>::success({DecisionOutcome::Kind::notFound, std::nullopt});
    }
    // A record whose request id is no UUID answers no request.
    auto record = CloudApprovalRecord::fromCloudRecord(records.value().front(), toTimestamp(m_clock()));
    if (!record) {
        return CloudResult<DecisionOutcome>::success({DecisionOutcome::Kind::notFound, std::nullopt});
    }
    return CloudResult<DecisionOutcome>::success({DecisionOutcome::Kind::alreadyDecided, std::move(record)});
}

CloudResult<std::vector<CloudApprovalRecord>> ApprovalBoard::query(const QStringList& statuses, const char* sortField,
                                                                   int limit) {
    using Records = std::vector<CloudApprovalRecord>;
    CloudQuery query;
    query.recordType = QLatin1String(CloudSyncManager::recordType);
    query.matchField = QStringLiteral("status");
    query.values = statuses;
    query.sortedDescendingBy = QLatin1String(sortField);
    query.limit = limit;
    const auto records = postgres_record_store::selectRecords(m_connection, query);
    if (!records.ok()) {
        return CloudResult<Records>::failure(records.error());
    }
    const tandrel::Timestamp now = toTimestamp(m_clock());
    Records converted;
    converted.reserve(records.value().size());
    for (const CloudRecord& record : records.value()) {
        // A record whose request id is no UUID is no request to show or decide.
        if (auto approval = CloudApprovalRecord::fromCloudRecord(record, now)) {
            converted.push_back(std::move(*approval));
        }
    }
    return CloudResult<Records>::success(std::move(converted));
}

} // namespace quillnest

#pragma once

#include "core/cloud_approval_record.h"
#include "platform/cloud_result.h"

#include <QDateTime>
#include <functional>
#include <optional>
#include <vector>

namespace quillnest {

class PostgresConnection;

// What the page shows: the open requests, newest first, and the requests
// decided within the last hour, latest decision first.
struct BoardSnapshot {
    std::vector<CloudApprovalRecord> pending;
    std::vector<CloudApprovalRecord> recentlyDecided;
    QDateTime now;
};

// How a decision ended. alreadyDecided carries the record as another device
// or the computer left it.
struct DecisionOutcome {
    enum class Kind { decided, alreadyDecided, notFound };

    Kind kind = Kind::decided;
    std::optional<CloudApprovalRecord> current;
};

// The approval records as the web page reads and decides them. Uses the
// connection from the caller's thread only.
class ApprovalBoard {
public:
    using Clock = std::function<QDateTime()>;

    static constexpr int pendingLimit = 200;
    static constexpr int recentLimit = 50;

    ApprovalBoard(PostgresConnection& connection, Clock clock);

    CloudResult<BoardSnapshot> snapshot();
    // Writes the decision with the same conditional update as quillnest-remote;
    // its respondedAt is set from the clock.
    CloudResult<DecisionOutcome> decide(RemoteDecision decision);

private:
    CloudResult<std::vector<CloudApprovalRecord>> query(const QStringList& statuses, const char* sortField, int limit);
    CloudResult<DecisionOutcome> outcomeOfUnchanged(const QString& requestId);

    PostgresConnection& m_connection;
    Clock m_clock;
};

} // namespace quillnest

#include "core/cloud_sync_manager.h"

#include "core/diagnostics.h"
#include "core/qt_convert.h"

#include <QTimeZone>
#include <cstdio>

namespace quillnest {

namespace {

void setOptional(CloudFields& fields, const char* name, const std::optional<std::string>& text) {
    if (text) {
        fields[QLatin1String(name)] = toQString(*text);
    }
}

CloudFields uploadFields(const tandrel::ToolApprovalRequest& request, const std::optional<CloudSessionDetails>& session,
                         const std::string& hostName) {
    CloudFields fields{
        {QStringLiteral("requestId"), toQString(request.id.toString())},
        {QStringLiteral("sessionId"), toQString(request.sessionId)},
        {QStringLiteral("eventType"), toQString(tandrel::rawValue(request.eventType))},
        {QStringLiteral("toolName"), toQString(request.toolName)},
        {QStringLiteral("summaryText"), toQString(request.summary())},
        {QStringLiteral("riskLevel"), toQString(tandrel::rawValue(request.riskLevel))},
        {QStringLiteral("status"), toQString(tandrel::rawValue(request.status))},
        {QStringLiteral("createdAt"), toQDateTime(request.createdAt)},
        {QStringLiteral("deviceName"), toQString(session ? session->deviceName : hostName)},
    };
    setOptional(fields, "workingDirectory",
                request.workingDirectory ? request.workingDirectory
                                         : (session ? session->workingDirectory : std::nullopt));
    if (session) {
        setOptional(fields, "chatSummary", session->chatSummary);
        setOptional(fields, "transcriptSnippetsJSON", session->transcriptSnippetsData);
    }
    setOptional(fields, "lastAssistantMessage", request.lastAssistantMessage);
    setOptional(fields, "elicitationMessage", request.elicitationMessage);
    return fields;
}

CloudStatus statusOf(const CloudResult<CloudSaveOutcome>& result) {
    return result.ok() ? cloudSuccess() : CloudStatus::failure(result.error());
}

} // namespace

CloudSyncManager::CloudSyncManager(std::unique_ptr<CloudDatabase> database, std::string hostName, Clock clock,
                                   QObject* parent)
    : QObject(parent)
    , m_database(std::move(database))
    , m_hostName(std::move(hostName))
    , m_clock(std::move(clock)) {}

CloudSyncManager::~CloudSyncManager() = default;

void CloudSyncManager::upload(const tandrel::ToolApprovalRequest& request,
                              const std::optional<CloudSessionDetails>& session, Completion completion) {
    CloudRecordChange change;
    change.kind = CloudRecordChange::Kind::create;
    change.recordType = QLatin1String(recordType);
    change.recordName = toQString(request.id.toString());
    change.fields = uploadFields(request, session, m_hostName);
    const QString requestId = change.recordName;
    saveTracked(change, [requestId, completion = std::move(completion)](const CloudStatus& status) {
        printDiagnostic(status.ok() ? QStringLiteral("CloudKit upload OK: ") + requestId
                                    : QStringLiteral("CloudKit upload FAILED: ") + status.error());
        if (completion) {
            completion(status);
        }
    });
}

void CloudSyncManager::markResponded(const tandrel::Uuid& requestId, bool approved, const std::string& responder,
                                     const std::optional<std::string>& denyReason, Completion completion) {
    CloudRecordChange change;
    change.kind = CloudRecordChange::Kind::update;
    change.recordType = QLatin1String(recordType);
    change.recordName = toQString(requestId.toString());
    change.fields = decisionFields(approved, now(), toQString(responder),
                                   denyReason ? std::optional(toQString(*denyReason)) : std::nullopt);
    saveTracked(change, std::move(completion));
}

void CloudSyncManager::markExpired(const tandrel::Uuid& requestId, Completion completion) {
    CloudRecordChange change;
    change.kind = CloudRecordChange::Kind::update;
    change.recordType = QLatin1String(recordType);
    change.recordName = toQString(requestId.toString());
    change.fields = {
        {QStringLiteral("status"), statusField(tandrel::ApprovalStatus::expired)},
        {QStringLiteral("respondedAt"), now()},
    };
    change.onlyWhile = std::pair{QStringLiteral("status"), statusField(tandrel::ApprovalStatus::pending)};
    m_database->saveRecord(change, this,
                           [completion = std::move(completion)](const CloudResult<CloudSaveOutcome>& result) {
                               if (completion) {
                                   completion(statusOf(result));
                               }
                           });
}

// Asking by id, not for the newest few decisions, keeps a decision from being
// crowded out by others while its request waits.
void CloudSyncManager::fetchRespondedRecords(const std::vector<tandrel::Uuid>& requestIds,
                                             RecordsCompletion completion) {
    CloudQuery query;
    query.recordType = QLatin1String(recordType);
    query.matchField = QStringLiteral("status");
    query.values = {statusField(tandrel::ApprovalStatus::approved), statusField(tandrel::ApprovalStatus::denied)};
    query.sortedDescendingBy = QStringLiteral("respondedAt");
    query.recordNames.emplace();
    for (const tandrel::Uuid& id : requestIds)
        query.recordNames->append(toQString(id.toString()));
    m_database->queryRecords(
        query, this, [this, completion = std::move(completion)](const CloudResult<std::vector<CloudRecord>>& result) {
            using Records = std::vector<CloudApprovalRecord>;
            if (!result.ok()) {
                printDiagnostic(QStringLiteral("CloudKit poll error: ") + result.error());
                completion(CloudResult<Records>::failure(result.error()));
                return;
            }
            const tandrel::Timestamp current = m_clock();
            Records records;
            records.reserve(result.value().size());
            for (const CloudRecord& record : result.value()) {
                if (auto approval = CloudApprovalRecord::fromCloudRecord(record, current))
                    records.push_back(std::move(*approval));
            }
            completion(CloudResult<Records>::success(std::move(records)));
        });
}

void CloudSyncManager::watchDecisions(QObject* context, std::function<void()> decided) {
    m_database->watchDecisions(context, std::move(decided));
}

void CloudSyncManager::saveTracked(const CloudRecordChange& change, Completion completion) {
    if (++m_savesInFlight == 1) {
        emit isSyncingChanged(true);
    }
    m_database->saveRecord(change, this,
                           [this, completion = std::move(completion)](const CloudResult<CloudSaveOutcome>& result) {
                               finishSave();
                               if (completion) {
                                   completion(statusOf(result));
                               }
                           });
}

void CloudSyncManager::finishSave() {
    if (--m_savesInFlight == 0) {
        emit isSyncingChanged(false);
    }
}

QDateTime CloudSyncManager::now() const {
    return toQDateTime(m_clock());
}

} // namespace quillnest

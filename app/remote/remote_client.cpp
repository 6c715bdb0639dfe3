#include "remote/remote_client.h"

#include "core/cloud_approval_record.h"
#include "core/cloud_sync_manager.h"
#include "core/qt_convert.h"
#include "tandrel/timestamp.h"

#include <QTimeZone>
#include <cstdio>

namespace quillnest {

namespace {

void printLine(FILE* stream, const QString& line) {
    std::fputs(line.toUtf8().append('\n').constData(), stream);
    std::fflush(stream);
}

// One tab-separated line per record, so scripts can cut out the request id.
QString listLine(const CloudApprovalRecord& record) {
    return QStringList{toQString(record.requestId.toString()),
                       toQString(tandrel::formatIsoTimestamp(record.createdAt)),
                       toQString(record.riskLevel),
                       toQString(record.toolName),
                       toQString(record.deviceName.value_or("")),
                       toQString(record.summaryText)}
        .join(QLatin1Char('\t'));
}

} // namespace

RemoteClient::RemoteClient(std::unique_ptr<CloudDatabase> database, QObject* parent)
    : QObject(parent)
    , m_database(std::move(database)) {}

void RemoteClient::run(const RemoteCommand& command) {
    if (command.action == RemoteCommand::Action::listPending) {
        listPending();
    } else {
        decide(command);
    }
}

void RemoteClient::listPending() {
    CloudQuery query;
    query.recordType = QLatin1String(CloudSyncManager::recordType);
    query.matchField = QStringLiteral("status");
    query.values = {statusField(tandrel::ApprovalStatus::pending)};
    query.sortedDescendingBy = QStringLiteral("createdAt");
    m_database->queryRecords(query, this, [this](const CloudResult<std::vector<CloudRecord>>& result) {
        if (!result.ok()) {
            fail(result.error());
            return;
        }
        const tandrel::Timestamp now = tandrel::currentTime();
        for (const CloudRecord& record : result.value()) {
            printLine(stdout, listLine(CloudApprovalRecord::fromCloudRecord(record, now)));
        }
        emit finished(0);
    });
}

void RemoteClient::decide(const RemoteCommand& command) {
    const bool approve = command.action == RemoteCommand::Action::approve;
    const RemoteDecision decision{toQString(command.requestId.toString()), approve, command.responder,
                                  command.denyReason, QDateTime::currentDateTimeUtc()};
    const CloudRecordChange change = decision.change();
    const QString requestId = change.recordName;
    m_database->saveRecord(change, this, [this, approve, requestId](const CloudResult<CloudSaveOutcome>& result) {
        if (!result.ok()) {
            fail(result.error());
        } else if (result.value() == CloudSaveOutcome::leftUnchanged) {
            fail(QStringLiteral("Anfrage ist nicht mehr offen: ") + requestId);
        } else {
            printLine(stdout, (approve ? QStringLiteral("Genehmigt: ") : QStringLiteral("Abgelehnt: ")) + requestId);
            emit finished(0);
        }
    });
}

void RemoteClient::fail(const QString& message) {
    printLine(stderr, message);
    emit finished(1);
}

} // namespace quillnest

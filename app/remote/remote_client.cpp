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

// Fields come from the agent and from other devices: a line break or a tab
// in one would forge further rows or columns, and other control characters
// would drive the terminal. They are written as escapes, and so is the
// backslash, so that one request is one line and the escapes stay readable.
QString escapedField(const QString& text) {
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar character : text) {
        const char16_t unit = character.unicode();
        if (unit == u'\\')
            escaped += QStringLiteral("\\\\");
        else if (unit == u'\n')
            escaped += QStringLiteral("\\n");
        else if (unit == u'\t')
            escaped += QStringLiteral("\\t");
        else if (unit == u'\r')
            escaped += QStringLiteral("\\r");
        else if (unit < 0x20 || (unit >= 0x7F && unit < 0xA0) || unit == 0x2028 || unit == 0x2029)
            escaped += QStringLiteral("\\u%1").arg(static_cast<uint>(unit), 4, 16, QLatin1Char('0'));
        else
            escaped += character;
    }
    return escaped;
}

// One tab-separated line per record, so scripts can cut out the request id.
QString listLine(const CloudApprovalRecord& record) {
    QStringList fields{toQString(record.requestId.toString()),
                       toQString(tandrel::formatIsoTimestamp(record.createdAt)),
                       toQString(record.riskLevel),
                       toQString(record.toolName),
                       toQString(record.deviceName.value_or("")),
                       toQString(record.summaryText)};
    for (QString& field : fields)
        field = escapedField(field);
    return fields.join(QLatin1Char('\t'));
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
            if (const auto approval = CloudApprovalRecord::fromCloudRecord(record, now))
                printLine(stdout, listLine(*approval));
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

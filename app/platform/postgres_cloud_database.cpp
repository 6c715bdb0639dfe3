#include "platform/postgres_cloud_database.h"

#include "platform/postgres_connection.h"
#include "platform/postgres_record_table.h"

#include <QFutureWatcher>
#include <QPromise>

namespace quillnest {

namespace {

QString recordNotFound(const QString& recordName) {
    return QStringLiteral("Record not found: ") + recordName;
}

constexpr const char* uniqueViolation = "23505";

CloudResult<CloudSaveOutcome> insertRecord(PostgresConnection& connection, const CloudRecordChange& change) {
    const CloudResult<PostgresStatement> statement = postgres_record_table::insertStatement(change);
    if (!statement.ok()) {
        return CloudResult<CloudSaveOutcome>::failure(statement.error());
    }
    const CloudResult<PostgresRows> rows = connection.execute(statement.value());
    if (!rows.ok()) {
        if (connection.lastSqlState() == uniqueViolation) {
            return CloudResult<CloudSaveOutcome>::failure(QStringLiteral("Record already exists: ") +
                                                          change.recordName);
        }
        return CloudResult<CloudSaveOutcome>::failure(rows.error());
    }
    return CloudResult<CloudSaveOutcome>::success(CloudSaveOutcome::saved);
}

CloudResult<CloudSaveOutcome> updateRecord(PostgresConnection& connection, const CloudRecordChange& change) {
    const CloudResult<PostgresStatement> statement = postgres_record_table::updateStatement(change);
    if (!statement.ok()) {
        return CloudResult<CloudSaveOutcome>::failure(statement.error());
    }
    const CloudResult<PostgresRows> rows = connection.execute(statement.value());
    if (!rows.ok()) {
        return CloudResult<CloudSaveOutcome>::failure(rows.error());
    }
    const PGresult* counts = rows.value().get();
    if (QByteArray(PQgetvalue(counts, 0, 0)).toLongLong() == 0) {
        return CloudResult<CloudSaveOutcome>::failure(recordNotFound(change.recordName));
    }
    const bool changed = QByteArray(PQgetvalue(counts, 0, 1)).toLongLong() > 0;
    return CloudResult<CloudSaveOutcome>::success(changed ? CloudSaveOutcome::saved : CloudSaveOutcome::leftUnchanged);
}

CloudResult<CloudRecord> selectRecord(PostgresConnection& connection, const QString& recordName) {
    const CloudResult<PostgresRows> rows = connection.execute(postgres_record_table::selectByNameStatement(recordName));
    if (!rows.ok()) {
        return CloudResult<CloudRecord>::failure(rows.error());
    }
    if (PQntuples(rows.value().get()) == 0) {
        return CloudResult<CloudRecord>::failure(recordNotFound(recordName));
    }
    return CloudResult<CloudRecord>::success(postgres_record_table::recordFromRow(rows.value().get(), 0));
}

CloudResult<std::vector<CloudRecord>> selectRecords(PostgresConnection& connection, const CloudQuery& query) {
    using Records = std::vector<CloudRecord>;
    const CloudResult<PostgresStatement> statement = postgres_record_table::queryStatement(query);
    if (!statement.ok()) {
        return CloudResult<Records>::failure(statement.error());
    }
    const CloudResult<PostgresRows> rows = connection.execute(statement.value());
    if (!rows.ok()) {
        return CloudResult<Records>::failure(rows.error());
    }
    Records records;
    const int count = PQntuples(rows.value().get());
    records.reserve(static_cast<std::size_t>(count));
    for (int row = 0; row < count; ++row) {
        records.push_back(postgres_record_table::recordFromRow(rows.value().get(), row));
    }
    return CloudResult<Records>::success(std::move(records));
}

} // namespace

PostgresCloudDatabase::PostgresCloudDatabase(const QString& url)
    : m_connection(std::make_shared<PostgresConnection>(url))
    , m_worker(std::make_unique<QObject>()) {
    m_thread.setObjectName(QStringLiteral("cloud-database"));
    m_worker->moveToThread(&m_thread);
    m_thread.start();
}

PostgresCloudDatabase::~PostgresCloudDatabase() {
    // Calls still queued are dropped; their callers hear that the database closed.
    m_thread.quit();
    m_thread.wait();
}

template <typename T>
void PostgresCloudDatabase::runOnWorker(QObject* context, std::function<void(const CloudResult<T>&)> callback,
                                        std::function<CloudResult<T>(PostgresConnection&)> work) {
    // The watcher belongs to context, so the result reaches context's thread
    // and goes nowhere once context is destroyed.
    auto promise = std::make_shared<QPromise<CloudResult<T>>>();
    auto* watcher = new QFutureWatcher<CloudResult<T>>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, callback = std::move(callback)] {
        const QFuture<CloudResult<T>> future = watcher->future();
        watcher->deleteLater();
        callback(future.resultCount() > 0 ? future.result()
                                          : CloudResult<T>::failure(QStringLiteral("The cloud database was closed")));
    });
    watcher->setFuture(promise->future());
    promise->start();
    QMetaObject::invokeMethod(
        m_worker.get(),
        [promise, connection = m_connection, work = std::move(work)] {
            promise->addResult(work(*connection));
            promise->finish();
        },
        Qt::QueuedConnection);
}

void PostgresCloudDatabase::saveRecord(const CloudRecordChange& change, QObject* context, SaveCallback callback) {
    runOnWorker<CloudSaveOutcome>(context, std::move(callback), [change](PostgresConnection& connection) {
        return change.kind == CloudRecordChange::Kind::create ? insertRecord(connection, change)
                                                              : updateRecord(connection, change);
    });
}

void PostgresCloudDatabase::fetchRecord(const QString& recordName, QObject* context, FetchCallback callback) {
    runOnWorker<CloudRecord>(context, std::move(callback), [recordName](PostgresConnection& connection) {
        return selectRecord(connection, recordName);
    });
}

void PostgresCloudDatabase::queryRecords(const CloudQuery& query, QObject* context, QueryCallback callback) {
    runOnWorker<std::vector<CloudRecord>>(context, std::move(callback), [query](PostgresConnection& connection) {
        return selectRecords(connection, query);
    });
}

} // namespace quillnest

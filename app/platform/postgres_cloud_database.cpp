#include "platform/postgres_cloud_database.h"

#include "platform/postgres_connection.h"
#include "platform/postgres_decision_listener.h"
#include "platform/postgres_record_store.h"

#include <QFutureWatcher>
#include <QPromise>

namespace quillnest {

PostgresCloudDatabase::PostgresCloudDatabase(const QString& url, PostgresTimeLimits limits)
    : m_connection(std::make_shared<PostgresConnection>(url, limits.callTimeout))
    , m_listener(new PostgresDecisionListener(m_connection, limits.reconnectDelay)) {
    m_thread.setObjectName(QStringLiteral("cloud-database"));
    m_listener->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_listener, &QObject::deleteLater);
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
        m_listener,
        [promise, listener = m_listener, connection = m_connection, work = std::move(work)] {
            listener->pause();
            promise->addResult(work(*connection));
            listener->resume();
            promise->finish();
        },
        Qt::QueuedConnection);
}

void PostgresCloudDatabase::saveRecord(const CloudRecordChange& change, QObject* context, SaveCallback callback) {
    runOnWorker<CloudSaveOutcome>(context, std::move(callback), [change](PostgresConnection& connection) {
        return change.kind == CloudRecordChange::Kind::create ? postgres_record_store::insertRecord(connection, change)
                                                              : postgres_record_store::updateRecord(connection, change);
    });
}

void PostgresCloudDatabase::fetchRecord(const QString& recordName, QObject* context, FetchCallback callback) {
    runOnWorker<CloudRecord>(context, std::move(callback), [recordName](PostgresConnection& connection) {
        return postgres_record_store::selectRecord(connection, recordName);
    });
}

void PostgresCloudDatabase::queryRecords(const CloudQuery& query, QObject* context, QueryCallback callback) {
    runOnWorker<std::vector<CloudRecord>>(context, std::move(callback), [query](PostgresConnection& connection) {
        return postgres_record_store::selectRecords(connection, query);
    });
}

void PostgresCloudDatabase::watchDecisions(QObject* context, std::function<void()> decided) {
    QObject::connect(m_listener, &PostgresDecisionListener::decided, context, std::move(decided));
    QMetaObject::invokeMethod(m_listener, &PostgresDecisionListener::start, Qt::QueuedConnection);
}

} // namespace quillnest

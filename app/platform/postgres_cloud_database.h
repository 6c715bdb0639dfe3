#pragma once

#include "platform/cloud_database.h"

#include <QThread>
#include <chrono>
#include <functional>
#include <memory>

namespace quillnest {

class PostgresConnection;
class PostgresDecisionListener;

// How long the database may take before it is given up on.
struct PostgresTimeLimits {
    // A call whose answer has not come by then fails, and its connection is
    // abandoned; the next call opens a new one.
    std::chrono::milliseconds callTimeout = std::chrono::seconds(30);
    // A listening connection that was lost is opened again after this delay.
    std::chrono::milliseconds reconnectDelay = std::chrono::seconds(2);
};

// The cloud database on a PostgreSQL server. One worker thread owns the
// connection and runs the calls one after another in the order they were
// made; between them, once decisions are watched, it listens on the same
// connection for the decisions the server announces.
class PostgresCloudDatabase final : public CloudDatabase {
public:
    // url is a libpq connection URI; TLS and authentication settings travel in it.
    explicit PostgresCloudDatabase(const QString& url, PostgresTimeLimits limits = {});
    ~PostgresCloudDatabase() override;

    void saveRecord(const CloudRecordChange& change, QObject* context, SaveCallback callback) override;
    void fetchRecord(const QString& recordName, QObject* context, FetchCallback callback) override;
    void queryRecords(const CloudQuery& query, QObject* context, QueryCallback callback) override;
    void watchDecisions(QObject* context, std::function<void()> decided) override;

private:
    template <typename T>
    void runOnWorker(QObject* context, std::function<void(const CloudResult<T>&)> callback,
                     std::function<CloudResult<T>(PostgresConnection&)> work);

    std::shared_ptr<PostgresConnection> m_connection;
    QThread m_thread;
    // Lives on the worker thread, runs the calls there and is deleted there as it ends.
    PostgresDecisionListener* m_listener;
};

} // namespace quillnest

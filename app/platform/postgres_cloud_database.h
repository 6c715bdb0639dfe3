#pragma once

#include "platform/cloud_database.h"

#include <QThread>
#include <functional>
#include <memory>

namespace quillnest {

class PostgresConnection;

// The cloud database on a PostgreSQL server. One worker thread owns the
// connection and runs the calls one after another in the order they were made.
class PostgresCloudDatabase final : public CloudDatabase {
public:
    // url is a libpq connection URI; TLS and authentication settings travel in it.
    explicit PostgresCloudDatabase(const QString& url);
    ~PostgresCloudDatabase() override;

    void saveRecord(const CloudRecordChange& change, QObject* context, SaveCallback callback) override;
    void fetchRecord(const QString& recordName, QObject* context, FetchCallback callback) override;
    void queryRecords(const CloudQuery& query, QObject* context, QueryCallback callback) override;

private:
    template <typename T>
    void runOnWorker(QObject* context, std::function<void(const CloudResult<T>&)> callback,
                     std::function<CloudResult<T>(PostgresConnection&)> work);

    std::shared_ptr<PostgresConnection> m_connection;
    QThread m_thread;
    std::unique_ptr<QObject> m_worker;
};

} // namespace quillnest

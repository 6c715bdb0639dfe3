#pragma once

#include "platform/secret_store.h"

#include <QObject>
#include <chrono>
#include <deque>
#include <functional>

class QTimer;

namespace QKeychain {
class Job;
}

namespace quillnest {

// One generic-password item in the platform keychain (Secret Service on
// Linux) through QtKeychain. Jobs run one after another so that a removal
// never overtakes an earlier write. A locked keyring can hold a job on a
// password prompt indefinitely, so a job that has not finished within the
// timeout counts as failed and the next one starts.
class QtKeychainSecretStore : public QObject, public SecretStore {
    Q_OBJECT
public:
    explicit QtKeychainSecretStore(QString service, std::chrono::milliseconds jobTimeout = std::chrono::seconds(5),
                                   QObject* parent = nullptr);

    void read(QObject* context, ReadCallback done) override;
    void write(const QString& secret) override;
    void remove() override;

private:
    struct QueuedJob {
        QKeychain::Job* job;
        std::function<void(QKeychain::Job*, bool succeeded)> finished;
    };

    void enqueue(QKeychain::Job* job, std::function<void(QKeychain::Job*, bool)> finished);
    void startNext();
    void finishCurrent(bool succeeded);

    QString m_service;
    std::chrono::milliseconds m_jobTimeout;
    std::deque<QueuedJob> m_queue;
    bool m_running = false;
    QTimer* m_timeout;
};

} // namespace quillnest

#include "platform/qt_keychain_secret_store.h"

#include <QPointer>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace quillnest {

namespace {

// The item is identified by its service alone; QtKeychain still wants a key.
const QString itemKey;

} // namespace

std::shared_ptr<SecretStore> makeTokenSecretStore() {
    return std::make_shared<QtKeychainSecretStore>(QStringLiteral("org.quillnest.Quillnest.claude-token"));
}

QtKeychainSecretStore::QtKeychainSecretStore(QString service, std::chrono::milliseconds jobTimeout, QObject* parent)
    : QObject(parent)
    , m_service(std::move(service))
    , m_jobTimeout(jobTimeout)
    , m_timeout(new QTimer(this)) {
    m_timeout->setSingleShot(true);
    connect(m_timeout, &QTimer::timeout, this, [this] { finishCurrent(false); });
}

void QtKeychainSecretStore::read(QObject* context, ReadCallback done) {
    auto* job = new QKeychain::ReadPasswordJob(m_service, this);
    job->setKey(itemKey);
    enqueue(job, [context = QPointer(context), done = std::move(done)](QKeychain::Job* finishedJob, bool succeeded) {
        const auto* readJob = static_cast<QKeychain::ReadPasswordJob*>(finishedJob);
        std::optional<QString> secret;
        if (succeeded && readJob->error() == QKeychain::NoError)
            secret = readJob->textData();
        if (context)
            QMetaObject::invokeMethod(context, [done, secret] { done(secret); });
    });
}

void QtKeychainSecretStore::write(const QString& secret) {
    auto* job = new QKeychain::WritePasswordJob(m_service, this);
    job->setKey(itemKey);
    job->setTextData(secret);
    enqueue(job, [](QKeychain::Job*, bool) {});
}

void QtKeychainSecretStore::remove() {
    auto* job = new QKeychain::DeletePasswordJob(m_service, this);
    job->setKey(itemKey);
    enqueue(job, [](QKeychain::Job*, bool) {});
}

void QtKeychainSecretStore::enqueue(QKeychain::Job* job, std::function<void(QKeychain::Job*, bool)> finished) {
    job->setAutoDelete(false);
    m_queue.push_back({job, std::move(finished)});
    if (!m_running)
        startNext();
}

void QtKeychainSecretStore::startNext() {
    if (m_queue.empty())
        return;
    m_running = true;
    QKeychain::Job* job = m_queue.front().job;
    connect(job, &QKeychain::Job::finished, this, [this] { finishCurrent(true); });
    m_timeout->start(m_jobTimeout);
    job->start();
}

void QtKeychainSecretStore::finishCurrent(bool succeeded) {
    m_timeout->stop();
    QueuedJob current = std::move(m_queue.front());
    m_queue.pop_front();
    m_running = false;
    current.job->disconnect(this);
    // The callback may queue the next job itself, which then already runs.
    current.finished(current.job, succeeded);
    // A timed-out job may still be talking to the keyring: it stays a child of
    // the store, deleted once it ends or with the store.
    if (succeeded)
        current.job->deleteLater();
    else
        connect(current.job, &QKeychain::Job::finished, current.job, &QObject::deleteLater);
    if (!m_running)
        startNext();
}

} // namespace quillnest

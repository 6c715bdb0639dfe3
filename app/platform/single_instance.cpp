#include "platform/single_instance.h"

#include <QLocalSocket>
#include <unistd.h>

namespace quillnest {
namespace {

constexpr int connectTimeoutMs = 1000;
const QByteArray showRequest = QByteArrayLiteral("show\n");

} // namespace

QString SingleInstance::defaultName() {
    return QStringLiteral("org.quillnest.Quillnest-%1").arg(getuid());
}

SingleInstance::SingleInstance(QString name, QObject* parent)
    : QObject(parent)
    , m_name(std::move(name)) {
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* connection = m_server.nextPendingConnection()) {
            connect(connection, &QLocalSocket::readyRead, this, [this, connection] { readRequest(connection); });
            connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
        }
    });
}

bool SingleInstance::claim() {
    if (askRunningInstance())
        return false;
    // Without the socket a later instance cannot find this one, but this
    // one still runs: refusing to start would be worse.
    if (!listen())
        qWarning("Single-instance socket unavailable: %s", qPrintable(m_server.errorString()));
    return true;
}

bool SingleInstance::askRunningInstance() {
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(connectTimeoutMs))
        return false;
    socket.write(showRequest);
    const bool delivered = socket.waitForBytesWritten(connectTimeoutMs);
    socket.disconnectFromServer();
    return delivered;
}

// A socket left behind by an instance that crashed answers no one; it is
// removed so that this instance can take its place.
bool SingleInstance::listen() {
    if (m_server.listen(m_name))
        return true;
    QLocalServer::removeServer(m_name);
    return m_server.listen(m_name);
}

void SingleInstance::readRequest(QLocalSocket* connection) {
    while (connection->canReadLine()) {
        if (connection->readLine() == showRequest)
            emit showRequested();
    }
}

} // namespace quillnest

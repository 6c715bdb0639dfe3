#include "platform/single_instance.h"

#include <QByteArray>
#include <QFile>
#include <QLocalSocket>
#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace quillnest {
namespace {

constexpr int connectTimeoutMs = 1000;
const QByteArray showRequest = QByteArrayLiteral("show\n");
const auto socketName = QStringLiteral("quillnest.socket");

// A socket's path must fit sockaddr_un, terminating zero included.
bool fitsASocketAddress(const QString& path) {
    return static_cast<std::size_t>(QFile::encodeName(path).size()) < sizeof(sockaddr_un::sun_path);
}

// The directory exists, is no link, is ours and nobody else may enter it.
bool isPrivateDirectory(const QByteArray& directory) {
    struct stat status {};
    return ::lstat(directory.constData(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::getuid() &&
           (status.st_mode & 0077) == 0;
}

std::optional<QString> privateDirectoryUnder(const QString& base) {
    const QByteArray directory =
        QFile::encodeName(base) + QByteArrayLiteral("/quillnest-") + QByteArray::number(::getuid());
    if (::mkdir(directory.constData(), 0700) != 0 && errno != EEXIST)
        return std::nullopt;
    if (!isPrivateDirectory(directory))
        return std::nullopt;
    return QFile::decodeName(directory);
}

// The user id of the process at the other end of a connected socket.
std::optional<uid_t> peerUser(const QLocalSocket& socket) {
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    if (::getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return std::nullopt;
    return credentials.uid;
}

bool isSameUser(const QLocalSocket& socket) {
    return peerUser(socket) == ::getuid();
}

} // namespace

std::optional<QString> SingleInstance::defaultPath() {
    return socketPath(qEnvironmentVariable("XDG_RUNTIME_DIR"), QStringLiteral("/tmp"));
}

std::optional<QString> SingleInstance::socketPath(const QString& runtimeDirectory, const QString& fallbackBase) {
    if (!runtimeDirectory.isEmpty()) {
        const QString path = runtimeDirectory + QLatin1Char('/') + socketName;
        if (fitsASocketAddress(path))
            return path;
    }
    const auto fallback = privateDirectoryUnder(fallbackBase);
    if (!fallback || !fitsASocketAddress(*fallback + QLatin1Char('/') + socketName))
        return std::nullopt;
    return *fallback + QLatin1Char('/') + socketName;
}

SingleInstance::SingleInstance(std::optional<QString> path, QObject* parent)
    : QObject(parent)
    , m_path(std::move(path)) {
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* connection = m_server.nextPendingConnection())
            accept(connection);
    });
}

bool SingleInstance::claim() {
    if (!m_path) {
        qWarning("No private place for the single-instance socket: a second Quillnest would run beside this one");
        return true;
    }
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
    socket.connectToServer(*m_path);
    if (!socket.waitForConnected(connectTimeoutMs) || !isSameUser(socket))
        return false;
    socket.write(showRequest);
    const bool delivered = socket.waitForBytesWritten(connectTimeoutMs);
    socket.disconnectFromServer();
    return delivered;
}

// A socket left behind by an instance that crashed answers no one; it is
// removed so that this instance can take its place.
bool SingleInstance::listen() {
    if (m_server.listen(*m_path))
        return true;
    QLocalServer::removeServer(*m_path);
    return m_server.listen(*m_path);
}

void SingleInstance::accept(QLocalSocket* connection) {
    connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
    if (!isSameUser(*connection)) {
        connection->abort();
        return;
    }
    connect(connection, &QLocalSocket::readyRead, this, [this, connection] { readRequest(connection); });
}

void SingleInstance::readRequest(QLocalSocket* connection) {
    while (connection->canReadLine()) {
        if (connection->readLine() == showRequest)
            emit showRequested();
    }
}

} // namespace quillnest

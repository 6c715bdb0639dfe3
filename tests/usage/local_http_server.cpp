#include "local_http_server.h"

#include <QTcpSocket>

namespace testing_support {

namespace {

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 407:
        return "Proxy Authentication Required";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

LocalHttpServer::Request parseHead(const QByteArray& head) {
    const QList<QByteArray> lines = head.split('\n');
    LocalHttpServer::Request request;
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.path = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    return request;
}

} // namespace

LocalHttpServer::LocalHttpServer() {
    if (!m_server.listen(QHostAddress::LocalHost))
        qFatal("cannot listen on 127.0.0.1");
    connect(&m_server, &QTcpServer::newConnection, this, &LocalHttpServer::accept);
}

QUrl LocalHttpServer::baseUrl() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
}

void LocalHttpServer::script(std::deque<Response> responses) {
    m_script = std::move(responses);
}

void LocalHttpServer::onRequest(std::function<void(const Request&)> hook) {
    m_hook = std::move(hook);
}

void LocalHttpServer::accept() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
    }
}

void LocalHttpServer::answer(QTcpSocket* socket) {
    // The head may arrive in pieces; the socket keeps what came so far.
    const QByteArray received = socket->property("received").toByteArray() + socket->readAll();
    socket->setProperty("received", received);
    const qsizetype headEnd = received.indexOf("\r\n\r\n");
    if (headEnd < 0 || socket->property("answered").toBool())
        return;
    socket->setProperty("answered", true);

    const Request request = parseHead(received.left(headEnd));
    m_requests.append(request);
    if (m_hook)
        m_hook(request);
    if (!m_script.empty()) {
        m_last = m_script.front();
        m_script.pop_front();
    }
    socket->write("HTTP/1.1 " + QByteArray::number(m_last.status) + ' ' + reasonPhrase(m_last.status) + "\r\n" +
                  "Content-Type: application/json\r\nContent-Length: " +
                  QByteArray::number(m_last.body.size() + (m_last.cutShort ? 100 : 0)) + "\r\nConnection: close\r\n" +
                  m_last.headers + "\r\n" + m_last.body);
    socket->disconnectFromHost();
}

} // namespace testing_support

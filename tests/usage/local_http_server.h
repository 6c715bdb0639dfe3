#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

#include <deque>
#include <functional>

namespace testing_support {

// A small HTTP/1.1 server on 127.0.0.1 that answers from a script and records
// every request it receives. One request per connection.
class LocalHttpServer : public QObject {
    Q_OBJECT
public:
    struct Response {
        int status = 200;
        QByteArray body;
        bool cutShort = false;   // announce more bytes than are sent, then close
        QByteArray headers = {}; // further header lines, each ending in "\r\n"
    };

    struct Request {
        QByteArray method;
        QByteArray path;
        QHash<QByteArray, QByteArray> headers; // names in lower case
    };

    LocalHttpServer();

    QUrl baseUrl() const;
    // Answers in this order; when the script runs out, the last answer repeats.
    void script(std::deque<Response> responses);
    // Runs when a request arrives, before it is answered.
    void onRequest(std::function<void(const Request&)> hook);
    const QList<Request>& requests() const { return m_requests; }

private:
    void accept();
    void answer(QTcpSocket* socket);

    QTcpServer m_server;
    std::deque<Response> m_script;
    Response m_last;
    std::function<void(const Request&)> m_hook;
    QList<Request> m_requests;
};

} // namespace testing_support

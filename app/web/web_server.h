#pragma once

#include "platform/postgres_connection.h"
#include "web/approval_board.h"
#include "web/device_registry.h"
#include "web/failed_attempt_limiter.h"

#include <QDateTime>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace quillnest {

struct WebServerOptions {
    std::string address = "127.0.0.1";
    // 0 picks a free port.
    int port = 8787;
    std::optional<std::string> tlsCertificate;
    std::optional<std::string> tlsKey;
    // A reverse proxy on this machine terminates TLS and names the client in
    // X-Forwarded-For.
    bool behindProxy = false;
};

// quillnest-web's HTTP side: the page, its script and style, and the JSON API
// that lists and decides the requests. Every API call needs a paired device's
// token; the decision is written in that device's name. Requests are handled
// on a few threads that share one database connection, one at a time.
class WebServer {
public:
    using Clock = std::function<QDateTime()>;

    static constexpr std::size_t maxBodyBytes = 8 * 1024;

    WebServer(const QString& databaseUrl, WebServerOptions options, Clock clock);
    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    // Opens the listening socket; false when the address cannot be bound or
    // the TLS files cannot be read.
    bool bind();
    int port() const { return m_port; }
    // Serves until stop(); returns false when serving failed.
    bool serve();
    void stop();

private:
    void addRoutes();
    void listRequests(const httplib::Request& request, httplib::Response& response);
    void decideRequest(const httplib::Request& request, httplib::Response& response, bool approve);
    // The paired device that sent request, or absent after answering 401 or 429.
    std::optional<QString> authenticate(const httplib::Request& request, httplib::Response& response);
    QString clientAddress(const httplib::Request& request) const;

    WebServerOptions m_options;
    Clock m_clock;
    std::unique_ptr<httplib::Server> m_server;
    int m_port = 0;
    FailedAttemptLimiter m_limiter;
    std::mutex m_databaseLock;
    PostgresConnection m_connection;
    DeviceRegistry m_devices;
    ApprovalBoard m_board;
};

} // namespace quillnest

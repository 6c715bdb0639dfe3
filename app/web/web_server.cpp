#include "web/web_server.h"

#include "web/approval_json.h"

#include <QFile>
#include <httplib.h>

namespace quillnest {

namespace {

using nlohmann::json;

// The page loads nothing but its own script and style, runs no inline script
// and cannot be framed.
const httplib::Headers securityHeaders{
    {"Content-Security-Policy", "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; "
                                "connect-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'"},
    {"X-Frame-Options", "DENY"},
    {"X-Content-Type-Options", "nosniff"},
    {"Referrer-Policy", "no-referrer"},
};

constexpr const char* jsonType = "application/json; charset=utf-8";
constexpr int threadCount = 4;

void answerJson(httplib::Response& response, int status, const json& body) {
    response.status = status;
    response.set_header("Cache-Control", "no-store");
    // Texts from the database are shown, never refused: a broken byte becomes U+FFFD.
    response.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), jsonType);
}

void answerError(httplib::Response& response, int status, const QString& message) {
    answerJson(response, status, {{"error", message.toStdString()}});
}

std::optional<QString> bearerToken(const httplib::Request& request) {
    const std::string header = request.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    if (header.size() <= prefix.size() || header.compare(0, prefix.size(), prefix) != 0) {
        return std::nullopt;
    }
    return QString::fromStdString(header.substr(prefix.size()));
}

// The canonical record name of the id in the path, or absent for a text that
// is no UUID.
std::optional<QString> requestIdOf(const httplib::Request& request) {
    const std::optional<tandrel::Uuid> id = tandrel::Uuid::parse(request.matches[1].str());
    if (!id) {
        return std::nullopt;
    }
    return QString::fromStdString(id->toString());
}

QString statusText(const CloudApprovalRecord& record) {
    QString text = record.status == "approved"  ? QStringLiteral("genehmigt")
                   : record.status == "denied"  ? QStringLiteral("abgelehnt")
                   : record.status == "expired" ? QStringLiteral("abgelaufen")
                                                : QString::fromStdString(record.status);
    if (record.respondedBy) {
        text += QStringLiteral(" von ") + QString::fromStdString(*record.respondedBy);
    }
    return text;
}

// One file of the page, built into the program.
void servePage(const char* resource, const char* contentType, httplib::Response& response) {
    QFile file(QString::fromLatin1(resource));
    if (!file.open(QIODevice::ReadOnly)) {
        response.status = 500;
        return;
    }
    const QByteArray content = file.readAll();
    response.set_header("Cache-Control", "no-cache");
    response.set_content(content.constData(), static_cast<std::size_t>(content.size()), contentType);
}

std::unique_ptr<httplib::Server> makeServer(const WebServerOptions& options) {
    if (options.tlsCertificate && options.tlsKey) {
        return std::make_unique<httplib::SSLServer>(options.tlsCertificate->c_str(), options.tlsKey->c_str());
    }
    return std::make_unique<httplib::Server>();
}

} // namespace

WebServer::WebServer(const QString& databaseUrl, WebServerOptions options, Clock clock)
    : m_options(std::move(options))
    , m_clock(std::move(clock))
    , m_server(makeServer(m_options))
    , m_limiter(m_clock)
    , m_connection(databaseUrl)
    , m_devices(m_connection)
    , m_board(m_connection, m_clock) {
    m_server->new_task_queue = [] {
        return new httplib::ThreadPool(threadCount);
    };
    m_server->set_payload_max_length(maxBodyBytes);
    m_server->set_read_timeout(10);
    // Headers and body leave in separate writes; without this a kept-alive
    // connection waits for the client's delayed acknowledgement in between.
    m_server->set_tcp_nodelay(true);
    m_server->set_default_headers(securityHeaders);
    addRoutes();
}

WebServer::~WebServer() {
    stop();
}

bool WebServer::bind() {
    if (!m_server->is_valid()) {
        return false;
    }
    if (m_options.port == 0) {
        m_port = m_server->bind_to_any_port(m_options.address);
        return m_port > 0;
    }
    m_port = m_options.port;
    return m_server->bind_to_port(m_options.address, m_port);
}

bool WebServer::serve() {
    return m_server->listen_after_bind();
}

void WebServer::stop() {
    m_server->stop();
}

void WebServer::addRoutes() {
    m_server->Get("/", [](const httplib::Request&, httplib::Response& response) {
        servePage(":/web/index.html", "text/html; charset=utf-8", response);
    });
    m_server->Get("/app.js", [](const httplib::Request&, httplib::Response& response) {
        servePage(":/web/app.js", "text/javascript; charset=utf-8", response);
    });
    m_server->Get("/style.css", [](const httplib::Request&, httplib::Response& response) {
        servePage(":/web/style.css", "text/css; charset=utf-8", response);
    });
    m_server->Get("/icon.svg", [](const httplib::Request&, httplib::Response& response) {
        servePage(":/web/icon.svg", "image/svg+xml", response);
    });
    m_server->Get("/api/requests", [this](const httplib::Request& request, httplib::Response& response) {
        listRequests(request, response);
    });
    m_server->Post("/api/requests/([^/]+)/approve",
                   [this](const httplib::Request& request, httplib::Response& response) {
                       decideRequest(request, response, true);
                   });
    m_server->Post("/api/requests/([^/]+)/deny", [this](const httplib::Request& request, httplib::Response& response) {
        decideRequest(request, response, false);
    });
}

void WebServer::listRequests(const httplib::Request& request, httplib::Response& response) {
    const std::optional<QString> device = authenticate(request, response);
    if (!device) {
        return;
    }
    const std::lock_guard guard(m_databaseLock);
    const CloudResult<BoardSnapshot> snapshot = m_board.snapshot();
    if (!snapshot.ok()) {
        answerError(response, 503, QStringLiteral("Die Datenbank ist nicht erreichbar."));
        return;
    }
    answerJson(response, 200, approval_json::board(snapshot.value(), *device));
}

void WebServer::decideRequest(const httplib::Request& request, httplib::Response& response, bool approve) {
    const std::optional<QString> device = authenticate(request, response);
    if (!device) {
        return;
    }
    const auto reason = approval_json::denyReason(request.body);
    if (const QString* problem = std::get_if<QString>(&reason)) {
        answerError(response, 400, *problem);
        return;
    }
    const std::optional<QString> requestId = requestIdOf(request);
    if (!requestId) {
        answerError(response, 404, QStringLiteral("Diese Anfrage gibt es nicht."));
        return;
    }
    RemoteDecision decision{*requestId, approve, *device, approve ? std::nullopt : std::get<0>(reason), {}};
    const std::lock_guard guard(m_databaseLock);
    const CloudResult<DecisionOutcome> outcome = m_board.decide(std::move(decision));
    if (!outcome.ok()) {
        answerError(response, 503, QStringLiteral("Die Datenbank ist nicht erreichbar."));
    } else if (outcome.value().kind == DecisionOutcome::Kind::notFound) {
        answerError(response, 404, QStringLiteral("Diese Anfrage gibt es nicht."));
    } else if (outcome.value().kind == DecisionOutcome::Kind::alreadyDecided) {
        answerJson(response, 409,
                   {{"error", (QStringLiteral("Diese Anfrage wurde inzwischen anderswo entschieden: ") +
                               statusText(*outcome.value().current))
                                  .toStdString()},
                    {"request", approval_json::record(*outcome.value().current)}});
    } else {
        answerJson(response, 200, {{"status", approve ? "approved" : "denied"}});
    }
}

std::optional<QString> WebServer::authenticate(const httplib::Request& request, httplib::Response& response) {
    const QString address = clientAddress(request);
    if (m_limiter.isBlocked(address)) {
        response.status = 429;
        response.set_header("Retry-After", std::to_string(FailedAttemptLimiter::windowSeconds));
        return std::nullopt;
    }
    std::optional<QString> device;
    if (const std::optional<QString> token = bearerToken(request)) {
        const std::lock_guard guard(m_databaseLock);
        const CloudResult<std::optional<QString>> found = m_devices.deviceFor(*token);
        if (!found.ok()) {
            answerError(response, 503, QStringLiteral("Die Datenbank ist nicht erreichbar."));
            return std::nullopt;
        }
        device = found.value();
    }
    if (!device) {
        m_limiter.recordFailure(address);
        response.status = 401;
        response.set_header("Cache-Control", "no-store");
    }
    return device;
}

QString WebServer::clientAddress(const httplib::Request& request) const {
    // Behind the proxy every connection comes from the proxy; the client is
    // the last address the proxy appended.
    const std::string forwarded = request.get_header_value("X-Forwarded-For");
    if (!m_options.behindProxy || forwarded.empty()) {
        return QString::fromStdString(request.remote_addr);
    }
    const std::size_t comma = forwarded.rfind(',');
    return QString::fromStdString(comma == std::string::npos ? forwarded : forwarded.substr(comma + 1)).trimmed();
}

} // namespace quillnest

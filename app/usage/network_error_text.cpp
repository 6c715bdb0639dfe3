#include "usage/network_error_text.h"

namespace quillnest {

QString networkErrorText(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::TimeoutError:
    // The service cancels no request itself: a cancelled one ran into the
    // request's transfer timeout.
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("Zeitüberschreitung");
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("Verbindung abgelehnt");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("Server nicht gefunden");
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return QStringLiteral("Keine Netzwerkverbindung");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("TLS-Fehler");
    default:
        return QStringLiteral("Netzwerkfehler");
    }
}

} // namespace quillnest

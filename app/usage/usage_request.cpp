#include "usage/usage_request.h"

#include "core/qt_convert.h"

#include <tandrel/agent_boundary.h>

namespace quillnest {

QUrl defaultUsageBaseUrl() {
    const QString configured = qEnvironmentVariable("QUILLNEST_USAGE_BASE_URL");
    return QUrl(configured.isEmpty() ? QStringLiteral("https://api.anthropic.com") : configured);
}

QNetworkRequest usageRequest(const QUrl& baseUrl, const QString& accessToken, std::chrono::milliseconds timeout) {
    QUrl url = baseUrl;
    url.setPath(toQString(tandrel::agent::usagePath));
    url.setQuery(QString());
    url.setFragment(QString());

    QNetworkRequest request(url);
    request.setTransferTimeout(int(timeout.count()));
    // Qt repeats raw headers on every redirect it follows, to whatever host the
    // answer names; the token must reach the usage endpoint and nothing else.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("Authorization", "Bearer " + accessToken.toUtf8());
    request.setRawHeader(toQString(tandrel::agent::usageBetaHeader).toUtf8(), "oauth-2025-04-20");
    return request;
}

} // namespace quillnest

#pragma once

#include <QNetworkRequest>
#include <QString>
#include <QUrl>
#include <chrono>

namespace quillnest {

// QUILLNEST_USAGE_BASE_URL when set, else the vendor's public API host.
QUrl defaultUsageBaseUrl();

// How long a request may go without progress before it is given up.
constexpr std::chrono::milliseconds usageRequestTimeout = std::chrono::seconds(60);

// GET <base>/api/oauth/usage with the bearer token and the OAuth beta header,
// following no redirect and giving up after `timeout` without progress.
QNetworkRequest usageRequest(const QUrl& baseUrl, const QString& accessToken,
                             std::chrono::milliseconds timeout = usageRequestTimeout);

} // namespace quillnest

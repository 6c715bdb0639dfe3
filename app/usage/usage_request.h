#pragma once

#include <QNetworkRequest>
#include <QString>
#include <QUrl>

namespace quillnest {

// QUILLNEST_USAGE_BASE_URL when set, else the vendor's public API host.
QUrl defaultUsageBaseUrl();

// GET <base>/api/oauth/usage with the bearer token and the OAuth beta header,
// giving up after 60 seconds without progress.
QNetworkRequest usageRequest(const QUrl& baseUrl, const QString& accessToken);

} // namespace quillnest

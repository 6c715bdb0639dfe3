#include "platform/cloud_database_factory.h"

#include "platform/postgres_cloud_database.h"
#include "platform/unconfigured_cloud_database.h"

#include <QtGlobal>

namespace quillnest {

std::optional<QString> configuredCloudUrl() {
    const QString url = qEnvironmentVariable("QUILLNEST_CLOUD_URL").trimmed();
    if (url.isEmpty()) {
        return std::nullopt;
    }
    return url;
}

std::unique_ptr<CloudDatabase> makeCloudDatabase() {
    if (const auto url = configuredCloudUrl()) {
        return std::make_unique<PostgresCloudDatabase>(*url);
    }
    return std::make_unique<UnconfiguredCloudDatabase>();
}

} // namespace quillnest

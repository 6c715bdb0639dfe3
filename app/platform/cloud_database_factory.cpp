#include "platform/cloud_database_factory.h"

#include "platform/postgres_cloud_database.h"
#include "platform/unconfigured_cloud_database.h"

#include <QtGlobal>

namespace quillnest {

std::unique_ptr<CloudDatabase> makeCloudDatabase() {
    const QString url = qEnvironmentVariable("QUILLNEST_CLOUD_URL").trimmed();
    if (url.isEmpty()) {
        return std::make_unique<UnconfiguredCloudDatabase>();
    }
    return std::make_unique<PostgresCloudDatabase>(url);
}

} // namespace quillnest

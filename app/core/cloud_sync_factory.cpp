#include "core/cloud_sync_factory.h"

#include "core/cloud_sync_manager.h"
#include "core/diagnostics.h"
#include "core/no_cloud_sync.h"
#include "platform/cloud_database_factory.h"

namespace quillnest {

std::unique_ptr<CloudSync> makeCloudSync(const std::string& hostName) {
    if (!configuredCloudUrl()) {
        printDiagnostic(QStringLiteral("Remote approval is off: QUILLNEST_CLOUD_URL is not set"));
        return std::make_unique<NoCloudSync>();
    }
    return std::make_unique<CloudSyncManager>(makeCloudDatabase(), hostName);
}

} // namespace quillnest

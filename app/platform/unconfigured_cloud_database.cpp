#include "platform/unconfigured_cloud_database.h"

namespace quillnest {

QString UnconfiguredCloudDatabase::errorDescription() {
    return QStringLiteral("No cloud database configured (QUILLNEST_CLOUD_URL is not set)");
}

void UnconfiguredCloudDatabase::saveRecord(const CloudRecordChange&, QObject* context, SaveCallback callback) {
    deliverCloudResult(context, std::move(callback), CloudResult<CloudSaveOutcome>::failure(errorDescription()));
}

void UnconfiguredCloudDatabase::fetchRecord(const QString&, QObject* context, FetchCallback callback) {
    deliverCloudResult(context, std::move(callback), CloudResult<CloudRecord>::failure(errorDescription()));
}

void UnconfiguredCloudDatabase::queryRecords(const CloudQuery&, QObject* context, QueryCallback callback) {
    deliverCloudResult(context, std::move(callback),
                       CloudResult<std::vector<CloudRecord>>::failure(errorDescription()));
}

} // namespace quillnest

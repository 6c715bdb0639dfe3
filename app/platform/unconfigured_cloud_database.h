#pragma once

#include "platform/cloud_database.h"

namespace quillnest {

// Stands in when no database is configured: every call fails, just as when no
// one is signed in to a cloud account.
class UnconfiguredCloudDatabase final : public CloudDatabase {
public:
    void saveRecord(const CloudRecordChange& change, QObject* context, SaveCallback callback) override;
    void fetchRecord(const QString& recordName, QObject* context, FetchCallback callback) override;
    void queryRecords(const CloudQuery& query, QObject* context, QueryCallback callback) override;
    // Nothing is ever decided here.
    void watchDecisions(QObject*, std::function<void()>) override {}

    static QString errorDescription();
};

} // namespace quillnest

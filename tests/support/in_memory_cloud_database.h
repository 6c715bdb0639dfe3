#pragma once

#include "platform/cloud_database.h"

#include <QPointer>
#include <functional>
#include <map>
#include <vector>

namespace cloud_testing {

// A cloud database in memory, for unit tests of the code above the database.
// Completions can be held back to see what happens while calls are in flight.
class InMemoryCloudDatabase final : public quillnest::CloudDatabase {
public:
    void saveRecord(const quillnest::CloudRecordChange& change, QObject* context, SaveCallback callback) override;
    void fetchRecord(const QString& recordName, QObject* context, FetchCallback callback) override;
    void queryRecords(const quillnest::CloudQuery& query, QObject* context, QueryCallback callback) override;
    // Decisions are announced only when a test calls announceDecision.
    void watchDecisions(QObject* context, std::function<void()> decided) override;

    // Every later call fails with this description until it is cleared.
    void setFailure(QString description) { m_failure = std::move(description); }
    void holdCompletions(bool hold) { m_holding = hold; }
    // Delivers the oldest held completion.
    void releaseOne();
    // Tells the watchers that a decision was written, at once.
    void announceDecision();

    const std::map<QString, quillnest::CloudRecord>& records() const { return m_records; }
    void putRecord(const quillnest::CloudRecord& record) { m_records[record.recordName] = record; }

private:
    quillnest::CloudResult<quillnest::CloudSaveOutcome> apply(const quillnest::CloudRecordChange& change);
    void complete(std::function<void()> delivery);

    std::map<QString, quillnest::CloudRecord> m_records;
    QString m_failure;
    bool m_holding = false;
    std::vector<std::function<void()>> m_held;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> m_watchers;
};

} // namespace cloud_testing

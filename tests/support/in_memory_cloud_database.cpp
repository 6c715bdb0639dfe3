#include "in_memory_cloud_database.h"

#include <algorithm>

namespace cloud_testing {

using quillnest::CloudRecord;
using quillnest::CloudRecordChange;
using quillnest::CloudResult;
using quillnest::CloudSaveOutcome;

namespace {

std::optional<QDateTime> sortKey(const CloudRecord& record, const QString& field) {
    return record.dateTime(field);
}

} // namespace

void InMemoryCloudDatabase::saveRecord(const CloudRecordChange& change, QObject* context, SaveCallback callback) {
    auto result = m_failure.isEmpty() ? apply(change) : CloudResult<CloudSaveOutcome>::failure(m_failure);
    complete([context, callback = std::move(callback), result] {
        quillnest::deliverCloudResult(context, callback, result);
    });
}

void InMemoryCloudDatabase::fetchRecord(const QString& recordName, QObject* context, FetchCallback callback) {
    const auto found = m_records.find(recordName);
    auto result = !m_failure.isEmpty()       ? CloudResult<CloudRecord>::failure(m_failure)
                  : found == m_records.end() ? CloudResult<CloudRecord>::failure(QStringLiteral("Record not found"))
                                             : CloudResult<CloudRecord>::success(found->second);
    complete([context, callback = std::move(callback), result] {
        quillnest::deliverCloudResult(context, callback, result);
    });
}

void InMemoryCloudDatabase::queryRecords(const quillnest::CloudQuery& query, QObject* context, QueryCallback callback) {
    std::vector<CloudRecord> matching;
    for (const auto& [name, record] : m_records) {
        const std::optional<QString> value = record.text(query.matchField);
        const bool named = !query.recordNames || query.recordNames->contains(name);
        if (record.recordType == query.recordType && value && query.values.contains(*value) && named) {
            matching.push_back(record);
        }
    }
    std::stable_sort(matching.begin(), matching.end(), [&query](const CloudRecord& a, const CloudRecord& b) {
        return sortKey(a, query.sortedDescendingBy) > sortKey(b, query.sortedDescendingBy);
    });
    if (query.limit > 0 && matching.size() > static_cast<std::size_t>(query.limit)) {
        matching.resize(static_cast<std::size_t>(query.limit));
    }
    auto result = m_failure.isEmpty() ? CloudResult<std::vector<CloudRecord>>::success(std::move(matching))
                                      : CloudResult<std::vector<CloudRecord>>::failure(m_failure);
    complete([context, callback = std::move(callback), result] {
        quillnest::deliverCloudResult(context, callback, result);
    });
}

void InMemoryCloudDatabase::watchDecisions(QObject* context, std::function<void()> decided) {
    m_watchers.emplace_back(context, std::move(decided));
}

void InMemoryCloudDatabase::announceDecision() {
    for (const auto& [context, decided] : m_watchers) {
        if (context) {
            decided();
        }
    }
}

void InMemoryCloudDatabase::releaseOne() {
    if (!m_held.empty()) {
        const auto delivery = m_held.front();
        m_held.erase(m_held.begin());
        delivery();
    }
}

CloudResult<CloudSaveOutcome> InMemoryCloudDatabase::apply(const CloudRecordChange& change) {
    const auto found = m_records.find(change.recordName);
    if (change.kind == CloudRecordChange::Kind::create) {
        if (found != m_records.end()) {
            return CloudResult<CloudSaveOutcome>::failure(QStringLiteral("Record already exists"));
        }
        m_records[change.recordName] =
            CloudRecord{change.recordType, change.recordName, change.fields, QDateTime::currentDateTimeUtc()};
        return CloudResult<CloudSaveOutcome>::success(CloudSaveOutcome::saved);
    }
    if (found == m_records.end()) {
        return CloudResult<CloudSaveOutcome>::failure(QStringLiteral("Record not found"));
    }
    if (change.onlyWhile && found->second.text(change.onlyWhile->first) != change.onlyWhile->second) {
        return CloudResult<CloudSaveOutcome>::success(CloudSaveOutcome::leftUnchanged);
    }
    for (const auto& [field, value] : change.fields) {
        found->second.fields[field] = value;
    }
    return CloudResult<CloudSaveOutcome>::success(CloudSaveOutcome::saved);
}

void InMemoryCloudDatabase::complete(std::function<void()> delivery) {
    if (m_holding) {
        m_held.push_back(std::move(delivery));
    } else {
        delivery();
    }
}

} // namespace cloud_testing

#pragma once

#include "platform/cloud_record.h"
#include "platform/cloud_result.h"

#include <QMetaObject>
#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace quillnest {

// One write: the record's name and only the fields this write changes.
struct CloudRecordChange {
    enum class Kind {
        // Creates the record; fails when a record of that name exists.
        create,
        // Changes an existing record; fails when there is none.
        update,
    };

    Kind kind = Kind::create;
    QString recordType;
    QString recordName;
    CloudFields fields;
    // For an update: it applies only while this field holds this text, so a
    // value another device wrote in the meantime is kept.
    std::optional<std::pair<QString, QString>> onlyWhile;
};

enum class CloudSaveOutcome { saved, leftUnchanged };

// Records of one type whose matchField holds one of values, newest first by
// sortedDescendingBy (records without that field last), at most limit of them
// (0: no limit); with recordNames, only records of those names.
struct CloudQuery {
    QString recordType;
    QString matchField;
    QStringList values;
    QString sortedDescendingBy;
    std::optional<QStringList> recordNames;
    int limit = 0;
};

// The database that another device reaches too. Every call returns at once;
// its callback runs later on the thread of context, and never when context has
// been destroyed in the meantime.
class CloudDatabase {
public:
    using SaveCallback = std::function<void(const CloudResult<CloudSaveOutcome>&)>;
    using FetchCallback = std::function<void(const CloudResult<CloudRecord>&)>;
    using QueryCallback = std::function<void(const CloudResult<std::vector<CloudRecord>>&)>;

    virtual ~CloudDatabase() = default;

    virtual void saveRecord(const CloudRecordChange& change, QObject* context, SaveCallback callback) = 0;
    // A missing record is an error.
    virtual void fetchRecord(const QString& recordName, QObject* context, FetchCallback callback) = 0;
    virtual void queryRecords(const CloudQuery& query, QObject* context, QueryCallback callback) = 0;
    // Calls decided on the thread of context soon after any client decided a
    // record ("status" became "approved" or "denied"), as far as the database
    // can tell, and whenever it may have missed one; never once context is
    // destroyed. A database that cannot tell never calls: polling stays the
    // way to be sure.
    virtual void watchDecisions(QObject* context, std::function<void()> decided) = 0;
};

// Hands result to callback on the thread of context, unless context is gone by then.
template <typename Callback, typename Result>
void deliverCloudResult(QObject* context, Callback callback, Result result) {
    QMetaObject::invokeMethod(
        context, [callback = std::move(callback), result = std::move(result)] { callback(result); },
        Qt::QueuedConnection);
}

} // namespace quillnest

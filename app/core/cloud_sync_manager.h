#pragma once

#include "core/clock.h"
#include "core/cloud_sync.h"
#include "platform/cloud_database.h"
#include "tandrel/timestamp.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillnest {

// Mirrors approval requests into the cloud database so that another device
// can decide them, writes local decisions and expiries into those records,
// and reads back the records that carry a decision. Lives on the main thread;
// every operation returns at once and reports through its completion, which
// runs on the main thread too.
class CloudSyncManager : public QObject, public CloudSync {
    Q_OBJECT
    Q_PROPERTY(bool isSyncing READ isSyncing NOTIFY isSyncingChanged)

public:
    static constexpr const char* recordType = "ApprovalRequest";

    // hostName names this computer in records of requests without a session.
    CloudSyncManager(std::unique_ptr<CloudDatabase> database, std::string hostName, Clock clock = &tandrel::currentTime,
                     QObject* parent = nullptr);
    ~CloudSyncManager() override;

    // Creates the request's record; prints "CloudKit upload OK: " with the
    // request id or "CloudKit upload FAILED: " with the error. Never retried.
    void upload(const tandrel::ToolApprovalRequest& request, const std::optional<CloudSessionDetails>& session,
                Completion completion = {}) override;
    // Writes a local decision; a missing record is an error.
    void markResponded(const tandrel::Uuid& requestId, bool approved, const std::string& responder,
                       const std::optional<std::string>& denyReason, Completion completion = {}) override;
    // Marks the record expired while it is still pending; a decision another
    // device wrote meanwhile is kept.
    void markExpired(const tandrel::Uuid& requestId, Completion completion = {}) override;
    // The approved or denied records of these requests, newest decision
    // first, however many other decisions the database holds; a failure is
    // printed as "CloudKit poll error: " with the error.
    void fetchRespondedRecords(const std::vector<tandrel::Uuid>& requestIds, RecordsCompletion completion) override;
    void watchDecisions(QObject* context, std::function<void()> decided) override;

    // True while a save of an upload or a decision is in flight.
    bool isSyncing() const { return m_savesInFlight > 0; }

signals:
    void isSyncingChanged(bool isSyncing);

private:
    void saveTracked(const CloudRecordChange& change, Completion completion);
    void finishSave();
    QDateTime now() const;

    std::unique_ptr<CloudDatabase> m_database;
    std::string m_hostName;
    Clock m_clock;
    int m_savesInFlight = 0;
};

} // namespace quillnest

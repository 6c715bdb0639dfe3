#pragma once

#include "core/cd_approval_request.h"
#include "core/cd_session.h"
#include "core/clock.h"
#include "core/cloud_approval_record.h"
#include "core/cloud_sync.h"
#include "core/config_switches.h"
#include "core/file_watcher.h"
#include "core/store.h"
#include "platform/terminal_launcher.h"
#include "sessions/terminal_resume.h"
#include "sessions/transcript_reader.h"
#include "state/unsaved_requests.h"
#include "tandrel/file_ipc.h"
#include "tandrel/tandrel_config.h"

#include <QObject>
#include <QTimer>
#include <QVariantMap>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quillnest {

class HookInstaller;
class Notifier;
class OwnerAuthenticator;

// The one observable state of the application: turns request files of the
// hook into stored requests, lets the user approve or deny them, writes the
// decision for the waiting hook, mirrors it to the cloud, applies decisions
// made on other devices, expires what nobody answered and keeps the hook
// switches in config.json. Lives on the main thread; no operation throws.
class AppState : public QObject {
    Q_OBJECT
    Q_PROPERTY(
        std::vector<quillnest::CDApprovalRequest> pendingRequests READ pendingRequests NOTIFY pendingRequestsChanged)
    Q_PROPERTY(std::vector<quillnest::CDSession> sessions READ sessions NOTIFY sessionsChanged)
    Q_PROPERTY(bool isSetupComplete READ isSetupComplete WRITE setSetupComplete NOTIFY isSetupCompleteChanged)
    Q_PROPERTY(std::vector<quillnest::CloudApprovalRecord> cloudPendingRecords READ cloudPendingRecords NOTIFY
                   cloudPendingRecordsChanged)
    Q_PROPERTY(QVariantMap sessionOverrides READ sessionOverridesMap NOTIFY sessionOverridesChanged)
    Q_PROPERTY(bool hookEnabled READ hookEnabled WRITE setHookEnabled NOTIFY hookEnabledChanged)
    Q_PROPERTY(QString decisionProblem READ decisionProblem NOTIFY decisionProblemChanged)

public:
    struct Dependencies {
        tandrel::FileIPC ipc;
        // The history; without it new requests are not stored (see setModelContext).
        Store* modelContext = nullptr;
        // Without one remote approval is off: nothing is mirrored or polled.
        std::unique_ptr<CloudSync> cloudSync;
        // Without one nobody can confirm a critical approval, so none is made.
        std::shared_ptr<OwnerAuthenticator> authenticator;
        // Without one no desktop notification is shown.
        std::shared_ptr<Notifier> notifier;
        // Keeps the installed hook current; absent when no hook is bundled.
        std::shared_ptr<HookInstaller> installer;
        // Where resume scripts open and running sessions are revealed.
        std::shared_ptr<const TerminalLauncher> terminalLauncher = defaultTerminalLauncher();
        // Names this computer in responses and records.
        std::string hostName = defaultHostName();
        Clock clock = &tandrel::currentTime;
        std::chrono::milliseconds pollInterval = std::chrono::seconds(3);
    };

    // Reads the set-up flag and the configuration, starts watching the pending
    // directory and the cloud poll, and reinstalls an outdated hook.
    explicit AppState(Dependencies dependencies, QObject* parent = nullptr);
    ~AppState() override;

    static std::string defaultHostName();

    const std::vector<CDApprovalRequest>& pendingRequests() const { return m_pendingRequests; }
    const std::vector<CDSession>& sessions() const { return m_sessions; }
    bool isSetupComplete() const { return m_isSetupComplete; }
    // Requests known only from the cloud: kept for the views that will list
    // them, but nothing fills it yet, so it stays empty.
    const std::vector<CloudApprovalRecord>& cloudPendingRecords() const { return m_cloudPendingRecords; }
    const std::map<std::string, bool>& sessionOverrides() const { return m_sessionOverrides; }
    QVariantMap sessionOverridesMap() const;
    bool hookEnabled() const { return m_hookEnabled; }
    // Why the last decision could not be handed to the waiting hook, in one
    // line for the user; empty once a decision went through.
    const QString& decisionProblem() const { return m_decisionProblem; }
    Store* modelContext() const { return m_store; }
    // The stored session of a request; absent without a store or session.
    std::optional<CDSession> session(const CDApprovalRequest& request) const;
    FileWatcher& fileWatcher() { return m_fileWatcher; }
    CloudSync& cloudSync() { return *m_cloudSync; }
    const tandrel::FileIPC& ipc() const { return m_ipc; }
    const TerminalResume& terminalResume() const { return m_terminalResume; }

    void setModelContext(Store* store);
    void setSetupComplete(bool complete);
    void setHookEnabled(bool enabled);

    void refresh();
    void approve(const CDApprovalRequest& request);
    void deny(const CDApprovalRequest& request, const std::optional<std::string>& reason = std::nullopt);
    void approveAll();
    void denyAll();
    void setSessionOverride(const std::string& sessionId, std::optional<bool> value);
    // Drops the overrides of sessions the scanner no longer lists.
    void pruneSessionOverrides(const std::set<std::string>& keeping);
    void resumeInTerminal(const std::string& sessionId, const std::optional<std::string>& workingDirectory,
                          const std::optional<std::string>& name);
    void clearCompletedHistory();
    void updateSessionTranscript(CDSession& session);
    std::optional<std::string> derivedTranscriptPath(const CDSession& session) const;
    void expireStaleRequests();
    void pollCloudResponses();

signals:
    void pendingRequestsChanged();
    void sessionsChanged();
    void isSetupCompleteChanged(bool complete);
    void cloudPendingRecordsChanged();
    void sessionOverridesChanged();
    void hookEnabledChanged(bool enabled);
    void decisionProblemChanged(const QString& problem);
    void modelContextChanged();
    // The user clicked the notification of a request.
    void notificationClicked();

private:
    void startWatching();
    void handleNotificationAction(const QString& identifier, const QString& actionKey);
    void reinstallOutdatedHook();
    void handleNewRequests(const std::vector<tandrel::ToolApprovalRequest>& requests);
    void handleWithdrawnRequest(const tandrel::Uuid& requestId);
    void expire(CDApprovalRequest& record);
    CDSession sessionFor(const tandrel::ToolApprovalRequest& request);
    // Title and snippets from the session's transcript; false when it has none.
    bool readTranscript(CDSession& session) const;
    void uploadToCloud(const tandrel::ToolApprovalRequest& request, const CDSession& session);
    void pollForAnnouncedDecision();
    void applyRemoteDecisions(const std::vector<CloudApprovalRecord>& records);
    void applyRemoteDecision(const CloudApprovalRecord& record);
    void authenticateThen(const QString& reason, std::function<void()> onSuccess);
    void commitApproval(const CDApprovalRequest& request);
    void commitDecision(const CDApprovalRequest& pressed, bool approved, const std::optional<std::string>& reason);
    // Deletes the request's pending file and withdraws its notification.
    void settleFiles(const tandrel::Uuid& requestId);
    // Writes the response file; false, with the problem shown, when it cannot.
    bool handOver(const tandrel::ApprovalResponse& response);
    void setDecisionProblem(const QString& problem);
    bool needsOwnerAuthentication(const CDApprovalRequest& request, const tandrel::TandrelConfig& config) const;
    tandrel::TandrelConfig loadConfig() const;
    void saveStore(CDApprovalRequest request);
    void adoptOverrides(const std::map<std::string, bool>& overrides);
    // The record as the user last saw it (stored, or kept in memory) while it
    // is still pending; absent once it was decided, withdrawn or expired.
    std::optional<CDApprovalRequest> stillPending(const CDApprovalRequest& request) const;

    tandrel::FileIPC m_ipc;
    Store* m_store;
    std::shared_ptr<OwnerAuthenticator> m_authenticator;
    std::shared_ptr<Notifier> m_notifier;
    std::shared_ptr<HookInstaller> m_installer;
    std::string m_hostName;
    Clock m_clock;
    ConfigSwitches m_configSwitches;
    FileWatcher m_fileWatcher;
    TranscriptReader m_transcriptReader;
    std::unique_ptr<CloudSync> m_cloudSync;
    TerminalResume m_terminalResume;
    UnsavedRequests m_unsaved;
    QTimer m_pollTimer;
    bool m_pollInFlight = false;
    bool m_decisionAnnouncedDuringPoll = false;

    std::vector<CDApprovalRequest> m_pendingRequests;
    std::vector<CDSession> m_sessions;
    bool m_isSetupComplete = false;
    std::vector<CloudApprovalRecord> m_cloudPendingRecords;
    std::map<std::string, bool> m_sessionOverrides;
    bool m_hookEnabled = true;
    QString m_decisionProblem;
};

} // namespace quillnest

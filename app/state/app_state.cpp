#include "state/app_state.h"

#include "core/diagnostics.h"
#include "core/no_cloud_sync.h"
#include "install/hook_installer.h"
#include "platform/notifier.h"
#include "platform/refusing_owner_authenticator.h"
#include "platform/silent_notifier.h"
#include "sessions/session_override_pruning.h"
#include "sessions/transcript_path.h"
#include "state/request_notification.h"
#include "tandrel/home_directory.h"
#include "tandrel/ipc_coding.h"
#include "tandrel/unicode_text.h"

#include <QSettings>
#include <QSysInfo>
#include <cmath>
#include <nlohmann/json.hpp>
#include <utility>

namespace quillnest {
namespace {

// The hook gives up after the timeout; these extra seconds let it finish first.
constexpr double expiryGraceSeconds = 30;
constexpr int snippetLimit = 5;
const auto setupCompleteKey = QStringLiteral("setupComplete");

// The moment before which a pending request has expired; absent when the
// configured timeout is too large to ever end. The file may hold any number:
// a negative timeout means the hook gave up at once, so only the grace is left.
std::optional<tandrel::Timestamp> expiryCutoff(tandrel::Timestamp now, const tandrel::TandrelConfig& config) {
    constexpr double longestLifetime = 1e11; // about 3,000 years
    const double timeout = config.approvalTimeoutSeconds;
    if (!(timeout < longestLifetime))
        return std::nullopt;
    const double lifetime = std::max(timeout, 0.0) + expiryGraceSeconds;
    return now - std::chrono::seconds(static_cast<std::int64_t>(std::floor(lifetime)));
}

bool isExpired(const tandrel::ToolApprovalRequest& request, tandrel::Timestamp now,
               const tandrel::TandrelConfig& config) {
    const auto cutoff = expiryCutoff(now, config);
    return cutoff && request.createdAt < *cutoff;
}

CDApprovalRequest storedRequest(const tandrel::ToolApprovalRequest& request, const CDSession& session) {
    CDApprovalRequest record;
    record.requestId = request.id;
    record.session = session.persistentId;
    record.eventType = std::string(tandrel::rawValue(request.eventType));
    record.toolName = request.toolName;
    record.toolInputJSON = tandrel::encodeCompact(tandrel::toJson(request.toolInput));
    record.summaryText = request.summary();
    record.riskLevel = std::string(tandrel::rawValue(request.riskLevel));
    record.setStatus(tandrel::ApprovalStatus::pending);
    record.createdAt = request.createdAt;
    record.lastAssistantMessage = request.lastAssistantMessage;
    record.elicitationMessage = request.elicitationMessage;
    return record;
}

// An optional dependency that was not given becomes its do-nothing version here,
// so that the rest of the class never asks whether it is there.
template <typename DoNothing, typename Interface>
std::shared_ptr<Interface> orDoNothing(std::shared_ptr<Interface> given) {
    return given ? std::move(given) : std::make_shared<DoNothing>();
}

template <typename DoNothing, typename Interface>
std::unique_ptr<Interface> orDoNothing(std::unique_ptr<Interface> given) {
    return given ? std::move(given) : std::make_unique<DoNothing>();
}

// What a critical approval confirms: the command or the path of the call,
// else its summary, cut so that the dialog stays readable.
constexpr std::size_t subjectLength = 200;

std::string approvalSubject(const CDApprovalRequest& request) {
    const auto input = nlohmann::json::parse(request.toolInputJSON, nullptr, false);
    for (const char* key : {"command", "file_path"}) {
        if (input.is_object() && input.contains(key) && input[key].is_string())
            return tandrel::truncatedWithEllipsis(input[key].get<std::string>(), subjectLength);
    }
    return request.summaryText == request.toolName ? std::string()
                                                   : tandrel::truncatedWithEllipsis(request.summaryText, subjectLength);
}

QString criticalApprovalReason(const CDApprovalRequest& request) {
    const std::string subject = approvalSubject(request);
    return QStringLiteral("Critical-Risk Aktion genehmigen: ") + QString::fromStdString(request.toolName) +
           (subject.empty() ? QString() : QStringLiteral(" \u2014 ") + QString::fromStdString(subject));
}

// Why a response file could not be written, in the user's words.
QString writeFailureText(const std::error_code& error) {
    if (error == std::errc::no_space_on_device)
        return QStringLiteral("kein Speicherplatz frei für ~/.claude-tandrel.");
    if (error == std::errc::read_only_file_system)
        return QStringLiteral("~/.claude-tandrel liegt auf einem schreibgeschützten Laufwerk.");
    if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted)
        return QStringLiteral("keine Schreibrechte in ~/.claude-tandrel.");
    return QStringLiteral("Antwortdatei nicht schreibbar (%1).").arg(QString::fromStdString(error.message()));
}

CloudSessionDetails cloudDetails(const CDSession& session) {
    return {session.deviceName, session.chatSummary, session.workingDirectory, session.transcriptSnippetsData};
}

} // namespace

AppState::AppState(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_ipc(std::move(dependencies.ipc))
    , m_store(dependencies.modelContext)
    , m_authenticator(orDoNothing<RefusingOwnerAuthenticator>(std::move(dependencies.authenticator)))
    , m_notifier(orDoNothing<SilentNotifier>(std::move(dependencies.notifier)))
    , m_installer(std::move(dependencies.installer))
    , m_hostName(std::move(dependencies.hostName))
    , m_clock(std::move(dependencies.clock))
    , m_configSwitches(m_ipc.configFile())
    , m_fileWatcher(m_ipc)
    , m_cloudSync(orDoNothing<NoCloudSync>(std::move(dependencies.cloudSync)))
    , m_terminalResume(std::move(dependencies.terminalLauncher), m_ipc.baseDirectory() / "resume") {
    m_isSetupComplete = QSettings().value(setupCompleteKey, false).toBool();
    const auto config = loadConfig();
    m_sessionOverrides = config.sessionOverrides;
    m_hookEnabled = !config.hookDisabled;
    m_pollTimer.setInterval(dependencies.pollInterval);
    m_notifier->setActionHandler([this](const QString& identifier, const QString& actionKey) {
        handleNotificationAction(identifier, actionKey);
    });
    startWatching();
    reinstallOutdatedHook();
    refresh();
}

AppState::~AppState() {
    m_notifier->setActionHandler({});
}

std::string AppState::defaultHostName() {
    return QSysInfo::machineHostName().toStdString();
}

QVariantMap AppState::sessionOverridesMap() const {
    QVariantMap map;
    for (const auto& [session, enabled] : m_sessionOverrides)
        map.insert(QString::fromStdString(session), enabled);
    return map;
}

void AppState::startWatching() {
    m_fileWatcher.onNewRequests = [this](const std::vector<tandrel::ToolApprovalRequest>& requests) {
        handleNewRequests(requests);
    };
    m_fileWatcher.onRequestWithdrawn = [this](const tandrel::Uuid& requestId) {
        handleWithdrawnRequest(requestId);
    };
    m_fileWatcher.start();
    connect(&m_pollTimer, &QTimer::timeout, this, &AppState::pollCloudResponses);
    m_pollTimer.start();
    m_cloudSync->watchDecisions(this, [this] { pollForAnnouncedDecision(); });
}

// Decides as the card's buttons do, owner authentication included; an action
// on a request decided or expired meanwhile changes nothing.
void AppState::handleNotificationAction(const QString& identifier, const QString& actionKey) {
    if (actionKey == defaultNotificationAction) {
        emit notificationClicked();
        return;
    }
    const auto requestId = tandrel::Uuid::parse(identifier.toStdString());
    const auto record = requestId && m_store ? m_unsaved.find(*m_store, *requestId) : std::nullopt;
    if (!record || !record->hasStatus(tandrel::ApprovalStatus::pending))
        return;
    if (actionKey == approveNotificationAction)
        approve(*record);
    else if (actionKey == denyNotificationAction)
        deny(*record);
}

void AppState::reinstallOutdatedHook() {
    if (!m_installer || !std::filesystem::exists(HookInstaller::hookDestination()) || !m_installer->isHookOutdated())
        return;
    try {
        m_installer->installHook();
    } catch (const std::exception& error) {
        printDiagnostic(QStringLiteral("Hook reinstall failed: ") + QString::fromUtf8(error.what()));
    }
}

std::optional<CDSession> AppState::session(const CDApprovalRequest& request) const {
    return m_store ? m_store->session(request) : std::nullopt;
}

void AppState::setModelContext(Store* store) {
    if (m_store == store)
        return;
    m_store = store;
    emit modelContextChanged();
    refresh();
}

void AppState::setSetupComplete(bool complete) {
    if (m_isSetupComplete == complete)
        return;
    m_isSetupComplete = complete;
    QSettings().setValue(setupCompleteKey, complete);
    emit isSetupCompleteChanged(complete);
}

void AppState::setHookEnabled(bool enabled) {
    if (m_hookEnabled == enabled)
        return;
    // The switch shows what the hook will do, also when the file refused the change.
    m_hookEnabled = m_configSwitches.setHookEnabled(enabled);
    emit hookEnabledChanged(m_hookEnabled);
}

tandrel::TandrelConfig AppState::loadConfig() const {
    return m_configSwitches.load();
}

// One batch is stored with one configuration load, one transcript read per
// session and one refresh: the lists are read again only once, however many
// files waited at start.
void AppState::handleNewRequests(const std::vector<tandrel::ToolApprovalRequest>& requests) {
    if (!m_store)
        return;
    const auto config = loadConfig();
    std::map<std::string, CDSession> sessions;
    std::vector<std::pair<tandrel::ToolApprovalRequest, CDSession>> stored;
    for (const auto& request : requests) {
        if (isExpired(request, m_clock(), config)) {
            m_fileWatcher.forgetAndDelete(request.id);
            continue;
        }
        if (m_unsaved.find(*m_store, request.id))
            continue;
        auto known = sessions.find(request.sessionId);
        if (known == sessions.end())
            known = sessions.emplace(request.sessionId, sessionFor(request)).first;
        auto record = storedRequest(request, known->second);
        m_unsaved.write(*m_store, record);
        stored.emplace_back(request, known->second);
    }
    refresh();
    for (const auto& [request, session] : stored) {
        m_notifier->post(requestNotification(request, session));
        uploadToCloud(request, session);
    }
}

// Nothing waits for an answer any more: the request ends as expired, and its
// card, notification and cloud record go with it.
void AppState::handleWithdrawnRequest(const tandrel::Uuid& requestId) {
    if (!m_store)
        return;
    auto record = m_unsaved.find(*m_store, requestId);
    if (!record || !record->hasStatus(tandrel::ApprovalStatus::pending))
        return;
    expire(*record);
    refresh();
}

CDSession AppState::sessionFor(const tandrel::ToolApprovalRequest& request) {
    auto session = m_store->fetchSession(request.sessionId);
    if (!session) {
        session = CDSession{};
        session->sessionId = request.sessionId;
        session->deviceName = m_hostName;
        session->workingDirectory = request.workingDirectory;
        session->createdAt = m_clock();
        m_store->insert(*session);
    }
    session->lastActivityAt = m_clock();
    if (request.transcriptPath)
        session->transcriptPath = request.transcriptPath;
    readTranscript(*session);
    m_store->save(*session);
    return *session;
}

void AppState::uploadToCloud(const tandrel::ToolApprovalRequest& request, const CDSession& session) {
    m_cloudSync->upload(request, cloudDetails(session));
}

void AppState::updateSessionTranscript(CDSession& session) {
    if (readTranscript(session) && m_store)
        m_store->save(session);
}

bool AppState::readTranscript(CDSession& session) const {
    const auto path = session.transcriptPath ? session.transcriptPath : derivedTranscriptPath(session);
    std::error_code error;
    if (!path || !std::filesystem::is_regular_file(*path, error))
        return false;
    session.transcriptPath = path;
    const auto transcript = m_transcriptReader.read(*path, snippetLimit);
    session.chatSummary = transcript.meta.title;
    session.setTranscriptSnippets(transcript.messages);
    return true;
}

std::optional<std::string> AppState::derivedTranscriptPath(const CDSession& session) const {
    if (!session.workingDirectory || session.workingDirectory->empty())
        return std::nullopt;
    return agentTranscriptPath(tandrel::homeDirectory(), *session.workingDirectory, session.sessionId).string();
}

void AppState::refresh() {
    if (!m_store)
        return;
    m_unsaved.retry(*m_store);
    expireStaleRequests();
    m_pendingRequests = m_unsaved.pending(*m_store);
    m_sessions = m_store->fetchSessions();
    emit pendingRequestsChanged();
    emit sessionsChanged();
}

void AppState::expireStaleRequests() {
    if (!m_store)
        return;
    const auto cutoff = expiryCutoff(m_clock(), loadConfig());
    if (!cutoff)
        return;
    for (auto record : m_unsaved.pendingBefore(*m_store, *cutoff))
        expire(record);
}

void AppState::expire(CDApprovalRequest& record) {
    record.setStatus(tandrel::ApprovalStatus::expired);
    m_unsaved.write(*m_store, record);
    settleFiles(record.requestId);
    m_cloudSync->markExpired(record.requestId);
}

bool AppState::needsOwnerAuthentication(const CDApprovalRequest& request, const tandrel::TandrelConfig& config) const {
    return request.hasRiskLevel(tandrel::RiskLevel::critical) && config.requireBiometricForCritical;
}

void AppState::approve(const CDApprovalRequest& request) {
    if (!stillPending(request))
        return;
    if (!needsOwnerAuthentication(request, loadConfig())) {
        commitApproval(request);
        return;
    }
    authenticateThen(criticalApprovalReason(request), [this, request] { commitApproval(request); });
}

void AppState::approveAll() {
    std::vector<CDApprovalRequest> taken;
    std::copy_if(m_pendingRequests.begin(), m_pendingRequests.end(), std::back_inserter(taken),
                 [](const CDApprovalRequest& request) { return request.hasStatus(tandrel::ApprovalStatus::pending); });
    const auto config = loadConfig();
    const auto commitAll = [this, taken] {
        for (const auto& request : taken)
            commitApproval(request);
    };
    const bool anyCritical = std::any_of(taken.begin(), taken.end(), [&](const CDApprovalRequest& request) {
        return needsOwnerAuthentication(request, config);
    });
    if (!anyCritical) {
        commitAll();
        return;
    }
    authenticateThen(QString::number(taken.size()) + QStringLiteral(" Anfragen genehmigen (enthält Critical-Risk)"),
                     commitAll);
}

void AppState::authenticateThen(const QString& reason, std::function<void()> onSuccess) {
    m_authenticator->authenticate(reason, this, [onSuccess = std::move(onSuccess)](bool authenticated) {
        if (authenticated)
            onSuccess();
    });
}

void AppState::deny(const CDApprovalRequest& request, const std::optional<std::string>& reason) {
    commitDecision(request, false, reason);
}

void AppState::denyAll() {
    const auto taken = m_pendingRequests;
    for (const auto& request : taken) {
        if (request.hasStatus(tandrel::ApprovalStatus::pending))
            deny(request);
    }
}

void AppState::commitApproval(const CDApprovalRequest& request) {
    commitDecision(request, true, std::nullopt);
}

// Whatever the user pressed, a request that is no longer pending (decided
// elsewhere, withdrawn by its hook, expired) stays as it is: nothing waits
// for an answer, and its history must not claim a decision. A decision the
// hook cannot read is no decision either: without its response file the
// request stays pending everywhere, and the user is told why.
void AppState::commitDecision(const CDApprovalRequest& pressed, bool approved,
                              const std::optional<std::string>& reason) {
    auto current = stillPending(pressed);
    if (!current)
        return;
    CDApprovalRequest& request = *current;
    if (!handOver({request.requestId, approved, reason, m_hostName, m_clock()}))
        return;
    settleFiles(request.requestId);
    m_cloudSync->markResponded(request.requestId, approved, m_hostName, reason);
    request.setStatus(approved ? tandrel::ApprovalStatus::approved : tandrel::ApprovalStatus::denied);
    request.respondedAt = m_clock();
    request.respondedBy = m_hostName;
    if (!approved)
        request.denyReason = reason;
    saveStore(request);
    refresh();
}

bool AppState::handOver(const tandrel::ApprovalResponse& response) {
    std::error_code failure;
    try {
        m_ipc.writeResponse(response);
        setDecisionProblem({});
        return true;
    } catch (const std::system_error& error) {
        printDiagnostic(QStringLiteral("Response write failed: ") + QString::fromUtf8(error.what()));
        failure = error.code();
    } catch (const std::exception& error) {
        printDiagnostic(QStringLiteral("Response write failed: ") + QString::fromUtf8(error.what()));
        failure = std::make_error_code(std::errc::invalid_argument);
    }
    setDecisionProblem(QStringLiteral("Entscheidung nicht übermittelt, die Anfrage bleibt offen: ") +
                       writeFailureText(failure));
    return false;
}

void AppState::setDecisionProblem(const QString& problem) {
    if (m_decisionProblem == problem)
        return;
    m_decisionProblem = problem;
    emit decisionProblemChanged(problem);
}

void AppState::settleFiles(const tandrel::Uuid& requestId) {
    m_fileWatcher.forgetAndDelete(requestId);
    m_notifier->withdraw(QString::fromStdString(requestId.toString()));
}

void AppState::saveStore(CDApprovalRequest request) {
    if (m_store)
        m_unsaved.write(*m_store, request);
}

std::optional<CDApprovalRequest> AppState::stillPending(const CDApprovalRequest& request) const {
    if (!m_store)
        return request.hasStatus(tandrel::ApprovalStatus::pending) ? std::optional(request) : std::nullopt;
    auto current = m_unsaved.find(*m_store, request.requestId);
    if (!current || !current->hasStatus(tandrel::ApprovalStatus::pending))
        return std::nullopt;
    return current;
}

// Asks only for the decisions of what waits here; with nothing waiting there
// is nothing to ask.
void AppState::pollCloudResponses() {
    if (!m_store || m_pollInFlight)
        return;
    std::vector<tandrel::Uuid> waiting;
    for (const auto& request : m_pendingRequests)
        waiting.push_back(request.requestId);
    if (waiting.empty()) {
        refresh();
        return;
    }
    m_pollInFlight = true;
    m_cloudSync->fetchRespondedRecords(waiting, [this](const CloudResult<std::vector<CloudApprovalRecord>>& result) {
        m_pollInFlight = false;
        if (result.ok())
            applyRemoteDecisions(result.value());
        refresh();
        if (std::exchange(m_decisionAnnouncedDuringPoll, false))
            pollCloudResponses();
    });
}

// A poll in flight may have read the records before the announced decision
// was written, so another one follows it.
void AppState::pollForAnnouncedDecision() {
    if (m_pollInFlight)
        m_decisionAnnouncedDuringPoll = true;
    else
        pollCloudResponses();
}

void AppState::applyRemoteDecisions(const std::vector<CloudApprovalRecord>& records) {
    if (!m_store)
        return;
    for (const auto& record : records)
        applyRemoteDecision(record);
}

// Only a request still pending here is answered: a response file for one
// already settled, or for one this computer never saw, would wait for nobody.
void AppState::applyRemoteDecision(const CloudApprovalRecord& record) {
    if (!record.respondedBy)
        return;
    auto stored = m_unsaved.find(*m_store, record.requestId);
    if (!stored || !stored->hasStatus(tandrel::ApprovalStatus::pending))
        return;
    const bool approved = record.status == tandrel::rawValue(tandrel::ApprovalStatus::approved);
    if (!handOver({record.requestId, approved, record.denyReason, *record.respondedBy, m_clock()}))
        return; // the record comes back with the next poll
    settleFiles(record.requestId);
    stored->status = record.status;
    stored->respondedAt = record.respondedAt;
    stored->respondedBy = record.respondedBy;
    stored->denyReason = record.denyReason;
    m_unsaved.write(*m_store, *stored);
    printDiagnostic(QStringLiteral("Remote response applied: ") + QString::fromStdString(record.requestId.toString()) +
                    QStringLiteral(" \u2192 ") + QString::fromStdString(record.status) + QStringLiteral(" by ") +
                    QString::fromStdString(*record.respondedBy));
}

void AppState::setSessionOverride(const std::string& sessionId, std::optional<bool> value) {
    adoptOverrides(m_configSwitches.setSessionOverride(sessionId, value));
}

void AppState::pruneSessionOverrides(const std::set<std::string>& keeping) {
    try {
        if (quillnest::pruneSessionOverrides(m_ipc.configFile(), keeping).empty())
            return;
    } catch (const std::exception& error) {
        printDiagnostic(QStringLiteral("Config save failed: ") + QString::fromUtf8(error.what()));
        return;
    }
    adoptOverrides(loadConfig().sessionOverrides);
}

void AppState::resumeInTerminal(const std::string& sessionId, const std::optional<std::string>& workingDirectory,
                                const std::optional<std::string>& name) {
    if (const auto error = m_terminalResume.resumeInTerminal(sessionId, workingDirectory, name))
        printDiagnostic(QStringLiteral("Resume-Script konnte nicht geschrieben werden: ") + QString::fromUtf8(*error));
}

void AppState::adoptOverrides(const std::map<std::string, bool>& overrides) {
    if (m_sessionOverrides == overrides)
        return;
    m_sessionOverrides = overrides;
    emit sessionOverridesChanged();
}

void AppState::clearCompletedHistory() {
    if (!m_store)
        return;
    for (const auto& session : m_store->fetchSessions()) {
        if (m_store->openRequests(session).empty())
            m_store->remove(session);
    }
    refresh();
}

} // namespace quillnest

#pragma once

#include "platform/live_agent_probe.h"
#include "sessions/scanned_session.h"
#include "sessions/session_meta_cache.h"
#include "tandrel/timestamp.h"

#include <QFutureWatcher>
#include <QObject>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace quillnest {

// The user's recent coding-agent sessions: the 30 newest transcripts of the
// last 30 days under ~/.claude/projects, each with its title and directory,
// marked open when a running agent works in that directory (only the newest
// transcript of a directory). A scan runs off the main thread on plain values
// and publishes on the main thread, and only what changed. Never fails: what
// cannot be read is left out.
class SessionScanner : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY isScanningChanged)

public:
    using Clock = std::function<tandrel::Timestamp()>;

    struct Dependencies {
        std::shared_ptr<const LiveAgentProbe> probe = defaultLiveAgentProbe();
        Clock clock = &tandrel::currentTime;
        std::filesystem::path projectsDirectory = defaultProjectsDirectory();
    };

    // What one scan works on; plain values only.
    struct ScanInput {
        SessionMetaCache metaCache;
        std::shared_ptr<const LiveAgentProbe> probe;
        tandrel::Timestamp now;
        std::filesystem::path projectsDirectory;
    };

    struct ScanResult {
        std::vector<ScannedSession> sessions;
        SessionMetaCache metaCache;
    };

    explicit SessionScanner(Dependencies dependencies, QObject* parent = nullptr);

    static std::filesystem::path defaultProjectsDirectory();

    const std::vector<ScannedSession>& sessions() const { return m_sessions; }
    bool isScanning() const { return m_isScanning; }
    const SessionMetaCache& metaCache() const { return m_metaCache; }

    // Starts one scan unless one is running; scanFinished follows on the main
    // thread once the result is published.
    void scan();

    // One scan on the given values; touches no object. Runs on any thread.
    static ScanResult scanTranscripts(const ScanInput& input);
    // The running agents, through the platform's probe.
    static LiveAgentMap liveAgentTerminals();

    // Transcripts newer than this are listed.
    static constexpr auto maximumAge = std::chrono::seconds(2'592'000);
    // Transcripts of this size or smaller are ignored.
    static constexpr std::uintmax_t ignoredSize = 500;
    static constexpr std::size_t maximumCount = 30;

signals:
    void sessionsChanged();
    void isScanningChanged(bool scanning);
    void scanFinished();

private:
    void publish(ScanResult result);

    Dependencies m_dependencies;
    QFutureWatcher<ScanResult> m_watcher;
    std::vector<ScannedSession> m_sessions;
    bool m_isScanning = false;
    SessionMetaCache m_metaCache;
};

} // namespace quillnest

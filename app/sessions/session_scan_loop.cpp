#include "sessions/session_scan_loop.h"

#include "sessions/session_scanner.h"

namespace quillnest {

SessionScanLoop::SessionScanLoop(SessionScanner& scanner, SessionsFound onSessionsFound,
                                 std::chrono::milliseconds pause, QObject* parent)
    : QObject(parent)
    , m_scanner(scanner)
    , m_onSessionsFound(std::move(onSessionsFound)) {
    m_pause.setSingleShot(true);
    m_pause.setInterval(pause);
    connect(&m_pause, &QTimer::timeout, &m_scanner, &SessionScanner::scan);
    connect(&m_scanner, &SessionScanner::scanFinished, this, &SessionScanLoop::handOver);
}

void SessionScanLoop::start() {
    m_scanner.scan();
}

void SessionScanLoop::handOver() {
    std::set<std::string> ids;
    for (const auto& session : m_scanner.sessions())
        ids.insert(session.id);
    if (!ids.empty())
        m_onSessionsFound(ids);
    m_pause.start();
}

} // namespace quillnest

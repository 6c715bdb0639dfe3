#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <set>
#include <string>

namespace quillnest {

class SessionScanner;

// Scans, hands the ids of the sessions found to onSessionsFound (the
// application state drops the hook overrides of sessions that are gone),
// pauses, and scans again, for as long as it lives (the dashboard keeps it
// while it is shown). A round that finds no session hands nothing over.
class SessionScanLoop : public QObject {
    Q_OBJECT

public:
    using SessionsFound = std::function<void(const std::set<std::string>& sessionIds)>;

    SessionScanLoop(SessionScanner& scanner, SessionsFound onSessionsFound,
                    std::chrono::milliseconds pause = std::chrono::seconds(5), QObject* parent = nullptr);

    void start();

private:
    void handOver();

    SessionScanner& m_scanner;
    SessionsFound m_onSessionsFound;
    QTimer m_pause;
};

} // namespace quillnest

#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <optional>

class QLocalSocket;

namespace quillnest {

// One running application per user. The first instance listens on a local
// socket in the user's runtime directory; a later one hands it the request
// to show itself and then quits. Only a peer of the same user is talked to,
// whatever the socket's place.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    // The socket of the current user's instance: in $XDG_RUNTIME_DIR (the
    // user's own, 0700), or without one in a 0700 directory of ours under
    // /tmp. Absent when neither is a safe place (the directory under /tmp
    // belongs to someone else or is open to others).
    static std::optional<QString> defaultPath();
    // The same rule for a given runtime directory (empty: none) and the
    // directory that stands in for /tmp.
    static std::optional<QString> socketPath(const QString& runtimeDirectory, const QString& fallbackBase);

    // Without a path the application runs unprotected, after a warning.
    explicit SingleInstance(std::optional<QString> path = defaultPath(), QObject* parent = nullptr);

    // False when another instance runs and has been asked to show itself;
    // true when this process should run.
    bool claim();

signals:
    void showRequested();

private:
    bool askRunningInstance();
    bool listen();
    void accept(QLocalSocket* connection);
    void readRequest(QLocalSocket* connection);

    std::optional<QString> m_path;
    QLocalServer m_server;
};

} // namespace quillnest

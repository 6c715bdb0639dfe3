#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

namespace quillnest {

// One running application per user. The first instance listens on a local
// socket; a later one hands it the request to show itself and then quits.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    // The socket name of the current user's instance.
    static QString defaultName();

    explicit SingleInstance(QString name = defaultName(), QObject* parent = nullptr);

    // False when another instance runs and has been asked to show itself;
    // true when this process should run.
    bool claim();

signals:
    void showRequested();

private:
    bool askRunningInstance();
    bool listen();
    void readRequest(class QLocalSocket* connection);

    QString m_name;
    QLocalServer m_server;
};

} // namespace quillnest

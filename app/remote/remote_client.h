#pragma once

#include "platform/cloud_database.h"
#include "remote/remote_command.h"

#include <QObject>
#include <memory>

namespace quillnest {

// Does what another device does with the approval records: lists the pending
// ones and writes a decision into one of them.
class RemoteClient : public QObject {
    Q_OBJECT

public:
    explicit RemoteClient(std::unique_ptr<CloudDatabase> database, QObject* parent = nullptr);

    void run(const RemoteCommand& command);

signals:
    void finished(int exitCode);

private:
    void listPending();
    void decide(const RemoteCommand& command);
    void fail(const QString& message);

    std::unique_ptr<CloudDatabase> m_database;
};

} // namespace quillnest

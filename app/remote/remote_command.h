#pragma once

#include "tandrel/uuid.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

namespace quillnest {

// What one run of quillnest-remote does.
struct RemoteCommand {
    enum class Action { listPending, approve, deny };

    Action action = Action::listPending;
    tandrel::Uuid requestId;
    QString responder;
    std::optional<QString> denyReason;

    // The arguments after the program name; gives the command or the message
    // that explains what is wrong.
    static std::variant<RemoteCommand, QString> parse(const QStringList& arguments);
};

QString remoteUsage();

} // namespace quillnest

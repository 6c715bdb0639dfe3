#include "remote/remote_command.h"

namespace quillnest {

namespace {

using ParseResult = std::variant<RemoteCommand, QString>;

// Reads "--by <name>" and "--reason <text>" after the request id.
std::optional<QString> readOptions(const QStringList& arguments, RemoteCommand& command) {
    for (qsizetype index = 2; index < arguments.size(); index += 2) {
        const QString& option = arguments[index];
        if (index + 1 >= arguments.size()) {
            return QStringLiteral("Wert fehlt für ") + option;
        }
        const QString& value = arguments[index + 1];
        if (option == QLatin1String("--by")) {
            command.responder = value;
        } else if (option == QLatin1String("--reason") && command.action == RemoteCommand::Action::deny) {
            command.denyReason = value;
        } else {
            return QStringLiteral("Unbekannte Option: ") + option;
        }
    }
    return std::nullopt;
}

ParseResult parseDecision(const QStringList& arguments, RemoteCommand::Action action) {
    RemoteCommand command;
    command.action = action;
    if (arguments.size() < 2) {
        return remoteUsage();
    }
    const std::optional<tandrel::Uuid> requestId = tandrel::Uuid::parse(arguments[1].toStdString());
    if (!requestId) {
        return QStringLiteral("Keine gültige Anfrage-ID: ") + arguments[1];
    }
    command.requestId = *requestId;
    if (const std::optional<QString> problem = readOptions(arguments, command)) {
        return *problem;
    }
    if (command.responder.trimmed().isEmpty()) {
        return QStringLiteral("Bitte mit --by angeben, wer entscheidet.");
    }
    return command;
}

} // namespace

QString remoteUsage() {
    return QStringLiteral("Aufruf: quillnest-remote list\n"
                          "       quillnest-remote approve <Anfrage-ID> --by <Name>\n"
                          "       quillnest-remote deny <Anfrage-ID> --by <Name> [--reason <Text>]\n"
                          "Die Datenbank nennt QUILLNEST_CLOUD_URL.");
}

std::variant<RemoteCommand, QString> RemoteCommand::parse(const QStringList& arguments) {
    const QString verb = arguments.value(0);
    if (verb == QLatin1String("list") && arguments.size() == 1) {
        return RemoteCommand{};
    }
    if (verb == QLatin1String("approve")) {
        return parseDecision(arguments, Action::approve);
    }
    if (verb == QLatin1String("deny")) {
        return parseDecision(arguments, Action::deny);
    }
    return remoteUsage();
}

} // namespace quillnest

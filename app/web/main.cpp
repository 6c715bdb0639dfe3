// quillnest-web: the page through which a phone decides approval requests,
// served next to the shared database.
#include "platform/postgres_connection.h"
#include "web/device_commands.h"
#include "web/web_command.h"
#include "web/web_server.h"

#include <QCoreApplication>
#include <QtGlobal>
#include <cstdio>

namespace {

void printLine(FILE* stream, const QString& line) {
    std::fputs(line.toUtf8().append('\n').constData(), stream);
    std::fflush(stream);
}

int serve(const quillnest::WebCommand& command, const QString& databaseUrl) {
    quillnest::WebServer server(databaseUrl, command.server, &QDateTime::currentDateTimeUtc);
    if (!server.bind()) {
        printLine(stderr, QStringLiteral("Kann nicht auf %1:%2 hören (oder die TLS-Dateien nicht lesen).")
                              .arg(QString::fromStdString(command.server.address))
                              .arg(command.server.port));
        return 1;
    }
    const bool tls = command.server.tlsCertificate.has_value();
    printLine(stdout, QStringLiteral("quillnest-web hört auf %1://%2:%3/")
                          .arg(tls ? QStringLiteral("https") : QStringLiteral("http"),
                               QString::fromStdString(command.server.address))
                          .arg(server.port()));
    return server.serve() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const auto parsed = quillnest::WebCommand::parse(application.arguments().mid(1));
    if (const QString* problem = std::get_if<QString>(&parsed)) {
        printLine(stderr, *problem);
        return 2;
    }
    const QString databaseUrl = qEnvironmentVariable("QUILLNEST_CLOUD_URL").trimmed();
    if (databaseUrl.isEmpty()) {
        printLine(stderr, QStringLiteral("QUILLNEST_CLOUD_URL ist nicht gesetzt."));
        return 2;
    }
    const auto& command = std::get<quillnest::WebCommand>(parsed);
    if (command.action == quillnest::WebCommand::Action::serve) {
        return serve(command, databaseUrl);
    }
    quillnest::PostgresConnection connection(databaseUrl);
    return quillnest::runDeviceCommand(command, connection, stdout, stderr);
}

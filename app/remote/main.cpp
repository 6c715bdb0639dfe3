// quillnest-remote: decides approval requests through the shared database,
// as another device would.
#include "platform/cloud_database_factory.h"
#include "remote/remote_client.h"
#include "remote/remote_command.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const auto parsed = quillnest::RemoteCommand::parse(application.arguments().mid(1));
    if (const QString* problem = std::get_if<QString>(&parsed)) {
        std::fputs(problem->toUtf8().append('\n').constData(), stderr);
        return 2;
    }
    quillnest::RemoteClient client(quillnest::makeCloudDatabase());
    QObject::connect(&client, &quillnest::RemoteClient::finished, &application, &QCoreApplication::exit,
                     Qt::QueuedConnection);
    client.run(std::get<quillnest::RemoteCommand>(parsed));
    return application.exec();
}

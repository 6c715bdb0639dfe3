#include "web/web_command.h"

#include <QHostAddress>

namespace quillnest {

namespace {

using ParseResult = std::variant<WebCommand, QString>;

bool isLoopback(const std::string& address) {
    return address == "localhost" || QHostAddress(QString::fromStdString(address)).isLoopback();
}

std::optional<QString> readServeOption(const QString& option, const QString& value, WebServerOptions& server) {
    if (option == QLatin1String("--listen")) {
        server.address = value.toStdString();
    } else if (option == QLatin1String("--port")) {
        bool valid = false;
        server.port = value.toInt(&valid);
        if (!valid || server.port < 1 || server.port > 65535) {
            return QStringLiteral("Kein gültiger Port: ") + value;
        }
    } else if (option == QLatin1String("--tls-cert")) {
        server.tlsCertificate = value.toStdString();
    } else if (option == QLatin1String("--tls-key")) {
        server.tlsKey = value.toStdString();
    } else {
        return QStringLiteral("Unbekannte Option: ") + option;
    }
    return std::nullopt;
}

ParseResult parseServe(const QStringList& arguments) {
    WebCommand command;
    for (qsizetype index = 1; index < arguments.size(); ++index) {
        const QString& option = arguments[index];
        if (option == QLatin1String("--behind-proxy")) {
            command.server.behindProxy = true;
            continue;
        }
        if (index + 1 >= arguments.size()) {
            return QStringLiteral("Wert fehlt für ") + option;
        }
        if (const std::optional<QString> problem = readServeOption(option, arguments[++index], command.server)) {
            return *problem;
        }
    }
    if (command.server.tlsCertificate.has_value() != command.server.tlsKey.has_value()) {
        return QStringLiteral("--tls-cert und --tls-key gehören zusammen.");
    }
    const bool encrypted = command.server.tlsCertificate || command.server.behindProxy;
    if (!isLoopback(command.server.address) && !encrypted) {
        return QStringLiteral("Auf einer anderen Adresse als 127.0.0.1 nur mit --tls-cert/--tls-key "
                              "oder hinter einem Proxy mit TLS (--behind-proxy).");
    }
    return command;
}

ParseResult parseDevice(const QStringList& arguments) {
    WebCommand command;
    const QString verb = arguments.value(1);
    if (verb == QLatin1String("list") && arguments.size() == 2) {
        command.action = WebCommand::Action::listDevices;
        return command;
    }
    if (verb == QLatin1String("revoke") && arguments.size() == 3) {
        command.action = WebCommand::Action::revokeDevice;
        command.deviceName = arguments[2];
        return command;
    }
    const bool withUrl = arguments.size() == 5 && arguments[3] == QLatin1String("--url");
    if (verb == QLatin1String("add") && (arguments.size() == 3 || withUrl)) {
        command.action = WebCommand::Action::addDevice;
        command.deviceName = arguments[2];
        if (withUrl) {
            command.publicUrl = arguments[4];
        }
        return command;
    }
    return webUsage();
}

} // namespace

QString webUsage() {
    return QStringLiteral("Aufruf: quillnest-web [serve] [--listen <Adresse>] [--port <Port>]\n"
                          "                      [--tls-cert <Datei> --tls-key <Datei> | --behind-proxy]\n"
                          "       quillnest-web device add <Name> [--url <Adresse der Seite>]\n"
                          "       quillnest-web device list\n"
                          "       quillnest-web device revoke <Name>\n"
                          "Die Datenbank nennt QUILLNEST_CLOUD_URL.");
}

std::variant<WebCommand, QString> WebCommand::parse(const QStringList& arguments) {
    if (arguments.isEmpty() || arguments.front().startsWith(QLatin1String("--"))) {
        return parseServe(QStringList{QStringLiteral("serve")} + arguments);
    }
    if (arguments.front() == QLatin1String("serve")) {
        return parseServe(arguments);
    }
    if (arguments.front() == QLatin1String("device")) {
        return parseDevice(arguments);
    }
    return webUsage();
}

QString pairingLink(const QString& publicUrl, const QString& token) {
    QString base = publicUrl;
    const qsizetype fragment = base.indexOf(QLatin1Char('#'));
    if (fragment >= 0) {
        base.truncate(fragment);
    }
    if (!base.endsWith(QLatin1Char('/'))) {
        base += QLatin1Char('/');
    }
    return base + QStringLiteral("#token=") + token;
}

} // namespace quillnest

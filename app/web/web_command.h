#pragma once

#include "web/web_server.h"

#include <QString>
#include <QStringList>
#include <variant>

namespace quillnest {

// What one run of quillnest-web does: serve the page, or manage the paired devices.
struct WebCommand {
    enum class Action { serve, addDevice, listDevices, revokeDevice };

    Action action = Action::serve;
    WebServerOptions server;
    QString deviceName;
    // Where the phone reaches the page; the pairing link starts with it.
    QString publicUrl = QStringLiteral("http://127.0.0.1:8787/");

    // The arguments after the program name; gives the command or the message
    // that explains what is wrong.
    static std::variant<WebCommand, QString> parse(const QStringList& arguments);
};

QString webUsage();

// The link that pairs a device: the token travels in the fragment, which the
// browser never sends to a server or a proxy's log.
QString pairingLink(const QString& publicUrl, const QString& token);

} // namespace quillnest

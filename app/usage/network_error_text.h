#pragma once

#include <QNetworkReply>
#include <QString>

namespace quillnest {

// A short German text for a failed exchange with the usage endpoint, shown
// inside "Nutzung nicht abrufbar (…)": "Zeitüberschreitung", "Verbindung
// abgelehnt", "Server nicht gefunden", "Keine Netzwerkverbindung",
// "TLS-Fehler", else "Netzwerkfehler".
QString networkErrorText(QNetworkReply::NetworkError error);

} // namespace quillnest

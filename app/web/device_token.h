#pragma once

#include <QByteArray>
#include <QString>

namespace quillnest::device_token {

// A new pairing token: 256 bits from the system's CSPRNG, base64url without padding.
QString generate();
// What the database keeps instead of the token: its SHA-256 in hex. The token
// is random enough that a plain hash cannot be reversed by guessing.
QByteArray hashOf(const QString& token);

} // namespace quillnest::device_token

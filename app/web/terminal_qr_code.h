#pragma once

#include <QString>

namespace quillnest {

// text as a QR code drawn with block characters, two modules per line, light
// modules as blocks so it reads on a dark terminal; empty when it cannot be encoded.
QString terminalQrCode(const QString& text);

} // namespace quillnest

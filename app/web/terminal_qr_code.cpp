#include "web/terminal_qr_code.h"

#include <memory>
#include <qrencode.h>

namespace quillnest {

namespace {

constexpr int quietZone = 2;

// Dark modules of the code; the quiet zone around it is light.
bool isDark(const QRcode& code, int row, int column) {
    if (row < 0 || column < 0 || row >= code.width || column >= code.width) {
        return false;
    }
    return (code.data[row * code.width + column] & 1) != 0;
}

QChar blockFor(bool upperLight, bool lowerLight) {
    if (upperLight && lowerLight) {
        return QChar(0x2588); // █
    }
    if (upperLight) {
        return QChar(0x2580); // ▀
    }
    return lowerLight ? QChar(0x2584) : QLatin1Char(' '); // ▄
}

} // namespace

QString terminalQrCode(const QString& text) {
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString(text.toUtf8().constData(), 0, QR_ECLEVEL_L, QR_MODE_8, 1), &QRcode_free);
    if (!code) {
        return {};
    }
    QString drawing;
    for (int row = -quietZone; row < code->width + quietZone; row += 2) {
        for (int column = -quietZone; column < code->width + quietZone; ++column) {
            drawing += blockFor(!isDark(*code, row, column), !isDark(*code, row + 1, column));
        }
        drawing += QLatin1Char('\n');
    }
    return drawing;
}

} // namespace quillnest

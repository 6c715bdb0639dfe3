#pragma once

#include <QByteArray>
#include <QString>
#include <cstring>
#include <string.h>

namespace quillnest {

// Overwrites a secret's characters before the memory is released, so that a
// password does not linger on the heap. Copies made elsewhere (a shared
// QString, a widget's buffer) are out of reach: keep one copy and wipe it.
inline void wipeSecret(QString& secret) {
    if (!secret.isEmpty())
        explicit_bzero(secret.data(), static_cast<std::size_t>(secret.size()) * sizeof(QChar));
    secret.clear();
}

inline void wipeSecret(QByteArray& secret) {
    if (!secret.isEmpty())
        explicit_bzero(secret.data(), static_cast<std::size_t>(secret.size()));
    secret.clear();
}

inline void wipeSecret(char* secret) {
    if (secret)
        explicit_bzero(secret, std::strlen(secret));
}

} // namespace quillnest

#pragma once

#include <QTemporaryDir>
#include <QtGlobal>

namespace testing_support {

// Widgets render on the offscreen platform, so tests need no display and CTest
// can list them at build time. Qt wants a private (0700, as QTemporaryDir
// creates it) runtime directory; the machine's may be missing or shared.
// Call before the QApplication exists; runtimeDirectory must outlive it.
inline void useOffscreenPlatform(const QTemporaryDir& runtimeDirectory) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (runtimeDirectory.isValid())
        qputenv("XDG_RUNTIME_DIR", runtimeDirectory.path().toLocal8Bit());
}

} // namespace testing_support

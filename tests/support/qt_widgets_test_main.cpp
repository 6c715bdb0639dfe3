// GoogleTest entry for widget tests: a QApplication on the offscreen platform,
// so the tests need no display and CTest can list them at build time.
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt wants a private (0700, as QTemporaryDir creates it) runtime directory;
    // the machine's may be missing or shared.
    QTemporaryDir runtimeDirectory;
    if (runtimeDirectory.isValid())
        qputenv("XDG_RUNTIME_DIR", runtimeDirectory.path().toLocal8Bit());
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillnest"));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// GoogleTest entry for widget tests: a QApplication on the offscreen platform.
#include "offscreen_platform.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    const QTemporaryDir runtimeDirectory;
    testing_support::useOffscreenPlatform(runtimeDirectory);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillnest"));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

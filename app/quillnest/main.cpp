// quillnest: the tray application of the approval loop.
#include "core/diagnostics.h"
#include "platform/single_instance.h"
#include "quillnest/quillnest_app.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillnest"));
    QApplication::setOrganizationName(QStringLiteral("Quillnest"));
    QApplication::setDesktopFileName(QStringLiteral("org.quillnest.Quillnest"));
    QApplication::setQuitOnLastWindowClosed(false);

    quillnest::SingleInstance instance;
    if (!instance.claim())
        return 0;

    std::unique_ptr<quillnest::Store> store;
    try {
        store = quillnest::Store::openDefault();
    } catch (const std::exception& error) {
        quillnest::printDiagnostic(QStringLiteral("SwiftData komplett fehlgeschlagen: ") +
                                   QString::fromUtf8(error.what()));
        return 1;
    }

    quillnest::QuillnestApp quillnest(std::move(store));
    QObject::connect(&instance, &quillnest::SingleInstance::showRequested, &quillnest,
                     &quillnest::QuillnestApp::showMainWindow);
    return application.exec();
}

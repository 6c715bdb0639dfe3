#include "platform/linux_workspace.h"

#include <QClipboard>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QProcess>

namespace quillnest {
namespace {

QUrl fileUrl(const std::filesystem::path& file) {
    return QUrl::fromLocalFile(QString::fromStdString(file.string()));
}

} // namespace

LinuxWorkspace::LinuxWorkspace(QDBusConnection connection, QObject* parent)
    : QObject(parent)
    , m_connection(std::move(connection)) {}

void LinuxWorkspace::openUrl(const QUrl& url) {
    QDesktopServices::openUrl(url);
}

void LinuxWorkspace::revealFile(const std::filesystem::path& file) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{fileUrl(file).toString(QUrl::FullyEncoded)} << QString();
    auto* watcher = new QDBusPendingCallWatcher(m_connection.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [file](QDBusPendingCallWatcher* finished) {
        // No file manager on the bus (or one that refused): the folder at least.
        if (finished->isError())
            openFolder(file);
        finished->deleteLater();
    });
}

void LinuxWorkspace::copyText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

void LinuxWorkspace::openFolder(const std::filesystem::path& file) {
    QProcess::startDetached(QStringLiteral("xdg-open"), {QString::fromStdString(file.parent_path().string())});
}

} // namespace quillnest

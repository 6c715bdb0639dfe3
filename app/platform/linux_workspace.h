#pragma once

#include "platform/workspace.h"

#include <QDBusConnection>
#include <QObject>

namespace quillnest {

// The Linux desktop: links through the desktop's URL handlers, files through
// the file manager's org.freedesktop.FileManager1 ShowItems and, where no
// file manager answers on the bus, xdg-open of the file's folder; the
// clipboard of the application.
class LinuxWorkspace final : public QObject, public Workspace {
    Q_OBJECT
public:
    explicit LinuxWorkspace(QDBusConnection connection = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    void openUrl(const QUrl& url) override;
    void revealFile(const std::filesystem::path& file) override;
    void copyText(const QString& text) override;

private:
    static void openFolder(const std::filesystem::path& file);

    QDBusConnection m_connection;
};

} // namespace quillnest

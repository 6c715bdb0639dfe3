#pragma once

#include <QString>
#include <QUrl>
#include <filesystem>

namespace quillnest {

// The desktop around the application: opening a link, showing a file in the
// file manager and the clipboard. None of it reports failure: the desktop
// shows what it can.
class Workspace {
public:
    virtual ~Workspace() = default;

    virtual void openUrl(const QUrl& url) = 0;
    // Shows the file selected in the file manager, or at least its folder.
    virtual void revealFile(const std::filesystem::path& file) = 0;
    virtual void copyText(const QString& text) = 0;
};

} // namespace quillnest

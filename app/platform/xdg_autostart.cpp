#include "platform/xdg_autostart.h"

#include "tandrel/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace quillnest {
namespace {

// A quoted argument of Exec: inside the quotes ", `, $ and \ take a
// backslash; then the value itself escapes every backslash once more and
// % stands for a field code unless doubled.
QString quotedExecArgument(const QString& argument) {
    QString quoted;
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    quoted = u'"' + quoted + u'"';
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    quoted.replace(u'%', QStringLiteral("%%"));
    return quoted;
}

} // namespace

XdgAutostart::XdgAutostart(QString program)
    : m_program(std::move(program)) {}

QString XdgAutostart::entryFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/org.quillnest.Quillnest.desktop");
}

QString XdgAutostart::entryText(const QString& program) {
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Quillnest\n"
                          "Comment=Freigaben für Claude Code\n"
                          "Exec=%1\n"
                          "Icon=org.quillnest.Quillnest\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(quotedExecArgument(program));
}

bool XdgAutostart::isEnabled() const {
    return QFileInfo::exists(entryFile());
}

bool XdgAutostart::setEnabled(bool enabled) {
    const QString file = entryFile();
    if (!enabled)
        return !QFileInfo::exists(file) || QFile::remove(file);
    if (!QDir().mkpath(QFileInfo(file).path()))
        return false;
    try {
        tandrel::writeFileAtomically(file.toStdString(), entryText(m_program).toStdString());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace quillnest

#pragma once

#include "platform/autostart.h"

#include <QString>

namespace quillnest {

// Start at login on a freedesktop.org desktop: a desktop entry for the
// application in $XDG_CONFIG_HOME/autostart (~/.config/autostart), removed
// again when switched off.
class XdgAutostart final : public Autostart {
public:
    // program: the absolute path of the executable the entry starts.
    explicit XdgAutostart(QString program);

    // The entry's path for the current environment.
    static QString entryFile();
    // The entry's text; the program is quoted as the desktop entry format asks.
    static QString entryText(const QString& program);

    bool isEnabled() const override;
    bool setEnabled(bool enabled) override;

private:
    QString m_program;
};

} // namespace quillnest

#pragma once

#include "sessions/scanned_session.h"

#include <QColor>
#include <QDateTime>
#include <QPixmap>
#include <QString>
#include <chrono>
#include <optional>
#include <string>

namespace quillnest {

// Whether a session's agent runs, and whether it did something lately.
enum class SessionActivity { closed, open, working };

// How the dashboard names, marks and colours a scanned session.
struct SessionAppearance {
    // A session counts as working while its last activity is younger than this.
    static constexpr std::chrono::seconds workingWindow{180};

    // The last component of the working directory; "Unbekannt" without one.
    static QString projectName(const std::optional<std::string>& workingDirectory);
    // The first two letters or digits of the name, upper case.
    static QString initials(const QString& projectName);
    // A hue from the djb2 hash of the name's UTF-8 bytes, so that a project
    // keeps its colour across runs and machines.
    static QColor projectColor(const QString& projectName);
    static QDateTime lastActivity(const ScannedSession& session);
    static SessionActivity activity(const ScannedSession& session, const QDateTime& now);

    // "arbeitet"/"offen" in the list, "arbeitet gerade"/"Terminal offen" in the
    // detail; empty for a closed session.
    static QString shortStatus(SessionActivity activity);
    static QString longStatus(SessionActivity activity);
    // The status dot: solid green while working, faded while only open.
    static QColor dotColor(SessionActivity activity);
    // The project's initials in white on its colour, a rounded square.
    static QPixmap avatar(const QString& projectName, int side, qreal devicePixelRatio);
    // The status dot as a pixmap of the given side.
    static QPixmap dot(SessionActivity activity, int side, qreal devicePixelRatio);
};

} // namespace quillnest

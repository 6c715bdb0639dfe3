#pragma once

#include "sessions/scanned_session.h"

#include <QUrl>
#include <QtGlobal>
#include <optional>

namespace quillnest {

// What the dashboard shows of one scanned session: the session and what the
// application knows about it.
struct SessionListing {
    ScannedSession session;
    qint64 pendingCount = 0;
    // The session's hook override: absent follows the global switch.
    std::optional<bool> hookOverride = std::nullopt;
    // The project's page in the workspace wiki, when it has one.
    std::optional<QUrl> wikiUrl = std::nullopt;

    friend bool operator==(const SessionListing&, const SessionListing&) = default;
};

// What the user can ask for a session, from its row or its detail.
enum class SessionAction { openWiki, resume, revealTerminal, copySessionId, revealTranscript };

} // namespace quillnest

#pragma once

#include <QMetaType>
#include <QString>

namespace quillnest {

// Why the usage values are current, missing or stale.
struct UsageStatus {
    enum class Kind {
        loading,       // no fetch has finished yet
        ok,            // the last fetch succeeded
        noCredentials, // the agent has no stored login
        accessDenied,  // reading the agent's login was refused or the reading tool could not run
        tokenExpired,  // the endpoint rejected the token even after one fresh read
        error,         // transport failure or unexpected HTTP status; see message
    };

    Kind kind = Kind::loading;
    QString message; // only for Kind::error

    static UsageStatus error(QString text) { return {Kind::error, std::move(text)}; }

    friend bool operator==(const UsageStatus&, const UsageStatus&) = default;
};

} // namespace quillnest

Q_DECLARE_METATYPE(quillnest::UsageStatus)

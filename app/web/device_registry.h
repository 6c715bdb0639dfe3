#pragma once

#include "platform/cloud_result.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace quillnest {

class PostgresConnection;

// One paired phone or browser.
struct WebDevice {
    QString name;
    QDateTime pairedAt;
};

// The devices that may decide requests through the web page, in a table of
// their own beside the records. Only a hash of each token is stored, so the
// table does not hand out access when it leaks. Uses the connection from the
// caller's thread only.
class DeviceRegistry {
public:
    explicit DeviceRegistry(PostgresConnection& connection);

    // Pairs a device and gives its token, which exists nowhere else afterwards.
    CloudResult<QString> add(const QString& name);
    CloudResult<std::vector<WebDevice>> list();
    // Gives whether a device of that name was paired.
    CloudResult<bool> revoke(const QString& name);
    // The name of the device the token belongs to; absent for unknown tokens.
    CloudResult<std::optional<QString>> deviceFor(const QString& token);

    // Why a name cannot name a device, or absent when it can.
    static std::optional<QString> problemWithName(const QString& name);

private:
    CloudStatus ensureTable();

    PostgresConnection& m_connection;
    bool m_tableReady = false;
};

} // namespace quillnest

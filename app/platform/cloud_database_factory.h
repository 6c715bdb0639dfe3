#pragma once

#include "platform/cloud_database.h"

#include <QString>
#include <memory>
#include <optional>

namespace quillnest {

// The connection URI in QUILLNEST_CLOUD_URL; absent when it is unset or blank.
std::optional<QString> configuredCloudUrl();

// The PostgreSQL database named by QUILLNEST_CLOUD_URL, or the unconfigured
// stand-in when the variable is unset or blank.
std::unique_ptr<CloudDatabase> makeCloudDatabase();

} // namespace quillnest

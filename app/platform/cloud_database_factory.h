#pragma once

#include "platform/cloud_database.h"

#include <memory>

namespace quillnest {

// The PostgreSQL database named by QUILLNEST_CLOUD_URL, or the unconfigured
// stand-in when the variable is unset or empty.
std::unique_ptr<CloudDatabase> makeCloudDatabase();

} // namespace quillnest

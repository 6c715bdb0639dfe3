#pragma once

#include "core/cloud_sync.h"

#include <memory>
#include <string>

namespace quillnest {

// Remote approval through the database named by QUILLNEST_CLOUD_URL. Without
// one it is off, and one line on standard output says so.
std::unique_ptr<CloudSync> makeCloudSync(const std::string& hostName);

} // namespace quillnest

#pragma once

#include "tandrel/timestamp.h"

#include <functional>

namespace quillnest {

// The source of "now" for every rule that depends on time, given to the part
// that applies the rule so that tests can set the time instead of waiting.
using Clock = std::function<tandrel::Timestamp()>;

} // namespace quillnest

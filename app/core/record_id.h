#pragma once

#include <cstdint>

namespace quillnest {

// Identity of a stored record in its store, given on insert and never reused
// for another record of the same entity.
using RecordId = std::int64_t;

} // namespace quillnest

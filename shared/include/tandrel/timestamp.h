#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace tandrel {

// Every timestamp that crosses between the programs has whole seconds.
using Timestamp = std::chrono::sys_seconds;

Timestamp currentTime();

// ISO 8601 internet date-time in UTC, such as 2026-01-31T09:05:00Z.
std::string formatIsoTimestamp(Timestamp time);

// Accepts exactly the form formatIsoTimestamp writes; fractional seconds,
// offsets and out-of-range fields give no value.
std::optional<Timestamp> parseIsoTimestamp(std::string_view text);

} // namespace tandrel

#pragma once

#include <compare>
#include <optional>
#include <string_view>

namespace tandrel {

// Ordered from harmless to dangerous; the order is the declaration order.
enum class RiskLevel { low, medium, high, critical };

inline std::strong_ordering operator<=>(RiskLevel a, RiskLevel b) {
    return static_cast<int>(a) <=> static_cast<int>(b);
}

std::string_view rawValue(RiskLevel level);
std::optional<RiskLevel> riskLevelFromRaw(std::string_view raw);

} // namespace tandrel

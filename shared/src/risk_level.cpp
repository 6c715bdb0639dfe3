#include "tandrel/risk_level.h"

#include <array>

namespace tandrel {
namespace {

constexpr std::array<std::string_view, 4> rawValues = {"low", "medium", "high", "critical"};

} // namespace

std::string_view rawValue(RiskLevel level) {
    return rawValues[static_cast<std::size_t>(level)];
}

std::optional<RiskLevel> riskLevelFromRaw(std::string_view raw) {
    for (std::size_t i = 0; i < rawValues.size(); ++i) {
        if (rawValues[i] == raw)
            return static_cast<RiskLevel>(i);
    }
    return std::nullopt;
}

} // namespace tandrel

#pragma once

#include "tandrel/risk_level.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace tandrel {

// The user's configuration of the approval loop, stored in config.json. Every
// key has a default; the hook reads it afresh on every event.
struct TandrelConfig {
    std::vector<std::string> autoApproveTools = defaultAutoApproveTools();
    RiskLevel autoApproveMaxRisk = RiskLevel::low;
    double approvalTimeoutSeconds = 300;
    bool requireBiometricForCritical = true;
    std::uint32_t pollIntervalMs = 250;
    bool hookDisabled = false;
    std::vector<std::string> alwaysAskPatterns = defaultAlwaysAskPatterns();
    std::vector<std::string> alwaysAllowPatterns = defaultAlwaysAllowPatterns();
    std::map<std::string, bool> sessionOverrides;

    static std::vector<std::string> defaultAutoApproveTools();
    static std::vector<std::string> defaultAlwaysAskPatterns();
    static std::vector<std::string> defaultAlwaysAllowPatterns();

    // The stored configuration from the default config.json, or the defaults
    // when the file is missing, unreadable or invalid. Never fails; why a file
    // that exists was not used goes to failure when one is given.
    static TandrelConfig load();
    static TandrelConfig load(const std::filesystem::path& file, std::string* failure = nullptr);

    // Writes config.json atomically; throws std::system_error. The directory
    // is not created.
    void save() const;
    void save(const std::filesystem::path& file) const;

    bool isHookEnabled(std::string_view forSession) const;

    // Throws DecodingError when a present key has the wrong type or value.
    static TandrelConfig fromJson(const nlohmann::json& json);
    nlohmann::json toJson() const;

    friend bool operator==(const TandrelConfig&, const TandrelConfig&) = default;
};

} // namespace tandrel

#include "tandrel/tandrel_config.h"

#include "json_fields.h"
#include "record_fields.h"
#include "tandrel/atomic_file.h"
#include "tandrel/file_ipc.h"
#include "tandrel/ipc_coding.h"

#include <cmath>
#include <limits>
#include <system_error>

namespace tandrel {

using namespace json_fields;

namespace {

std::vector<std::string> stringList(const nlohmann::json& value, const char* key) {
    if (!value.is_array())
        wrongType(key, "an array of strings");
    std::vector<std::string> list;
    list.reserve(value.size());
    for (const auto& element : value)
        list.push_back(asString(element, key));
    return list;
}

double number(const nlohmann::json& value, const char* key) {
    if (!value.is_number())
        wrongType(key, "a number");
    return value.get<double>();
}

// An unsigned 32-bit count: negative, fractional or larger values are wrong.
std::uint32_t unsigned32(const nlohmann::json& value, const char* key) {
    if (value.is_number_unsigned() || value.is_number_integer()) {
        if (value.is_number_integer() && !value.is_number_unsigned() && value.get<std::int64_t>() < 0)
            wrongType(key, "an unsigned 32-bit integer");
        const auto count = value.get<std::uint64_t>();
        if (count > std::numeric_limits<std::uint32_t>::max())
            wrongType(key, "an unsigned 32-bit integer");
        return static_cast<std::uint32_t>(count);
    }
    if (value.is_number_float()) {
        const double count = value.get<double>();
        if (count >= 0 && count <= std::numeric_limits<std::uint32_t>::max() && std::trunc(count) == count)
            return static_cast<std::uint32_t>(count);
    }
    wrongType(key, "an unsigned 32-bit integer");
}

std::map<std::string, bool> overrides(const nlohmann::json& value, const char* key) {
    if (!value.is_object())
        wrongType(key, "an object of booleans");
    std::map<std::string, bool> map;
    for (const auto& [session, enabled] : value.items())
        map.emplace(session, asBool(enabled, key));
    return map;
}

template <typename T, typename Read>
void readInto(T& field, const nlohmann::json& json, const char* key, Read read) {
    if (const auto* value = member(json, key))
        field = read(*value, key);
}

} // namespace

std::vector<std::string> TandrelConfig::defaultAutoApproveTools() {
    return {"Read", "Glob", "Grep"};
}

std::vector<std::string> TandrelConfig::defaultAlwaysAskPatterns() {
    return {"rm ", "rm\t", "rmdir", "mkdir", "sudo ", "docker ", "git push", "git reset"};
}

std::vector<std::string> TandrelConfig::defaultAlwaysAllowPatterns() {
    return {"git status", "git log", "git diff", "ls", "pwd", "echo ", "cat "};
}

TandrelConfig TandrelConfig::load() {
    return load(FileIPC().configFile());
}

TandrelConfig TandrelConfig::load(const std::filesystem::path& file, std::string* failure) {
    try {
        return fromJson(parseJson(readFile(file)));
    } catch (const std::system_error& error) {
        if (failure && error.code() != std::errc::no_such_file_or_directory)
            *failure = error.what();
    } catch (const std::exception& error) {
        if (failure)
            *failure = error.what();
    }
    return {};
}

void TandrelConfig::save() const {
    save(FileIPC().configFile());
}

void TandrelConfig::save(const std::filesystem::path& file) const {
    writeFileAtomically(file, encodeForIpc(toJson()));
}

bool TandrelConfig::isHookEnabled(std::string_view forSession) const {
    if (const auto entry = sessionOverrides.find(std::string(forSession)); entry != sessionOverrides.end())
        return entry->second;
    return !hookDisabled;
}

TandrelConfig TandrelConfig::fromJson(const nlohmann::json& json) {
    object(json);
    TandrelConfig config;
    readInto(config.autoApproveTools, json, "autoApproveTools", stringList);
    readInto(config.autoApproveMaxRisk, json, "autoApproveMaxRisk", [](const nlohmann::json& value, const char* key) {
        return asEnum<RiskLevel>(value, key, riskLevelFromRaw);
    });
    readInto(config.approvalTimeoutSeconds, json, "approvalTimeoutSeconds", number);
    readInto(config.requireBiometricForCritical, json, "requireBiometricForCritical", asBool);
    readInto(config.pollIntervalMs, json, "pollIntervalMs", unsigned32);
    readInto(config.hookDisabled, json, "hookDisabled", asBool);
    readInto(config.alwaysAskPatterns, json, "alwaysAskPatterns", stringList);
    readInto(config.alwaysAllowPatterns, json, "alwaysAllowPatterns", stringList);
    readInto(config.sessionOverrides, json, "sessionOverrides", overrides);
    return config;
}

nlohmann::json TandrelConfig::toJson() const {
    return {
        {"autoApproveTools", autoApproveTools},
        {"autoApproveMaxRisk", rawValue(autoApproveMaxRisk)},
        {"approvalTimeoutSeconds", approvalTimeoutSeconds},
        {"requireBiometricForCritical", requireBiometricForCritical},
        {"pollIntervalMs", pollIntervalMs},
        {"hookDisabled", hookDisabled},
        {"alwaysAskPatterns", alwaysAskPatterns},
        {"alwaysAllowPatterns", alwaysAllowPatterns},
        {"sessionOverrides", sessionOverrides},
    };
}

} // namespace tandrel

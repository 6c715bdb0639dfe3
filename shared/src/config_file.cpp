#include "tandrel/config_file.h"

#include "tandrel/atomic_file.h"
#include "tandrel/decoding_error.h"
#include "tandrel/ipc_coding.h"

namespace tandrel {
namespace {

constexpr const char* overridesKey = "sessionOverrides";

// The file's JSON object; absent when the bytes are not one.
std::optional<nlohmann::json> objectOf(std::string_view bytes) {
    try {
        auto json = parseJson(bytes);
        if (json.is_object())
            return json;
    } catch (const DecodingError&) {
    }
    return std::nullopt;
}

bool isReadable(const std::string& key, const nlohmann::json& value) {
    try {
        TandrelConfig::fromJson(nlohmann::json{{key, value}});
        return true;
    } catch (const DecodingError&) {
        return false;
    }
}

// Every key decoded on its own: one wrong value does not hide the others.
ConfigFileContents contentsOf(const nlohmann::json& object) {
    ConfigFileContents contents;
    contents.exists = true;
    auto readable = nlohmann::json::object();
    for (const auto& [key, value] : object.items()) {
        if (isReadable(key, value))
            readable[key] = value;
        else
            contents.invalidKeys.push_back(key);
    }
    contents.config = TandrelConfig::fromJson(readable);
    return contents;
}

} // namespace

ConfigFile::ConfigFile(std::filesystem::path file)
    : m_file(std::move(file)) {}

ConfigFileContents ConfigFile::read() const {
    try {
        const auto bytes = readFileIfPresent(m_file);
        if (!bytes)
            return {};
        if (const auto object = objectOf(*bytes))
            return contentsOf(*object);
        ConfigFileContents damaged;
        damaged.exists = true;
        damaged.damaged = true;
        return damaged;
    } catch (const std::exception&) {
        return {};
    }
}

bool ConfigFile::set(std::string_view key, const KeyValue& value) const {
    return change([&](nlohmann::json& object) { object[std::string(key)] = value(contentsOf(object).config); });
}

bool ConfigFile::set(std::string_view key, const nlohmann::json& value) const {
    return set(key, [&value](const TandrelConfig&) { return value; });
}

bool ConfigFile::setSessionOverride(const std::string& sessionId, std::optional<bool> value) const {
    return change([&](nlohmann::json& object) {
        if (!value) {
            if (const auto overrides = object.find(overridesKey); overrides != object.end() && overrides->is_object())
                overrides->erase(sessionId);
            return;
        }
        auto& overrides = object[overridesKey];
        if (!overrides.is_object())
            overrides = nlohmann::json::object();
        overrides[sessionId] = *value;
    });
}

std::vector<std::string>
ConfigFile::removeSessionOverrides(const std::function<bool(const std::string& sessionId)>& remove) const {
    std::vector<std::string> removed;
    change([&](nlohmann::json& object) {
        removed.clear();
        const auto overrides = object.find(overridesKey);
        if (overrides == object.end() || !overrides->is_object())
            return;
        for (auto entry = overrides->begin(); entry != overrides->end();) {
            if (remove(entry.key())) {
                removed.push_back(entry.key());
                entry = overrides->erase(entry);
            } else {
                ++entry;
            }
        }
    });
    return removed;
}

void ConfigFile::createIfMissing(const TandrelConfig& config) const {
    editFileAtomically(m_file, [&config](const std::optional<std::string>& current) -> std::optional<std::string> {
        if (current)
            return std::nullopt;
        return encodeForIpc(config.toJson());
    });
}

bool ConfigFile::change(const std::function<void(nlohmann::json& object)>& edit) const {
    bool damaged = false;
    editFileAtomically(m_file, [&](const std::optional<std::string>& current) -> std::optional<std::string> {
        auto object = current ? objectOf(*current) : TandrelConfig().toJson();
        damaged = !object;
        if (damaged)
            return std::nullopt;
        const auto before = *object;
        edit(*object);
        // The same content in another layout stays as the user wrote it, and
        // a missing file stays missing.
        if (*object == before)
            return std::nullopt;
        return encodeForIpc(*object);
    });
    return !damaged;
}

} // namespace tandrel

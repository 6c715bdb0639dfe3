#pragma once

#include "tandrel/tandrel_config.h"

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tandrel {

// config.json as the application reads it for display: each key on its own.
struct ConfigFileContents {
    // A key whose value the hook cannot read shows its default here; the
    // other keys show what the file holds.
    TandrelConfig config;
    // Keys present with a value of the wrong type or range, in the file's
    // order. While there are any, the hook reads the defaults for every key.
    std::vector<std::string> invalidKeys;
    bool exists = false;
    // The file exists but is not a JSON object; nothing is changed in it.
    bool damaged = false;
};

// The one way the application changes config.json, a file the user may edit
// by hand while the application runs. Every change reads the file as it is on
// disk at that moment, changes exactly one key (or one entry of
// "sessionOverrides") of its JSON object, keeps every other key and value as
// parsed, unknown keys and wrongly typed values included, and replaces the
// file atomically; a file changed meanwhile is read again. A missing file
// starts from the defaults; a change that changes nothing writes nothing. A
// file that is not a JSON object is left alone.
// The changes throw std::system_error when the file cannot be read or written.
class ConfigFile {
public:
    explicit ConfigFile(std::filesystem::path file);

    const std::filesystem::path& path() const { return m_file; }

    // Never fails: a missing or unreadable file reads as the defaults.
    ConfigFileContents read() const;

    // The new value of one key, made from the configuration as read (see
    // ConfigFileContents::config).
    using KeyValue = std::function<nlohmann::json(const TandrelConfig& current)>;

    // Each returns false when the file is damaged and was left as it is.
    bool set(std::string_view key, const KeyValue& value) const;
    bool set(std::string_view key, const nlohmann::json& value) const;
    // Sets the session's entry, or removes it when value is absent.
    bool setSessionOverride(const std::string& sessionId, std::optional<bool> value) const;
    // Removes every entry of "sessionOverrides" for which remove is true;
    // returns the removed session ids in the file's order (none when the
    // file is damaged).
    std::vector<std::string>
    removeSessionOverrides(const std::function<bool(const std::string& sessionId)>& remove) const;

    // Writes config when there is no file; an existing one stays as it is.
    void createIfMissing(const TandrelConfig& config) const;

private:
    bool change(const std::function<void(nlohmann::json& object)>& edit) const;

    std::filesystem::path m_file;
};

} // namespace tandrel

#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace quillnest {

// The installer's own failure: the application ships no copy of the hook
// command. what() is the German text shown to the user.
class InstallerError : public std::runtime_error {
public:
    enum class Code { binaryNotFound };

    explicit InstallerError(Code code);

    Code code() const { return m_code; }

private:
    Code m_code;
};

// The agent's settings file exists but cannot be used as a JSON object with
// hook entries of the expected shape, or it kept changing while hooks were
// registered. Registration then leaves the file as it is rather than replace
// what the user wrote. what() is a German sentence naming the file and why.
class SettingsFileError : public std::runtime_error {
public:
    // reason: what is wrong with the file, as the rest of a German sentence
    // that starts with the file's path ("ist kein gültiges JSON").
    explicit SettingsFileError(const std::string& reason, const std::filesystem::path& file = {});

    const std::string& reason() const { return m_reason; }
    const std::filesystem::path& file() const { return m_file; }

    SettingsFileError inFile(const std::filesystem::path& file) const { return SettingsFileError(m_reason, file); }

private:
    std::string m_reason;
    std::filesystem::path m_file;
};

} // namespace quillnest

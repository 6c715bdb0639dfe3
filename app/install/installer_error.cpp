#include "install/installer_error.h"

namespace quillnest {
namespace {

const char* description(InstallerError::Code code) {
    switch (code) {
    case InstallerError::Code::binaryNotFound:
        return "tandrel-hook Binary nicht im App-Bundle gefunden";
    }
    return "";
}

std::string sentence(const std::string& reason, const std::filesystem::path& file) {
    const std::string subject = file.empty() ? std::string("Die Einstellungen des Agenten") : file.string();
    return subject + " " + reason + "; die Datei bleibt unverändert";
}

} // namespace

InstallerError::InstallerError(Code code)
    : std::runtime_error(description(code))
    , m_code(code) {}

SettingsFileError::SettingsFileError(const std::string& reason, const std::filesystem::path& file)
    : std::runtime_error(sentence(reason, file))
    , m_reason(reason)
    , m_file(file) {}

} // namespace quillnest

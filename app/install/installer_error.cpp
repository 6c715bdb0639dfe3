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

} // namespace

InstallerError::InstallerError(Code code)
    : std::runtime_error(description(code))
    , m_code(code) {}

} // namespace quillnest

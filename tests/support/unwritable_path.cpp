#include "unwritable_path.h"

#include <cstdlib>
#include <unistd.h>

namespace testing_support {
namespace {

bool runChattr(const char* flag, const std::filesystem::path& path) {
    const std::string command = std::string("chattr ") + flag + " '" + path.string() + "' 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

} // namespace

UnwritablePath::UnwritablePath(std::filesystem::path path)
    : m_path(std::move(path))
    , m_permissions(std::filesystem::status(m_path).permissions()) {
    if (::geteuid() == 0) {
        m_immutable = runChattr("+i", m_path);
        m_active = m_immutable;
        return;
    }
    std::filesystem::permissions(m_path,
                                 std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    m_active = true;
}

UnwritablePath::~UnwritablePath() {
    release();
}

void UnwritablePath::release() {
    if (!m_active)
        return;
    if (m_immutable)
        runChattr("-i", m_path);
    else
        std::filesystem::permissions(m_path, m_permissions);
    m_active = false;
}

} // namespace testing_support

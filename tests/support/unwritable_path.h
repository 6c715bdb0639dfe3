#pragma once

#include <filesystem>

namespace testing_support {

// Makes an existing file or directory unwritable for this process for the
// lifetime of the object, the way a full or read-only volume refuses writes:
// by its mode for a normal user, and as an immutable file for root, whom
// modes do not stop. Writes through descriptors opened before fail too when
// the file is immutable. active() is false where neither works here.
class UnwritablePath {
public:
    explicit UnwritablePath(std::filesystem::path path);
    ~UnwritablePath();
    UnwritablePath(const UnwritablePath&) = delete;
    UnwritablePath& operator=(const UnwritablePath&) = delete;

    bool active() const { return m_active; }
    // Whether writes through descriptors opened earlier fail as well.
    bool refusesOpenDescriptors() const { return m_active && m_immutable; }
    // Gives the path back its writability before the object ends.
    void release();

private:
    std::filesystem::path m_path;
    std::filesystem::perms m_permissions;
    bool m_immutable = false;
    bool m_active = false;
};

} // namespace testing_support

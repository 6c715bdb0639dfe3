#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// A fresh directory used as HOME (and as the XDG config and data homes) for
// the lifetime of the object; the previous values come back afterwards.
class TemporaryHome {
public:
    TemporaryHome();
    ~TemporaryHome();
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    struct SavedVariable {
        std::string name;
        std::optional<std::string> value;
    };

    void replace(const std::string& name, const std::string& value);

    std::filesystem::path m_path;
    std::vector<SavedVariable> m_saved;
};

// Writes bytes to a file, creating its parent directories.
void writeTextFile(const std::filesystem::path& file, const std::string& bytes);
std::string readTextFile(const std::filesystem::path& file);

} // namespace testing_support

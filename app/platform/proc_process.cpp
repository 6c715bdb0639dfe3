#include "platform/proc_process.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sstream>
#include <unistd.h>

namespace quillnest {
namespace {

// Small /proc files fit one read; a partial read is what the kernel gives.
std::optional<std::string> readSmallFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::array<char, 1024> buffer{};
    const ssize_t count = read(fd, buffer.data(), buffer.size());
    close(fd);
    if (count < 0)
        return std::nullopt;
    return std::string(buffer.data(), static_cast<std::size_t>(count));
}

std::optional<pid_t> parsePid(const char* text) {
    const std::string_view digits(text);
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    if (error != std::errc() || end != digits.data() + digits.size() || pid <= 0)
        return std::nullopt;
    return pid;
}

} // namespace

std::vector<pid_t> ProcProcess::all() {
    std::vector<pid_t> pids;
    DIR* directory = opendir("/proc");
    if (!directory)
        return pids;
    while (const dirent* entry = readdir(directory)) {
        if (const auto pid = parsePid(entry->d_name))
            pids.push_back(*pid);
    }
    closedir(directory);
    std::sort(pids.begin(), pids.end());
    return pids;
}

std::string ProcProcess::file(const char* name) const {
    return "/proc/" + std::to_string(m_pid) + "/" + name;
}

std::optional<std::string> ProcProcess::name() const {
    auto text = readSmallFile(file("comm"));
    if (text && !text->empty() && text->back() == '\n')
        text->pop_back();
    return text;
}

std::optional<std::string> ProcProcess::currentDirectory() const {
    std::array<char, PATH_MAX> buffer{};
    const ssize_t length = readlink(file("cwd").c_str(), buffer.data(), buffer.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size())
        return std::nullopt;
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

// The fields after the name, which is in parentheses and may itself hold
// spaces and parentheses: state, parent, group, session, terminal.
std::optional<ProcProcess::Status> ProcProcess::status() const {
    const auto text = readSmallFile(file("stat"));
    if (!text)
        return std::nullopt;
    const auto nameEnd = text->rfind(')');
    if (nameEnd == std::string::npos)
        return std::nullopt;
    std::istringstream fields(text->substr(nameEnd + 1));
    std::string state;
    long parent = 0, group = 0, session = 0, terminal = 0;
    if (!(fields >> state >> parent >> group >> session >> terminal))
        return std::nullopt;
    return Status{static_cast<pid_t>(parent), static_cast<unsigned long>(terminal)};
}

} // namespace quillnest

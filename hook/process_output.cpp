#include "process_output.h"

#include "tandrel/ipc_coding.h"

#include <cerrno>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>

namespace TandrelHook {
namespace {

// One write in practice; the loop only matters when a reader's pipe is full.
void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const auto written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

} // namespace

void finish(int status) {
    ::_exit(status);
}

void writeStandardError(std::string_view text) {
    writeAll(STDERR_FILENO, text);
}

void writeAnswer(const nlohmann::json& answer) {
    std::string bytes;
    try {
        bytes = tandrel::encodeCompact(answer);
    } catch (...) {
        finish(0);
    }
    writeAll(STDOUT_FILENO, bytes);
    finish(0);
}

} // namespace TandrelHook

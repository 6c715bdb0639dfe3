// Arbitrary bytes as config.json, read and changed the way the application
// does. Reading never fails; a change either leaves a file that is not a JSON
// object byte for byte, or writes the one key and keeps every other key and
// value as parsed. Anything else is a fault.

#include "tandrel/atomic_file.h"
#include "tandrel/config_file.h"
#include "tandrel/ipc_coding.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>

namespace {

const std::filesystem::path& scratchFile() {
    static const std::filesystem::path file = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "config-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        return std::filesystem::path(pattern) / "config.json";
    }();
    return file;
}

void require(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const auto& path = scratchFile();
    tandrel::writeFileAtomically(path, bytes);
    const tandrel::ConfigFile file(path);

    const auto contents = file.read();
    const bool changed = file.set("hookDisabled", true);

    require(changed != contents.damaged);
    const auto after = tandrel::readFile(path);
    if (!changed) {
        require(after == bytes);
        return 0;
    }
    auto before = tandrel::parseJson(bytes);
    auto written = tandrel::parseJson(after);
    require(written["hookDisabled"] == true);
    before.erase("hookDisabled");
    written.erase("hookDisabled");
    require(before == written);
    return 0;
}

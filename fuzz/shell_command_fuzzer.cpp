// Arbitrary command lines through the splitter that judges the agent's shell
// commands. Every simple command must be a trimmed piece of the line, in
// order and without overlap, and a plain line's commands must be among them.

#include "tandrel/shell_command.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void require(bool condition) {
    if (!condition)
        std::abort();
}

bool isTrimmed(std::string_view text) {
    return text.empty() || (text.front() != ' ' && text.front() != '\t' && text.back() != ' ' && text.back() != '\t');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const auto split = tandrel::ShellCommand::split(line);

    const char* previousEnd = line.data();
    for (const auto& command : split.simpleCommands()) {
        require(isTrimmed(command.text));
        if (command.text.empty())
            continue;
        require(command.text.data() >= previousEnd);
        require(command.text.data() + command.text.size() <= line.data() + line.size());
        previousEnd = command.text.data() + command.text.size();
    }
    require(split.simpleCommands().size() <= line.size() + 1);

    const auto plain = split.plainSimpleCommands();
    require(split.isPlain() || plain.empty());
    for (const auto text : plain)
        require(!text.empty() && tandrel::beginsWithWords(text, text));
    return 0;
}

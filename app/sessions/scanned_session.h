#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace quillnest {

// One recent session of the coding agent, as the scanner found it.
struct ScannedSession {
    // The transcript's file name without ".jsonl" (a UUID in text form).
    std::string id;
    std::string transcriptPath;
    std::optional<std::string> workingDirectory;
    // At most 80 characters and an ellipsis.
    std::optional<std::string> title;
    // The transcript's modification time, exactly as the file system keeps it.
    std::chrono::system_clock::time_point lastActivity;
    // A running agent has workingDirectory as its current directory.
    bool isOpen = false;
    // That agent's terminal ("/dev/..."); absent when closed or without one.
    std::optional<std::string> tty;

    friend bool operator==(const ScannedSession&, const ScannedSession&) = default;
};

} // namespace quillnest

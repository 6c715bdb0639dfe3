#pragma once

#include <QUrl>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillnest {

// Links a session's directory to its project's page in the user's workspace
// wiki. The projects come from the registry ~/workspace/WIKI/content/
// projects.json (a JSON array of {"slug", "root"}), read once per run; a
// missing or malformed registry gives no project links.
class WikiLink {
public:
    struct Entry {
        std::string slug;
        // The directory of the entry's root (the root without its last component).
        std::string directory;

        friend bool operator==(const Entry&, const Entry&) = default;
    };

    // The wiki's start page: QUILLNEST_WIKI_URL when it is an absolute http
    // or https URL, else http://localhost:8080/.
    static QUrl baseURL();
    static std::filesystem::path workspaceDirectory();
    static std::filesystem::path registryFile();
    // The registry as read on first use.
    static const std::vector<Entry>& entries();

    // The project page of the first entry whose directory is workingDirectory
    // or contains it; nothing for an absent or empty directory or no match.
    static std::optional<QUrl> wikiURL(const std::optional<std::string>& workingDirectory);

    static std::vector<Entry> loadEntries(const std::filesystem::path& registryFile,
                                          const std::filesystem::path& workspaceDirectory);
    static std::optional<QUrl> wikiURL(const std::optional<std::string>& workingDirectory,
                                       const std::vector<Entry>& entries, const QUrl& baseURL);
};

} // namespace quillnest

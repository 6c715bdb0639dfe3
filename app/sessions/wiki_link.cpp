#include "sessions/wiki_link.h"

#include "tandrel/atomic_file.h"
#include "tandrel/home_directory.h"
#include "tandrel/ipc_coding.h"

#include <nlohmann/json.hpp>

namespace quillnest {
namespace {

const auto defaultBaseURL = QStringLiteral("http://localhost:8080/");

bool isWebURL(const QUrl& url) {
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QStringLiteral("http") || url.scheme() == QStringLiteral("https"));
}

// The location without its last path component, as a path without a
// trailing separator (but "/" for the root).
std::string directoryOf(std::string location) {
    while (location.size() > 1 && location.back() == '/')
        location.pop_back();
    const auto parent = std::filesystem::path(location).parent_path().string();
    return parent.empty() ? "/" : parent;
}

std::string rootLocation(const std::string& root, const std::filesystem::path& workspaceDirectory) {
    return root.starts_with('/') ? root : (workspaceDirectory / root).string();
}

std::optional<std::string> stringMember(const nlohmann::json& record, const char* key) {
    if (!record.is_object())
        return std::nullopt;
    const auto value = record.find(key);
    if (value == record.end() || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

bool contains(const std::string& directory, const std::string& candidate) {
    return candidate == directory || (candidate.size() > directory.size() && candidate.starts_with(directory) &&
                                      candidate[directory.size()] == '/');
}

QUrl appendingPathComponent(QUrl url, const std::string& component) {
    QString path = url.path();
    if (!path.endsWith(u'/'))
        path += u'/';
    url.setPath(path + QString::fromStdString(component));
    return url;
}

} // namespace

QUrl WikiLink::baseURL() {
    const QUrl configured(QString::fromLocal8Bit(qgetenv("QUILLNEST_WIKI_URL")));
    return isWebURL(configured) ? configured : QUrl(defaultBaseURL);
}

std::filesystem::path WikiLink::workspaceDirectory() {
    return tandrel::homeDirectory() / "workspace";
}

std::filesystem::path WikiLink::registryFile() {
    return workspaceDirectory() / "WIKI/content/projects.json";
}

const std::vector<WikiLink::Entry>& WikiLink::entries() {
    static const auto loaded = loadEntries(registryFile(), workspaceDirectory());
    return loaded;
}

std::optional<QUrl> WikiLink::wikiURL(const std::optional<std::string>& workingDirectory) {
    return wikiURL(workingDirectory, entries(), baseURL());
}

std::vector<WikiLink::Entry> WikiLink::loadEntries(const std::filesystem::path& registryFile,
                                                   const std::filesystem::path& workspaceDirectory) {
    std::vector<Entry> entries;
    try {
        const auto registry = tandrel::parseJson(tandrel::readFile(registryFile));
        if (!registry.is_array())
            return {};
        for (const auto& record : registry) {
            const auto slug = stringMember(record, "slug");
            const auto root = stringMember(record, "root");
            if (!slug || !root)
                return {};
            entries.push_back({*slug, directoryOf(rootLocation(*root, workspaceDirectory))});
        }
    } catch (const std::exception&) {
        return {};
    }
    return entries;
}

std::optional<QUrl> WikiLink::wikiURL(const std::optional<std::string>& workingDirectory,
                                      const std::vector<Entry>& entries, const QUrl& baseURL) {
    if (!workingDirectory || workingDirectory->empty())
        return std::nullopt;
    std::string directory = *workingDirectory;
    if (directory.back() == '/')
        directory.pop_back();
    for (const auto& entry : entries) {
        if (contains(entry.directory, directory))
            return appendingPathComponent(baseURL, entry.slug);
    }
    return std::nullopt;
}

} // namespace quillnest

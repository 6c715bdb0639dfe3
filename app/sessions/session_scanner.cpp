#include "sessions/session_scanner.h"

#include "sessions/transcript_reader.h"
#include "tandrel/home_directory.h"
#include "tandrel/uuid.h"

#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

namespace quillnest {
namespace {

using TimePoint = std::chrono::system_clock::time_point;

struct Candidate {
    std::filesystem::path file;
    TimePoint modified;
};

TimePoint modificationTime(const struct stat& info) {
    return TimePoint(std::chrono::duration_cast<TimePoint::duration>(std::chrono::seconds(info.st_mtim.tv_sec) +
                                                                     std::chrono::nanoseconds(info.st_mtim.tv_nsec)));
}

// The names in a directory; nothing when it cannot be listed.
std::optional<std::vector<std::string>> entriesOf(const std::filesystem::path& directory) {
    DIR* handle = opendir(directory.c_str());
    if (!handle)
        return std::nullopt;
    std::vector<std::string> names;
    while (const dirent* entry = readdir(handle)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    closedir(handle);
    return names;
}

bool isTranscriptName(const std::string& name) {
    return std::filesystem::path(name).extension() == ".jsonl";
}

void collectCandidates(const std::filesystem::path& project, TimePoint cutoff, std::vector<Candidate>& candidates) {
    const auto names = entriesOf(project);
    for (const auto& name : names.value_or(std::vector<std::string>{})) {
        if (!isTranscriptName(name))
            continue;
        const auto file = project / name;
        struct stat info {};
        if (stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        const auto modified = modificationTime(info);
        if (modified > cutoff && static_cast<std::uintmax_t>(info.st_size) > SessionScanner::ignoredSize)
            candidates.push_back({file, modified});
    }
}

// The newest transcripts of all projects, newest first.
std::vector<Candidate> newestCandidates(const std::filesystem::path& projects, const std::vector<std::string>& names,
                                        TimePoint cutoff) {
    std::vector<Candidate> candidates;
    for (const auto& name : names)
        collectCandidates(projects / name, cutoff, candidates);
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.modified > b.modified; });
    if (candidates.size() > SessionScanner::maximumCount)
        candidates.resize(SessionScanner::maximumCount);
    return candidates;
}

CachedSessionMeta metaFor(const Candidate& candidate, const SessionMetaCache& previous) {
    const auto cached = previous.find(candidate.file.string());
    if (cached != previous.end() && cached->second.mtime == candidate.modified)
        return cached->second;
    const auto meta = TranscriptReader().readSessionMeta(candidate.file);
    return {candidate.modified, meta.title, meta.workingDirectory};
}

// The first (newest) transcript of a directory takes its live agent.
ScannedSession sessionFor(const Candidate& candidate, std::string id, const CachedSessionMeta& meta,
                          LiveAgentMap& liveAgents) {
    ScannedSession session{std::move(id), candidate.file.string(), meta.cwd, meta.title, candidate.modified, false,
                           std::nullopt};
    if (meta.cwd) {
        if (const auto agent = liveAgents.find(*meta.cwd); agent != liveAgents.end()) {
            session.isOpen = true;
            session.tty = agent->second;
            liveAgents.erase(agent);
        }
    }
    return session;
}

void sortForDisplay(std::vector<ScannedSession>& sessions) {
    std::stable_sort(sessions.begin(), sessions.end(), [](const ScannedSession& a, const ScannedSession& b) {
        if (a.isOpen != b.isOpen)
            return a.isOpen;
        return a.lastActivity > b.lastActivity;
    });
}

} // namespace

SessionScanner::SessionScanner(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_dependencies(std::move(dependencies)) {
    connect(&m_watcher, &QFutureWatcher<ScanResult>::finished, this, [this] { publish(m_watcher.result()); });
}

std::filesystem::path SessionScanner::defaultProjectsDirectory() {
    return tandrel::homeDirectory() / ".claude/projects";
}

void SessionScanner::scan() {
    if (m_isScanning)
        return;
    m_isScanning = true;
    emit isScanningChanged(true);
    ScanInput input{m_metaCache, m_dependencies.probe, m_dependencies.clock(), m_dependencies.projectsDirectory};
    m_watcher.setFuture(QtConcurrent::run([input = std::move(input)] { return scanTranscripts(input); }));
}

void SessionScanner::publish(ScanResult result) {
    if (result.sessions != m_sessions) {
        m_sessions = std::move(result.sessions);
        emit sessionsChanged();
    }
    m_metaCache = std::move(result.metaCache);
    m_isScanning = false;
    emit isScanningChanged(false);
    emit scanFinished();
}

SessionScanner::ScanResult SessionScanner::scanTranscripts(const ScanInput& input) {
    const auto projects = entriesOf(input.projectsDirectory);
    if (!projects)
        return {{}, input.metaCache};
    const auto candidates = newestCandidates(input.projectsDirectory, *projects, input.now - maximumAge);
    auto liveAgents = input.probe->liveAgentTerminals();
    ScanResult result;
    for (const auto& candidate : candidates) {
        auto id = candidate.file.stem().string();
        if (!tandrel::Uuid::parse(id))
            continue;
        const auto meta = metaFor(candidate, input.metaCache);
        result.metaCache[candidate.file.string()] = meta;
        if (meta.title || meta.cwd)
            result.sessions.push_back(sessionFor(candidate, std::move(id), meta, liveAgents));
    }
    sortForDisplay(result.sessions);
    return result;
}

LiveAgentMap SessionScanner::liveAgentTerminals() {
    return defaultLiveAgentProbe()->liveAgentTerminals();
}

} // namespace quillnest

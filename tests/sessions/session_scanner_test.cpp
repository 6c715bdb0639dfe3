#include "agent_process.h"
#include "platform/proc_live_agent_probe.h"
#include "platform/tool_live_agent_probe.h"
#include "sessions/session_scan_loop.h"
#include "sessions/session_scanner.h"
#include "temporary_home.h"

#include <QSignalSpy>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

namespace quillnest {
namespace {

using namespace std::chrono_literals;
using testing_support::writeTextFile;

const tandrel::Timestamp now = tandrel::Timestamp(std::chrono::sys_days(std::chrono::year(2026) / 12 / 13)) + 9h;

// A probe that answers a fixed map.
class FixedProbe final : public LiveAgentProbe {
public:
    explicit FixedProbe(LiveAgentMap map)
        : m_map(std::move(map)) {}
    LiveAgentMap liveAgentTerminals() const override { return m_map; }

private:
    LiveAgentMap m_map;
};

std::string sessionId(int number) {
    char text[37];
    std::snprintf(text, sizeof text, "%08d-0000-4000-8000-000000000000", number);
    return text;
}

// A transcript line that gives title and directory, padded with a line of
// another type to exactly size bytes (at least about 120).
std::string transcript(const std::optional<std::string>& directory, const std::string& prompt, std::size_t size) {
    nlohmann::json line = {{"type", "user"}, {"message", {{"role", "user"}, {"content", prompt}}}};
    if (directory)
        line["cwd"] = *directory;
    std::string text = prompt.empty() && !directory ? "" : line.dump() + "\n";
    const std::string padding = R"({"type":"progress","pad":""})";
    const std::size_t fill = size - text.size() - padding.size() - 1;
    return text + R"({"type":"progress","pad":")" + std::string(fill, 'x') + "\"}\n";
}

class Scanner : public testing::Test {
protected:
    std::filesystem::path projects() const { return home.path() / ".claude/projects"; }

    // A transcript in a project folder, modified age before now.
    std::filesystem::path write(const std::string& project, const std::string& name, std::chrono::seconds age,
                                const std::string& bytes) {
        const auto file = projects() / project / name;
        writeTextFile(file, bytes);
        setAge(file, age);
        return file;
    }
    std::filesystem::path session(int number, std::chrono::seconds age, const std::string& directory = "/work/p",
                                  std::size_t size = 600) {
        return write("-work-p", sessionId(number) + ".jsonl", age,
                     transcript(directory, "Aufgabe " + std::to_string(number), size));
    }
    static void setAge(const std::filesystem::path& file, std::chrono::seconds age) {
        const timespec modified{(now - age).time_since_epoch().count(), 0};
        const timespec times[2] = {modified, modified};
        ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    }

    SessionScanner::ScanResult scan(LiveAgentMap agents = {}, SessionMetaCache cache = {}) const {
        return SessionScanner::scanTranscripts(
            {std::move(cache), std::make_shared<FixedProbe>(std::move(agents)), now, projects()});
    }
    static std::vector<std::string> ids(const SessionScanner::ScanResult& result) {
        std::vector<std::string> found;
        for (const auto& session : result.sessions)
            found.push_back(session.id);
        return found;
    }

    testing_support::TemporaryHome home;
};

TEST_F(Scanner, ListsATranscriptWithItsTitleDirectoryAndTime) {
    const auto file = session(1, 60s);

    const auto result = scan();

    ASSERT_EQ(result.sessions.size(), 1u);
    const auto& found = result.sessions.front();
    EXPECT_EQ(found, (ScannedSession{sessionId(1), file.string(), "/work/p", "Aufgabe 1", now - 60s, false, {}}));
    EXPECT_EQ(result.metaCache.size(), 1u);
}

TEST_F(Scanner, SizeAndAgeLimitsAreStrict) {
    session(1, 60s, "/work/p", 500);
    session(2, 60s, "/work/p", 501);
    session(3, SessionScanner::maximumAge);
    session(4, SessionScanner::maximumAge - 1s);

    EXPECT_EQ(ids(scan()), (std::vector{sessionId(2), sessionId(4)}));
}

TEST_F(Scanner, ExaminesOnlyThe30NewestTranscripts) {
    for (int number = 1; number <= 31; ++number)
        write("-work-" + std::to_string(number % 3), sessionId(number) + ".jsonl", std::chrono::minutes(number),
              transcript("/work/" + std::to_string(number), "Aufgabe", 600));

    const auto result = scan();

    EXPECT_EQ(result.sessions.size(), 30u);
    EXPECT_EQ(result.sessions.back().id, sessionId(30));
    EXPECT_FALSE(result.metaCache.contains((projects() / "-work-1" / (sessionId(31) + ".jsonl")).string()));
}

TEST_F(Scanner, SkipsNamesThatAreNoSessionIdsAndFilesThatAreNoTranscripts) {
    write("-work-p", "notes.jsonl", 60s, transcript("/work/p", "Notizen", 600));
    write("-work-p", sessionId(1) + ".JSONL", 60s, transcript("/work/p", "Gross", 600));
    write("-work-p", sessionId(2) + ".json", 60s, transcript("/work/p", "Json", 600));
    writeTextFile(projects() / "loose-file", "kein Ordner");
    session(3, 60s);

    EXPECT_EQ(ids(scan()), std::vector{sessionId(3)});
}

TEST_F(Scanner, AMissingProjectsDirectoryGivesNothingAndKeepsTheCache) {
    const SessionMetaCache cache{{"/x.jsonl", {std::chrono::system_clock::time_point(1s), "T", "/x"}}};

    const auto result = scan({}, cache);

    EXPECT_TRUE(result.sessions.empty());
    EXPECT_EQ(result.metaCache, cache);
}

// The cache is what the scan relies on: a file changed without a new
// modification time is not read again.
TEST_F(Scanner, AnUnchangedTranscriptIsNotReadAgainEvenWithoutTitleAndDirectory) {
    const auto empty = write("-work-p", sessionId(1) + ".jsonl", 60s, transcript(std::nullopt, "", 600));
    const auto titled = session(2, 120s);
    const auto first = scan();
    ASSERT_EQ(ids(first), std::vector{sessionId(2)});
    EXPECT_TRUE(first.metaCache.contains(empty.string()));

    writeTextFile(empty, transcript("/work/p", "Jetzt mit Titel", 600));
    writeTextFile(titled, transcript("/work/p", "Neuer Titel", 600));
    setAge(empty, 60s);
    setAge(titled, 120s);
    const auto second = scan({}, first.metaCache);
    EXPECT_EQ(second.sessions, first.sessions);

    setAge(empty, 30s);
    const auto third = scan({}, second.metaCache);
    EXPECT_EQ(ids(third), (std::vector{sessionId(1), sessionId(2)}));
    EXPECT_EQ(third.sessions.back().title, "Aufgabe 2");
}

TEST_F(Scanner, OnlyTheNewestTranscriptOfADirectoryTakesItsLiveAgentAndOpenOnesComeFirst) {
    session(1, 300s, "/work/live");
    session(2, 200s, "/work/live");
    session(3, 100s, "/work/closed");
    session(4, 400s, "/work/detached");

    const auto result = scan({{"/work/live", "/dev/pts/7"}, {"/work/detached", std::nullopt}});

    EXPECT_EQ(ids(result), (std::vector{sessionId(2), sessionId(4), sessionId(3), sessionId(1)}));
    EXPECT_EQ(result.sessions[0].tty, "/dev/pts/7");
    EXPECT_TRUE(result.sessions[1].isOpen);
    EXPECT_EQ(result.sessions[1].tty, std::nullopt);
    EXPECT_FALSE(result.sessions[3].isOpen);
}

// Real agents, found by both probes, mark their directories' newest sessions.
TEST_F(Scanner, RealAgentsOpenTheirSessions) {
    const auto onTerminal = std::filesystem::canonical(home.path()) / "mit terminal";
    const auto detached = std::filesystem::canonical(home.path()) / "ohne";
    std::filesystem::create_directories(onTerminal);
    std::filesystem::create_directories(detached);
    session(1, 100s, onTerminal.string());
    session(2, 200s, onTerminal.string());
    session(3, 300s, detached.string());
    const testing_support::AgentProcess agent(home.path() / "bin", "claude", onTerminal,
                                              testing_support::AgentProcess::Terminal::pseudoTerminal);
    const testing_support::AgentProcess daemon(home.path() / "bin", "claude", detached,
                                               testing_support::AgentProcess::Terminal::none);

    for (const auto& probe : std::vector<std::shared_ptr<const LiveAgentProbe>>{
             std::make_shared<ProcLiveAgentProbe>(), std::make_shared<ToolLiveAgentProbe>()}) {
        const auto result = SessionScanner::scanTranscripts({{}, probe, now, projects()});
        ASSERT_EQ(ids(result), (std::vector{sessionId(1), sessionId(3), sessionId(2)}));
        EXPECT_EQ(result.sessions[0].tty, agent.tty());
        EXPECT_TRUE(result.sessions[1].isOpen);
        EXPECT_EQ(result.sessions[1].tty, std::nullopt);
    }
}

class ScannerObject : public Scanner {
protected:
    SessionScanner scanner{{std::make_shared<FixedProbe>(LiveAgentMap{}), [] { return now; }, projects()}};
};

TEST_F(ScannerObject, PublishesOnlyAChangedListAndScansOneAtATime) {
    session(1, 60s);
    QSignalSpy changed(&scanner, &SessionScanner::sessionsChanged);
    QSignalSpy finished(&scanner, &SessionScanner::scanFinished);

    scanner.scan();
    EXPECT_TRUE(scanner.isScanning());
    scanner.scan();
    ASSERT_TRUE(finished.wait());
    EXPECT_FALSE(scanner.isScanning());
    EXPECT_EQ(scanner.sessions().size(), 1u);
    EXPECT_EQ(scanner.metaCache().size(), 1u);

    scanner.scan();
    ASSERT_TRUE(finished.wait());
    EXPECT_EQ(finished.count(), 2);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(ScannerObject, TheLoopHandsOverTheIdsFoundAndNothingWhenNoneAre) {
    std::vector<std::set<std::string>> handedOver;
    SessionScanLoop loop(
        scanner, [&](const std::set<std::string>& ids) { handedOver.push_back(ids); }, 0ms);
    QSignalSpy finished(&scanner, &SessionScanner::scanFinished);

    loop.start();
    ASSERT_TRUE(finished.wait());
    EXPECT_TRUE(handedOver.empty());

    session(1, 60s);
    session(2, 90s);
    while (handedOver.empty() && finished.wait()) {
    }
    ASSERT_FALSE(handedOver.empty());
    EXPECT_EQ(handedOver.front(), (std::set{sessionId(1), sessionId(2)}));
}

} // namespace
} // namespace quillnest

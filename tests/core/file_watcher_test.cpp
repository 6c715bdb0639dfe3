#include "core/file_watcher.h"
#include "tandrel/atomic_file.h"
#include "tandrel/ipc_coding.h"
#include "temporary_home.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <array>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using quillnest::FileWatcher;
using tandrel::ToolApprovalRequest;

namespace {

constexpr int waitLimitMs = 5000;

ToolApprovalRequest makeRequest(const std::string& toolName, tandrel::Timestamp createdAt = tandrel::currentTime()) {
    ToolApprovalRequest request;
    request.id = tandrel::Uuid::generate();
    request.sessionId = "session-1";
    request.toolName = toolName;
    request.toolInput = {{"command", "make test"}};
    request.createdAt = createdAt;
    return request;
}

std::string encoded(const ToolApprovalRequest& request) {
    return tandrel::encodeForIpc(request.toJson());
}

class FileWatcherTest : public testing::Test {
protected:
    void SetUp() override { ipc.ensureDirectories(); }

    void startWatcher(FileWatcher::EventSourceOpener opener = FileWatcher::openInotify) {
        watcher = std::make_unique<FileWatcher>(ipc, std::move(opener));
        watcher->onNewRequests = [this](const std::vector<ToolApprovalRequest>& requests) {
            deliveredOnMainThread = deliveredOnMainThread && QThread::currentThread() == qApp->thread();
            delivered.insert(delivered.end(), requests.begin(), requests.end());
        };
        watcher->onRequestWithdrawn = [this](const tandrel::Uuid& requestId) {
            withdrawnOnMainThread = withdrawnOnMainThread && QThread::currentThread() == qApp->thread();
            withdrawn.push_back(requestId);
        };
        watcher->start();
    }

    // Written the way the hook writes: a temporary file renamed into place.
    void place(const std::string& name, const std::string& bytes) {
        tandrel::writeFileAtomically(ipc.pendingDirectory() / name, bytes);
    }

    void place(const ToolApprovalRequest& request) { ipc.writePendingRequest(request); }

    // Waits for a request written last; every earlier event has been scanned
    // by the time it arrives, so nothing else can still be on its way.
    ::testing::AssertionResult flushWith(const std::string& toolName) {
        const auto sentinel = makeRequest(toolName);
        place(sentinel);
        return waitForDelivery(sentinel.id);
    }

    ::testing::AssertionResult waitForDelivery(const tandrel::Uuid& id) {
        const bool arrived = QTest::qWaitFor([this, id] { return countOf(id) > 0; }, waitLimitMs);
        if (!arrived)
            return ::testing::AssertionFailure() << "request " << id.toString() << " never arrived";
        return ::testing::AssertionSuccess();
    }

    long countOf(const tandrel::Uuid& id) const {
        return std::count_if(delivered.begin(), delivered.end(), [&id](const auto& r) { return r.id == id; });
    }

    std::vector<std::string> deliveredTools() const {
        std::vector<std::string> tools;
        for (const auto& request : delivered)
            tools.push_back(request.toolName);
        return tools;
    }

    testing_support::TemporaryHome home;
    tandrel::FileIPC ipc{home.path() / ".claude-tandrel"};
    std::unique_ptr<FileWatcher> watcher;
    std::vector<ToolApprovalRequest> delivered;
    bool deliveredOnMainThread = true;
    std::vector<tandrel::Uuid> withdrawn;
    bool withdrawnOnMainThread = true;
};

TEST_F(FileWatcherTest, DeliversFilesPresentAtStartOnceAndNewFilesOnTheMainThread) {
    const auto early = makeRequest("Early");
    place(early);
    startWatcher();
    ASSERT_TRUE(waitForDelivery(early.id));
    EXPECT_EQ(delivered.front(), early);

    const auto later = makeRequest("Later");
    place(later);
    ASSERT_TRUE(waitForDelivery(later.id));
    ASSERT_TRUE(flushWith("Sentinel"));

    EXPECT_EQ(deliveredTools(), (std::vector<std::string>{"Early", "Later", "Sentinel"}));
    EXPECT_TRUE(deliveredOnMainThread);
    EXPECT_TRUE(watcher->isWatching());
}

TEST_F(FileWatcherTest, StartCreatesTheDirectoriesAndRemovesLeftoverFiles) {
    std::filesystem::remove_all(ipc.baseDirectory());
    startWatcher();
    EXPECT_TRUE(std::filesystem::is_directory(ipc.responsesDirectory()));
    EXPECT_TRUE(std::filesystem::is_directory(ipc.sessionsDirectory()));

    FileWatcher second(ipc);
    const auto stale = makeRequest("Stale", tandrel::currentTime() - std::chrono::seconds(700));
    const auto fresh = makeRequest("Fresh", tandrel::currentTime() - std::chrono::seconds(500));
    place(stale);
    place(fresh);
    std::vector<std::string> tools;
    second.onNewRequests = [&tools](const std::vector<ToolApprovalRequest>& requests) {
        for (const auto& request : requests)
            tools.push_back(request.toolName);
    };
    second.start();
    ASSERT_TRUE(QTest::qWaitFor([&tools] { return !tools.empty(); }, waitLimitMs));
    EXPECT_EQ(tools, std::vector<std::string>{"Fresh"});
    EXPECT_FALSE(std::filesystem::exists(ipc.pendingFile(stale.id)));
}

// Names that are not exactly "<something>.json" are never requests, whether
// they are there at start or arrive later.
TEST_F(FileWatcherTest, IgnoresFilesWithoutTheExactJsonExtension) {
    const std::vector<std::string> names = {"A.json.tmp", "B.txt", "C.JSON", "D"};
    for (const auto& name : names)
        place("start-" + name, encoded(makeRequest("Ignored")));
    startWatcher();
    for (const auto& name : names)
        place("later-" + name, encoded(makeRequest("Ignored")));
    ASSERT_TRUE(flushWith("Sentinel"));

    EXPECT_EQ(deliveredTools(), std::vector<std::string>{"Sentinel"});
    EXPECT_EQ(watcher->knownFiles().size(), 1u);
}

TEST_F(FileWatcherTest, DeliversAFileOnceWhateverTheNumberOfEvents) {
    startWatcher();
    const auto request = makeRequest("Bash");
    place(request);
    ASSERT_TRUE(waitForDelivery(request.id));
    place(request); // rewritten: another rename into the directory
    place("unrelated.txt", "x");
    std::filesystem::remove(ipc.pendingDirectory() / "unrelated.txt");
    ASSERT_TRUE(flushWith("Sentinel"));

    EXPECT_EQ(countOf(request.id), 1);
}

TEST_F(FileWatcherTest, SkipsAnUndecodableFileForGood) {
    startWatcher();
    const auto request = makeRequest("Bash");
    const auto name = tandrel::FileIPC::fileName(request.id);
    place(name, "{\"id\": \"half");
    ASSERT_TRUE(flushWith("First"));
    EXPECT_TRUE(watcher->knownFiles().contains(name));

    place(request); // now valid, but its name is already known
    ASSERT_TRUE(flushWith("Second"));
    EXPECT_EQ(deliveredTools(), (std::vector<std::string>{"First", "Second"}));
}

TEST_F(FileWatcherTest, ForgetAndDeleteRemovesTheFileAndTheName) {
    startWatcher();
    const auto request = makeRequest("Bash");
    place(request);
    ASSERT_TRUE(waitForDelivery(request.id));

    watcher->forgetAndDelete(request.id);
    EXPECT_FALSE(std::filesystem::exists(ipc.pendingFile(request.id)));
    EXPECT_FALSE(watcher->knownFiles().contains(tandrel::FileIPC::fileName(request.id)));

    watcher->forgetAndDelete(request.id); // already gone: nothing happens

    // A forgotten name is new again should the file reappear.
    place(request);
    ASSERT_TRUE(QTest::qWaitFor([this, &request] { return countOf(request.id) == 2; }, waitLimitMs));
}

TEST_F(FileWatcherTest, ReportsAFileItsHookRemovedButNotOneTheApplicationSettled) {
    startWatcher();
    const auto abandoned = makeRequest("Abandoned");
    const auto settled = makeRequest("Settled");
    place(abandoned);
    place(settled);
    ASSERT_TRUE(waitForDelivery(abandoned.id));
    ASSERT_TRUE(waitForDelivery(settled.id));

    watcher->forgetAndDelete(settled.id);
    std::filesystem::remove(ipc.pendingFile(abandoned.id)); // as a hook that is told to stop does
    ASSERT_TRUE(QTest::qWaitFor([this] { return !withdrawn.empty(); }, waitLimitMs));
    ASSERT_TRUE(flushWith("Sentinel"));

    EXPECT_EQ(withdrawn, std::vector{abandoned.id});
    EXPECT_TRUE(withdrawnOnMainThread);
    EXPECT_FALSE(watcher->knownFiles().contains(tandrel::FileIPC::fileName(abandoned.id)));
}

// One scan that finds a new file and misses a known one hands over the new
// batch first, then the withdrawal. The event source is a pipe the test
// writes to, so both changes are seen by the same scan.
TEST_F(FileWatcherTest, ReportsTheWithdrawnAfterTheBatchOfTheSameScan) {
    std::array<int, 2> wake{};
    ASSERT_EQ(::pipe2(wake.data(), O_NONBLOCK | O_CLOEXEC), 0);
    const auto gone = makeRequest("Gone");
    place(gone);
    std::vector<std::string> events;
    watcher = std::make_unique<FileWatcher>(ipc, [&wake](const std::filesystem::path&) { return wake[0]; });
    watcher->onNewRequests = [&events](const std::vector<ToolApprovalRequest>& requests) {
        for (const auto& request : requests)
            events.push_back("new " + request.toolName);
    };
    watcher->onRequestWithdrawn = [&events, &gone](const tandrel::Uuid& requestId) {
        events.push_back(requestId == gone.id ? "withdrawn Gone" : "withdrawn other");
    };
    watcher->start();
    ASSERT_TRUE(QTest::qWaitFor([&events] { return events.size() == 1; }, waitLimitMs));

    std::filesystem::remove(ipc.pendingFile(gone.id));
    place(makeRequest("Arrived"));
    place(makeRequest("AlsoArrived"));
    ASSERT_EQ(::write(wake[1], "x", 1), 1);
    ASSERT_TRUE(QTest::qWaitFor([&events] { return events.size() == 4; }, waitLimitMs));
    watcher.reset();
    ::close(wake[1]);

    EXPECT_EQ(events[0], "new Gone");
    EXPECT_EQ(std::set<std::string>(events.begin() + 1, events.begin() + 3),
              (std::set<std::string>{"new Arrived", "new AlsoArrived"}));
    EXPECT_EQ(events[3], "withdrawn Gone");
}

TEST_F(FileWatcherTest, DeliversFilesPresentAtStartWhenTheDirectoryCannotBeWatched) {
    const auto first = makeRequest("First");
    const auto second = makeRequest("Second");
    place(first);
    place(second);
    startWatcher([](const std::filesystem::path&) { return -1; });

    ASSERT_TRUE(QTest::qWaitFor([this] { return delivered.size() == 2; }, waitLimitMs));
    EXPECT_FALSE(watcher->isWatching());
    EXPECT_EQ(watcher->knownFiles().size(), 2u);
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered.size(), 2u);
}

TEST_F(FileWatcherTest, DeliversNothingAfterTheWatcherIsGone) {
    const auto request = makeRequest("Bash");
    place(request);
    bool called = false;
    {
        FileWatcher shortLived(ipc);
        shortLived.onNewRequests = [&called](const std::vector<ToolApprovalRequest>&) {
            called = true;
        };
        shortLived.start();
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
}

// Files that would block the scan on open(), never end, or are foreign
// copies: each is skipped, at start on the main thread and later on the
// watcher's thread, and requests after it still arrive.
struct HostilePendingFile {
    std::string name;
    std::function<void(const std::filesystem::path& file, const std::filesystem::path& validRequest)> make;
};

class FileWatcherHostileFile : public FileWatcherTest, public testing::WithParamInterface<HostilePendingFile> {
protected:
    void placeHostile(const std::string& name) {
        const auto valid = home.path() / ("elsewhere-" + name);
        tandrel::writeFileAtomically(valid, encoded(makeRequest("Linked")));
        GetParam().make(ipc.pendingDirectory() / name, valid);
    }
};

TEST_P(FileWatcherHostileFile, IsSkippedAndBlocksNothing) {
    placeHostile("at-start.json");
    const auto early = makeRequest("Early");
    place(early);
    startWatcher();
    ASSERT_TRUE(waitForDelivery(early.id));

    placeHostile("later.json");
    ASSERT_TRUE(flushWith("Sentinel"));
    EXPECT_EQ(deliveredTools(), (std::vector<std::string>{"Early", "Sentinel"}));
}

const HostilePendingFile hostilePendingFiles[] = {
    {"NamedPipe",
     [](const auto& file, const auto&) {
         ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
     }},
    {"LinkToEndlessDevice",
     [](const auto& file, const auto&) {
         std::filesystem::create_symlink("/dev/zero", file);
     }},
    {"LinkToAValidRequest",
     [](const auto& file, const auto& valid) {
         std::filesystem::create_symlink(valid, file);
     }},
    {"FileBeyondTheSizeLimit",
     [](const auto& file, const auto&) {
         std::ofstream{file};
         std::filesystem::resize_file(file, tandrel::largestFileRead + 1);
     }},
};

INSTANTIATE_TEST_SUITE_P(Hostile, FileWatcherHostileFile, testing::ValuesIn(hostilePendingFiles),
                         [](const auto& info) { return info.param.name; });

} // namespace

// Latency of the approval loop through the application state, with the
// default configuration (a 250 ms poll interval in the hook):
//  1. from the rename that completes a pending file to the request being
//     stored and published by AppState (watcher, store, transcript, notify);
//  2. from approve() to the exit of a real waiting tandrel-hook;
//  3. from a decision written into PostgreSQL by another connection, as
//     another device writes it, to the exit of the waiting hook. Starts its
//     own throwaway PostgreSQL server.
#include "core/cloud_sync_manager.h"
#include "in_memory_cloud_database.h"
#include "platform/postgres_cloud_database.h"
#include "state/app_state.h"
#include "tandrel/file_ipc.h"
#include "tandrel/tandrel_config.h"
#include "throwaway_postgres_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool runUntil(const std::function<bool()>& condition) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 10000)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

tandrel::ToolApprovalRequest request() {
    tandrel::ToolApprovalRequest request;
    request.id = tandrel::Uuid::generate();
    request.sessionId = "bench-session";
    request.toolName = "Bash";
    request.toolInput = {{"command", "make deploy"}};
    request.workingDirectory = "/work/demo";
    request.riskLevel = tandrel::RiskLevel::medium;
    request.createdAt = tandrel::currentTime();
    return request;
}

bool isPending(const quillnest::AppState& state, const tandrel::Uuid& id) {
    const auto& pending = state.pendingRequests();
    return std::any_of(pending.begin(), pending.end(), [&](const auto& record) { return record.requestId == id; });
}

double pendingFileToPublished(quillnest::AppState& state, const tandrel::FileIPC& ipc) {
    const auto next = request();
    // The request exists for the application once the rename is done.
    ipc.writePendingRequest(next);
    const auto start = Clock::now();
    runUntil([&] { return isPending(state, next.id); });
    const std::chrono::duration<double, std::milli> elapsed = Clock::now() - start;
    state.deny(state.pendingRequests().front());
    return elapsed.count();
}

pid_t startHook(const std::string& hook) {
    int input[2];
    if (pipe(input) != 0)
        std::abort();
    const pid_t child = fork();
    if (child == 0) {
        dup2(input[0], STDIN_FILENO);
        close(input[1]);
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        execl(hook.c_str(), hook.c_str(), nullptr);
        _exit(127);
    }
    close(input[0]);
    const std::string event = R"({"session_id": "bench-session", "hook_event_name": "PreToolUse", )"
                              R"("tool_name": "Bash", "tool_input": {"command": "make deploy"}})";
    if (write(input[1], event.data(), event.size()) != static_cast<ssize_t>(event.size()))
        std::abort();
    close(input[1]);
    return child;
}

// The moment the child exits, taken by a thread that waits for nothing else,
// so that neither the event loop nor the rest of approve() delays it.
class ExitTime {
public:
    explicit ExitTime(pid_t child)
        : m_waiter([this, child] {
            waitpid(child, nullptr, 0);
            m_time = Clock::now();
            m_exited = true;
        }) {}
    bool hasExited() const { return m_exited; }
    // Waits for the exit; the milliseconds from start to it.
    double millisecondsSince(Clock::time_point start) {
        m_waiter.join();
        return std::chrono::duration<double, std::milli>(m_time - start).count();
    }

private:
    Clock::time_point m_time;
    std::atomic<bool> m_exited{false};
    std::thread m_waiter;
};

double remoteDecisionToHookExit(quillnest::AppState& state, const ThrowawayPostgresServer& server,
                                const std::string& hook) {
    const pid_t child = startHook(hook);
    runUntil([&] { return !state.pendingRequests().empty(); });
    const std::string name = state.pendingRequests().front().requestId.toString();
    runUntil([&] { return server.execute("SELECT 1 FROM cloud_records WHERE record_name = '" + name + "'") == 1; });
    ExitTime exit(child);
    const auto start = Clock::now();
    server.execute("UPDATE cloud_records SET status = 'approved', responded_by = 'phone', responded_at = now() "
                   "WHERE record_name = '" +
                   name + "' AND status = 'pending'");
    runUntil([&] { return exit.hasExited(); });
    return exit.millisecondsSince(start);
}

std::vector<double> measureRemoteDecisions(quillnest::AppState::Dependencies dependencies, const std::string& hook) {
    const ThrowawayPostgresServer server;
    if (!server.isRunning()) {
        std::fprintf(stderr, "cannot start a PostgreSQL server in %s\n", qPrintable(server.directory()));
        return {};
    }
    dependencies.cloudSync = std::make_unique<quillnest::CloudSyncManager>(
        std::make_unique<quillnest::PostgresCloudDatabase>(server.url()), dependencies.hostName);
    quillnest::AppState state(std::move(dependencies));
    std::vector<double> decided;
    for (int i = 0; i < 20; ++i)
        decided.push_back(remoteDecisionToHookExit(state, server, hook));
    return decided;
}

double approveToHookExit(quillnest::AppState& state, const std::string& hook) {
    const pid_t child = startHook(hook);
    runUntil([&] { return !state.pendingRequests().empty(); });
    ExitTime exit(child);
    const auto start = Clock::now();
    state.approve(state.pendingRequests().front());
    return exit.millisecondsSince(start);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <tandrel-hook>\n", argv[0]);
        return 2;
    }
    char home[] = "/tmp/quillnest-bench-XXXXXX";
    if (!mkdtemp(home))
        return 1;
    setenv("HOME", home, 1);
    setenv("XDG_CONFIG_HOME", (std::string(home) + "/.config").c_str(), 1);

    const tandrel::FileIPC ipc;
    ipc.ensureDirectories();
    tandrel::TandrelConfig{}.save(ipc.configFile());
    const auto store = quillnest::Store::openFile(std::filesystem::path(home) / "history.sqlite");
    const auto dependencies = [&] {
        quillnest::AppState::Dependencies dependencies;
        dependencies.ipc = ipc;
        dependencies.modelContext = store.get();
        dependencies.hostName = "bench";
        return dependencies;
    };
    std::vector<double> published;
    std::vector<double> answered;
    {
        auto local = dependencies();
        local.cloudSync = std::make_unique<quillnest::CloudSyncManager>(
            std::make_unique<cloud_testing::InMemoryCloudDatabase>(), local.hostName);
        quillnest::AppState state(std::move(local));
        for (int i = 0; i < 200; ++i)
            published.push_back(pendingFileToPublished(state, ipc));
        for (int i = 0; i < 20; ++i)
            answered.push_back(approveToHookExit(state, argv[1]));
    }
    const auto decided = measureRemoteDecisions(dependencies(), argv[1]);

    std::printf("pending file -> stored and published: median %.3f ms over %zu requests (store on disk)\n",
                median(published), published.size());
    std::printf("approve -> waiting hook exits:       median %.1f ms over %zu hooks (poll interval %u ms)\n",
                median(answered), answered.size(), tandrel::TandrelConfig{}.pollIntervalMs);
    if (!decided.empty())
        std::printf("PostgreSQL decision -> hook exits:   median %.1f ms over %zu hooks (cloud poll every 3 s)\n",
                    median(decided), decided.size());
    std::filesystem::remove_all(home);
    return 0;
}

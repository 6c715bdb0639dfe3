// Latency of the approval loop through the application state:
//  1. from the rename that completes a pending file to the request being
//     stored and published by AppState (watcher, store, transcript, notify);
//  2. from approve() to the exit of a real waiting tandrel-hook, which is
//     bounded by the hook's poll interval.
#include "core/cloud_sync_manager.h"
#include "in_memory_cloud_database.h"
#include "state/app_state.h"
#include "tandrel/file_ipc.h"
#include "tandrel/tandrel_config.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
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

double approveToHookExit(quillnest::AppState& state, const std::string& hook) {
    const pid_t child = startHook(hook);
    runUntil([&] { return !state.pendingRequests().empty(); });
    const auto start = Clock::now();
    state.approve(state.pendingRequests().front());
    waitpid(child, nullptr, 0);
    const std::chrono::duration<double, std::milli> elapsed = Clock::now() - start;
    return elapsed.count();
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
    quillnest::AppState::Dependencies dependencies;
    dependencies.ipc = ipc;
    dependencies.modelContext = store.get();
    dependencies.hostName = "bench";
    dependencies.cloudSync = std::make_unique<quillnest::CloudSyncManager>(
        std::make_unique<cloud_testing::InMemoryCloudDatabase>(), dependencies.hostName);
    quillnest::AppState state(std::move(dependencies));

    std::vector<double> published;
    for (int i = 0; i < 200; ++i)
        published.push_back(pendingFileToPublished(state, ipc));
    std::vector<double> answered;
    for (int i = 0; i < 20; ++i)
        answered.push_back(approveToHookExit(state, argv[1]));

    std::printf("pending file -> stored and published: median %.3f ms over %zu requests (store on disk)\n",
                median(published), published.size());
    std::printf("approve -> waiting hook exits:       median %.1f ms over %zu hooks (poll interval %u ms)\n",
                median(answered), answered.size(), tandrel::TandrelConfig{}.pollIntervalMs);
    std::filesystem::remove_all(home);
    return 0;
}

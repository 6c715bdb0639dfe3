// Start-up with a backlog: from the construction of the application state
// until every one of 1,000 pending files left on disk is stored and listed
// (store on disk, 20 sessions). Median of several fresh starts.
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
#include <vector>

namespace {

constexpr int backlog = 1000;
constexpr int sessionCount = 20;
constexpr int starts = 5;

void writeBacklog(const tandrel::FileIPC& ipc) {
    for (int i = 0; i < backlog; ++i) {
        tandrel::ToolApprovalRequest request;
        request.id = tandrel::Uuid::generate();
        request.sessionId = "session-" + std::to_string(i % sessionCount);
        request.toolName = "Bash";
        request.toolInput = {{"command", "make test-" + std::to_string(i)}};
        request.workingDirectory = "/work/demo";
        request.createdAt = tandrel::currentTime();
        ipc.writePendingRequest(request);
    }
}

// Milliseconds until all requests are listed, or -1 after a minute.
double timeOneStart(const std::filesystem::path& home) {
    const tandrel::FileIPC ipc(home / ".claude-tandrel");
    ipc.ensureDirectories();
    tandrel::TandrelConfig{}.save(ipc.configFile());
    writeBacklog(ipc);
    const auto store = quillnest::Store::openFile(home / "history.sqlite");

    QElapsedTimer timer;
    timer.start();
    quillnest::AppState::Dependencies dependencies;
    dependencies.ipc = ipc;
    dependencies.modelContext = store.get();
    dependencies.hostName = "bench";
    dependencies.cloudSync = std::make_unique<quillnest::CloudSyncManager>(
        std::make_unique<cloud_testing::InMemoryCloudDatabase>(), dependencies.hostName);
    quillnest::AppState state(std::move(dependencies));
    while (state.pendingRequests().size() < backlog) {
        if (timer.elapsed() > 60000)
            return -1;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    char scratch[] = "/tmp/quillnest-startup-bench-XXXXXX";
    if (!mkdtemp(scratch))
        return 1;
    std::vector<double> samples;
    for (int run = 0; run < starts; ++run) {
        const auto home = std::filesystem::path(scratch) / std::to_string(run);
        std::filesystem::create_directories(home);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
        samples.push_back(timeOneStart(home));
    }
    std::filesystem::remove_all(scratch);
    std::sort(samples.begin(), samples.end());
    std::printf("start-up with %d pending files -> all stored and listed: median %.0f ms (min %.0f, max %.0f) "
                "over %d starts\n",
                backlog, samples[samples.size() / 2], samples.front(), samples.back(), starts);
    return samples.front() < 0 ? 1 : 0;
}

// Opening a session's detail in the dashboard: 200 stored requests of the
// session in an SQLite file and a 100 MB transcript, from the click to the
// drawn overlay (the chat arrives afterwards from its own task).
#include "platform/workspace.h"
#include "scratch_directory.h"
#include "state/app_state.h"
#include "ui/dashboard_controller.h"
#include "ui/dashboard_view.h"
#include "ui/session_detail_overlay.h"
#include "ui/usage_source.h"

#include <QApplication>
#include <QPixmap>
#include <fstream>
#include <nlohmann/json.hpp>

namespace {

using namespace quillnest;

const std::string sessionId = "0F3C2A19-7B4E-4C1D-9A8B-123456789ABC";

class NoUsage final : public UsageSource {
public:
    QList<UsageLimit> limits() const override { return {}; }
    std::optional<QDateTime> lastUpdated() const override { return std::nullopt; }
    UsageStatus status() const override { return {}; }
    std::optional<QString> preferredMenuBarKind() const override { return std::nullopt; }
    void togglePreferredMenuBarKind(const QString&) override {}
    void refreshNow() override {}
    void refreshIfStale() override {}
};

class NoWorkspace final : public Workspace {
public:
    void openUrl(const QUrl&) override {}
    void revealFile(const std::filesystem::path&) override {}
    void copyText(const QString&) override {}
};

std::filesystem::path writeTranscript(const std::filesystem::path& home, std::size_t bytes) {
    const auto file = home / ".claude/projects/-work-app" / (sessionId + ".jsonl");
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file);
    std::size_t written = 0;
    for (int index = 0; written < bytes; ++index) {
        const nlohmann::json line = {
            {"type", index % 2 ? "assistant" : "user"},
            {"cwd", "/work/app"},
            {"message",
             {{"role", index % 2 ? "assistant" : "user"},
              {"content", "Nachricht " + std::to_string(index) + ": " + std::string(400, 'x')}}}};
        const std::string text = line.dump() + "\n";
        out << text;
        written += text.size();
    }
    return file;
}

void storeHistory(Store& store, int count) {
    CDSession session;
    session.sessionId = sessionId;
    session.deviceName = "werkbank";
    session.workingDirectory = "/work/app";
    store.insert(session);
    for (int index = 0; index < count; ++index) {
        CDApprovalRequest request;
        request.requestId = tandrel::Uuid::generate();
        request.session = session.persistentId;
        request.eventType = "PreToolUse";
        request.toolName = "Bash";
        request.toolInputJSON = R"({"command":"make test"})";
        request.summaryText = "make test " + std::to_string(index);
        request.riskLevel = "medium";
        request.status = "approved";
        request.respondedBy = "werkbank";
        request.createdAt = tandrel::currentTime();
        store.insert(request);
    }
}

void BM_OpenSessionDetail(benchmark::State& state) {
    const auto home = bench_support::scratchDirectory() / "home";
    std::filesystem::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    const auto transcript = writeTranscript(home, 100u * 1024 * 1024);
    auto store = Store::openFile(home / "history.sqlite");
    storeHistory(*store, 200);

    AppState::Dependencies dependencies;
    dependencies.modelContext = store.get();
    AppState appState(std::move(dependencies));
    NoUsage usage;
    NoWorkspace workspace;
    DashboardView view(usage);
    view.setReduceMotion(true);
    DashboardController controller(view, appState, usage, workspace);
    view.resize(DashboardView::defaultWidth, DashboardView::defaultHeight);
    view.show();
    while (controller.scanner().sessions().empty())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const ScannedSession session = controller.scanner().sessions().front();

    for (auto _ : state) {
        view.openSession(session);
        QPixmap drawn = view.grab();
        benchmark::DoNotOptimize(drawn);
        state.PauseTiming();
        view.closeSession();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["historyCards"] = 25;
}
BENCHMARK(BM_OpenSessionDetail)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20)->Repetitions(5);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return bench_support::runBenchmarks(argc, argv);
}

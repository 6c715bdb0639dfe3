// Figures of the application core's data layer: transcript tails, history
// fetches and inserts, and the watcher's hand-over to the main thread.
#include "core/file_watcher.h"
#include "core/store.h"
#include "scratch_directory.h"
#include "sessions/transcript_reader.h"
#include "tandrel/ipc_coding.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

namespace {

using Clock = std::chrono::steady_clock;

using bench_support::scratchDirectory;

// ---- Transcript reader -----------------------------------------------------------

constexpr std::size_t transcriptBytes = 100 * 1000 * 1000;

std::string transcriptLine(int index) {
    const std::string words = "Die Änderung betrifft den Build, die Tests und die Dokumentation. ";
    nlohmann::json line;
    switch (index % 4) {
    case 0:
        line = {
            {"type", "user"},
            {"cwd", "/home/user/src/demo"},
            {"isSidechain", false},
            {"message", {{"role", "user"}, {"content", "<system-reminder>Regeln</system-reminder>Bitte " + words}}}};
        break;
    case 1:
        line = {{"type", "assistant"},
                {"cwd", "/home/user/src/demo"},
                {"message",
                 {{"id", "msg_" + std::to_string(index / 4)},
                  {"role", "assistant"},
                  {"content", {{{"type", "text"}, {"text", words + words + words}}}}}}};
        break;
    case 2:
        line = {{"type", "assistant"},
                {"message",
                 {{"id", "msg_" + std::to_string(index / 4)},
                  {"role", "assistant"},
                  {"content",
                   {{{"type", "tool_use"},
                     {"id", "toolu"},
                     {"name", "Bash"},
                     {"input", {{"command", "make -j8 test && git status"}}}}}}}}};
        break;
    default:
        line = {
            {"type", "user"},
            {"message",
             {{"role", "user"},
              {"content", {{{"type", "tool_result"}, {"tool_use_id", "toolu"}, {"content", std::string(600, 'o')}}}}}}};
    }
    return line.dump() + "\n";
}

const std::filesystem::path& largeTranscript() {
    static const auto file = [] {
        const auto path = scratchDirectory() / "large.jsonl";
        std::ofstream out(path, std::ios::binary);
        std::size_t written = 0;
        for (int index = 0; written < transcriptBytes; ++index) {
            const auto line = index == 0 ? std::string("{\"type\":\"ai-title\",\"aiTitle\":\"Build reparieren\"}\n")
                                         : transcriptLine(index);
            out << line;
            written += line.size();
        }
        return path;
    }();
    return file;
}

void readSessionMeta(benchmark::State& state) {
    const quillnest::TranscriptReader reader;
    const auto& file = largeTranscript();
    for (auto _ : state)
        benchmark::DoNotOptimize(reader.readSessionMeta(file));
    state.SetLabel(std::to_string(std::filesystem::file_size(file) / 1000000) + " MB transcript");
}

void readMessages8(benchmark::State& state) {
    const quillnest::TranscriptReader reader;
    const auto& file = largeTranscript();
    for (auto _ : state)
        benchmark::DoNotOptimize(reader.readMessages(file, 8));
    state.SetLabel(std::to_string(std::filesystem::file_size(file) / 1000000) + " MB transcript");
}

// What a new request costs: the title and five snippets in one pass.
void readTitleAndSnippets(benchmark::State& state) {
    const quillnest::TranscriptReader reader;
    const auto& file = largeTranscript();
    for (auto _ : state)
        benchmark::DoNotOptimize(reader.read(file, 5));
    state.SetLabel(std::to_string(std::filesystem::file_size(file) / 1000000) + " MB transcript");
}

// ---- Store -------------------------------------------------------------------------

constexpr int storedSessions = 2000;
constexpr int requestsPerSession = 50;
constexpr int pendingEvery = 5000; // 20 pending requests in all

quillnest::CDApprovalRequest sampleRequest(const quillnest::CDSession& session, int index) {
    quillnest::CDApprovalRequest request;
    request.session = session.persistentId;
    request.toolName = "Bash";
    request.toolInputJSON = R"({"command":"npm run build && npm test -- --coverage","description":"Build and test"})";
    request.summaryText = "npm run build && npm test -- --coverage";
    request.riskLevel = index % 7 == 0 ? "high" : "medium";
    request.status = index % pendingEvery == 0 ? "pending" : "approved";
    request.createdAt = tandrel::Timestamp{std::chrono::seconds{1'700'000'000 + index}};
    return request;
}

quillnest::CDSession sampleSession(int index) {
    quillnest::CDSession session;
    session.sessionId = tandrel::Uuid::generate().toString();
    session.deviceName = "workstation";
    session.workingDirectory = "/home/user/src/project-" + std::to_string(index);
    session.chatSummary = "Build reparieren und Tests ergänzen";
    session.lastActivityAt = tandrel::Timestamp{std::chrono::seconds{1'700'000'000 + index * 60}};
    std::vector<quillnest::TranscriptMessage> snippets(5, {"assistant", std::string(280, 'x'), std::nullopt});
    session.setTranscriptSnippets(snippets);
    return session;
}

quillnest::Store& filledStore() {
    static const auto store = [] {
        auto opened = quillnest::Store::openFile(scratchDirectory() / "history.sqlite");
        int index = 0;
        for (int s = 0; s < storedSessions; ++s) {
            auto session = sampleSession(s);
            opened->insert(session);
            for (int r = 0; r < requestsPerSession; ++r) {
                auto request = sampleRequest(session, index++);
                opened->insert(request);
            }
        }
        return opened;
    }();
    return *store;
}

const char* storeLabel = "100000 requests in 2000 sessions";

void fetchPendingRequests(benchmark::State& state) {
    auto& store = filledStore();
    for (auto _ : state)
        benchmark::DoNotOptimize(store.fetchPendingRequests());
    state.SetLabel(std::string(storeLabel) + ", " + std::to_string(store.fetchPendingRequests().size()) + " pending");
}

void fetchSessions(benchmark::State& state) {
    auto& store = filledStore();
    for (auto _ : state)
        benchmark::DoNotOptimize(store.fetchSessions());
    state.SetLabel(std::string(storeLabel) + ", " + std::to_string(store.fetchSessions().size()) + " sessions");
}

void insertRequestWithSession(benchmark::State& state) {
    auto& store = filledStore();
    int index = 0;
    for (auto _ : state) {
        auto session = sampleSession(storedSessions + index);
        store.insert(session);
        auto request = sampleRequest(session, 1);
        store.insert(request);
        ++index;
    }
    state.SetLabel(std::string(storeLabel) + " on disk, WAL");
}

// ---- Watcher -----------------------------------------------------------------------

double medianOf(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples.empty() ? 0 : samples[samples.size() / 2];
}

// From rename() of a finished request file into pending/ until onNewRequests
// runs on the main thread.
void watcherHandOver(benchmark::State& state) {
    const tandrel::FileIPC ipc(scratchDirectory() / ".claude-tandrel");
    quillnest::FileWatcher watcher(ipc);
    Clock::time_point deliveredAt;
    bool delivered = false;
    watcher.onNewRequests = [&](const std::vector<tandrel::ToolApprovalRequest>&) {
        deliveredAt = Clock::now();
        delivered = true;
    };
    watcher.start();

    std::vector<double> samples;
    for (auto _ : state) {
        tandrel::ToolApprovalRequest request;
        request.id = tandrel::Uuid::generate();
        request.sessionId = "bench";
        request.toolName = "Bash";
        request.toolInput = {{"command", "make test"}};
        request.createdAt = tandrel::currentTime();
        const auto staged = ipc.baseDirectory() / "staged.json.tmp";
        std::ofstream(staged) << tandrel::encodeForIpc(request.toJson());

        delivered = false;
        const auto start = Clock::now();
        std::filesystem::rename(staged, ipc.pendingFile(request.id));
        while (!delivered)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const std::chrono::duration<double> elapsed = deliveredAt - start;
        state.SetIterationTime(elapsed.count());
        samples.push_back(elapsed.count() * 1e3);
        watcher.forgetAndDelete(request.id);
    }
    state.counters["median_ms"] = medianOf(samples);
    state.SetLabel("rename of one request file to onNewRequests on the main thread");
}

} // namespace

BENCHMARK(readSessionMeta)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(readMessages8)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(readTitleAndSnippets)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(fetchPendingRequests)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(fetchSessions)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(insertRequestWithSession)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(watcherHandOver)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(500);

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    return bench_support::runBenchmarks(argc, argv);
}

// The 3-second poll for remote decisions against a database of 10,000
// records, 60 of them decided, asking for the 50 decided requests that wait
// here. Starts its own throwaway PostgreSQL server.
#include "core/cloud_sync_manager.h"
#include "platform/postgres_cloud_database.h"
#include "throwaway_postgres_server.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int recordCount = 10'000;
constexpr int decidedCount = 60;

struct PollSetup {
    std::unique_ptr<quillnest::CloudSyncManager> manager;
    const ThrowawayPostgresServer* server = nullptr;
    // The requests that wait here: 50 of the decided ones.
    std::vector<tandrel::Uuid> waiting;
};

PollSetup* setup = nullptr;

// One poll, from the call on the main thread to the records back on it.
std::size_t pollOnce() {
    auto received = std::make_shared<std::optional<std::size_t>>();
    setup->manager->fetchRespondedRecords(
        setup->waiting, [received](const quillnest::CloudResult<std::vector<quillnest::CloudApprovalRecord>>& result) {
            received->emplace(result.ok() ? result.value().size() : 0);
        });
    while (!received->has_value()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return **received;
}

void BM_PollDecidedRecords(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(pollOnce());
    }
    if (pollOnce() != 50) {
        state.SkipWithError("the poll did not return 50 records");
    }
}
BENCHMARK(BM_PollDecidedRecords)->Unit(benchmark::kMillisecond);

// The same poll once the index is gone: what the index buys.
void BM_PollDecidedRecordsWithoutIndex(benchmark::State& state) {
    setup->server->execute("DROP INDEX IF EXISTS cloud_records_by_status");
    for (auto _ : state) {
        benchmark::DoNotOptimize(pollOnce());
    }
}
BENCHMARK(BM_PollDecidedRecordsWithoutIndex)->Unit(benchmark::kMillisecond);

const char* seedSql =
    "INSERT INTO cloud_records (record_name, record_type, request_id, session_id, event_type, tool_name, "
    "summary_text, risk_level, status, working_directory, created_at, device_name, chat_summary, "
    "transcript_snippets_json, responded_at, responded_by) "
    "SELECT id, 'ApprovalRequest', id, 'session-' || (i % 40), 'PreToolUse', 'Bash', "
    "'git commit -m \"Änderung ' || i || '\" && npm run build -- --production --verbose', "
    "'high', CASE WHEN i <= 60 THEN (CASE WHEN i % 2 = 0 THEN 'approved' ELSE 'denied' END) "
    "WHEN i % 3 = 0 THEN 'expired' ELSE 'pending' END, '/home/me/dev/app', now() - i * interval '1 minute', "
    "'werkbank', 'Build reparieren', repeat('{\"role\":\"assistant\",\"text\":\"Ich baue jetzt.\"},', 20), "
    "CASE WHEN i <= 60 OR i % 3 = 0 THEN now() - i * interval '30 seconds' END, "
    "CASE WHEN i <= 60 THEN 'iPhone' END "
    "FROM (SELECT i, upper(gen_random_uuid()::text) AS id FROM generate_series(1, 10000) AS i) AS seed;"
    "ANALYZE cloud_records;";

bool readWaiting(PollSetup& state) {
    for (const std::string& name : state.server->column("SELECT record_name FROM cloud_records WHERE status IN "
                                                        "('approved', 'denied') ORDER BY record_name LIMIT 50")) {
        state.waiting.push_back(*tandrel::Uuid::parse(name));
    }
    return state.waiting.size() == 50;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    static_assert(recordCount == 10'000 && decidedCount == 60, "the seed statement writes these numbers");
    const ThrowawayPostgresServer server;
    if (!server.isRunning()) {
        std::fprintf(stderr, "cannot start a PostgreSQL server in %s\n", qPrintable(server.directory()));
        return 1;
    }
    PollSetup state;
    setup = &state;
    state.server = &server;
    state.manager = std::make_unique<quillnest::CloudSyncManager>(
        std::make_unique<quillnest::PostgresCloudDatabase>(server.url()), "werkbank");
    pollOnce(); // creates the table
    if (server.execute(seedSql) < 0 || !readWaiting(state)) {
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

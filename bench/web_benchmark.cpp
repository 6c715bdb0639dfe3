// quillnest-web on loopback against a throwaway PostgreSQL server it starts
// itself: the page's first load with 50 open requests, one API decision, and
// the idle CPU time and memory of the real program.
#include "platform/postgres_connection.h"
#include "web/device_registry.h"
#include "web/web_server.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QUrl>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <httplib.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

constexpr int pendingCount = 50;
constexpr int decisionCount = 2000;
constexpr auto idleSpan = 10s;

struct Service {
    QString url;
    QString token;
    int port = 0;
};

Service* service = nullptr;

bool runServerScript(const QString& action, const QString& directory) {
    return QProcess::execute(QStringLiteral(QUILLNEST_POSTGRES_SERVER_SCRIPT), {action, directory}) == 0;
}

// Pending requests as the application uploads them, named by UUIDs whose
// first group counts from first.
QByteArray seedSql(int first, int count) {
    return "INSERT INTO cloud_records (record_name, record_type, request_id, session_id, event_type, tool_name, "
           "summary_text, risk_level, status, working_directory, created_at, device_name) "
           "SELECT id, 'ApprovalRequest', id, 'session-' || (i % 4), 'PreToolUse', 'Bash', "
           "'git commit -m \"Änderung ' || i || '\" && npm run build -- --production', "
           "(ARRAY['low','medium','high','critical'])[1 + i % 4], 'pending', '/home/me/dev/app', "
           "now() - i * interval '1 minute', 'werkbank' "
           "FROM (SELECT i, upper(lpad(to_hex(i), 8, '0')) || '-0000-4000-8000-000000000000' AS id "
           "FROM generate_series(" +
           QByteArray::number(first) + ", " + QByteArray::number(first + count - 1) + ") AS i) AS seed";
}

std::string requestId(int number) {
    char id[40];
    std::snprintf(id, sizeof id, "%08X-0000-4000-8000-000000000000", number);
    return id;
}

bool execute(quillnest::PostgresConnection& connection, const QByteArray& sql) {
    const auto result = connection.execute({sql, {}});
    if (!result.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(result.error()));
    }
    return result.ok();
}

httplib::Headers authorization() {
    return {{"Authorization", "Bearer " + service->token.toStdString()}};
}

// What a browser fetches on its first visit: the document, its style, script
// and icon, then the first list of the 50 open requests; on a new connection.
void BM_FirstPageLoad(benchmark::State& state) {
    for (auto _ : state) {
        httplib::Client client("127.0.0.1", service->port);
        for (const char* path : {"/", "/style.css", "/app.js", "/icon.svg"}) {
            benchmark::DoNotOptimize(client.Get(path)->body.size());
        }
        const auto list = client.Get("/api/requests", authorization());
        if (!list || list->status != 200 || list->body.find(requestId(pendingCount)) == std::string::npos) {
            state.SkipWithError("the list failed");
            break;
        }
    }
}
BENCHMARK(BM_FirstPageLoad)->Unit(benchmark::kMillisecond);

// One approval as the phone sends it, on a kept-alive connection: the
// token check and the conditional update, each request decided once.
void BM_ApiDecision(benchmark::State& state) {
    quillnest::PostgresConnection connection(service->url);
    if (!execute(connection, seedSql(pendingCount + 1, decisionCount))) {
        state.SkipWithError("cannot add the requests to decide");
        return;
    }
    httplib::Client client("127.0.0.1", service->port);
    client.set_keep_alive(true);
    int next = pendingCount;
    for (auto _ : state) {
        const auto result =
            client.Post("/api/requests/" + requestId(++next) + "/approve", authorization(), "", "application/json");
        if (!result || result->status != 200) {
            state.SkipWithError("the decision failed");
            break;
        }
    }
}
BENCHMARK(BM_ApiDecision)->Unit(benchmark::kMillisecond)->Iterations(decisionCount);

struct ProcessUsage {
    double cpuSeconds = 0;
    long rssKilobytes = 0;
};

ProcessUsage usageOf(qint64 pid) {
    ProcessUsage usage;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> fields = stat.readAll().split(')').value(1).split(' ');
        // After the command: state is field 3, utime 14 and stime 15 of the whole line.
        usage.cpuSeconds = static_cast<double>(fields.value(12).toLongLong() + fields.value(13).toLongLong()) /
                           static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:")) {
                usage.rssKilobytes = line.mid(6).trimmed().split(' ').value(0).toLong();
            }
        }
    }
    return usage;
}

// The real program, after serving the page once, left alone for idleSpan.
void measureIdle(const QString& databaseUrl) {
    QProcess web;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUILLNEST_CLOUD_URL"), databaseUrl);
    web.setProcessEnvironment(environment);
    const int port = 18000 + getpid() % 1000;
    web.start(QStringLiteral(QUILLNEST_WEB_PROGRAM), {QStringLiteral("--port"), QString::number(port)});
    if (!web.waitForReadyRead(10000)) {
        std::fprintf(stderr, "quillnest-web did not start\n");
        return;
    }
    httplib::Client client("127.0.0.1", port);
    client.Get("/");
    client.Get("/app.js");
    client.Get("/api/requests", authorization());
    const ProcessUsage before = usageOf(web.processId());
    std::this_thread::sleep_for(idleSpan);
    const ProcessUsage after = usageOf(web.processId());
    std::printf("quillnest-web idle for %lld s: CPU %.2f %%, RSS %.1f MB\n",
                static_cast<long long>(std::chrono::seconds(idleSpan).count()),
                100.0 * (after.cpuSeconds - before.cpuSeconds) / std::chrono::duration<double>(idleSpan).count(),
                static_cast<double>(after.rssKilobytes) / 1024.0);
    web.terminate();
    web.waitForFinished(5000);
}

bool prepare(Service& running) {
    quillnest::PostgresConnection connection(running.url);
    quillnest::DeviceRegistry devices(connection);
    const auto token = devices.add(QStringLiteral("Benchmark"));
    if (!token.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(token.error()));
        return false;
    }
    running.token = token.value();
    return execute(connection, seedSql(1, pendingCount)) && execute(connection, "ANALYZE cloud_records");
}

void runBenchmarks(int& argc, char** argv, Service& running) {
    quillnest::WebServerOptions options;
    options.port = 0;
    quillnest::WebServer server(running.url, options, &QDateTime::currentDateTimeUtc);
    if (!server.bind()) {
        std::fprintf(stderr, "cannot listen on loopback\n");
        return;
    }
    running.port = server.port();
    std::thread serving([&server] { server.serve(); });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    server.stop();
    serving.join();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QString directory = QStringLiteral("/tmp/quillnest-bench-web-%1").arg(getpid());
    if (!runServerScript(QStringLiteral("start"), directory)) {
        std::fprintf(stderr, "cannot start a PostgreSQL server in %s\n", qPrintable(directory));
        return 1;
    }
    Service running;
    service = &running;
    running.url = QStringLiteral("postgresql:///postgres?user=postgres&host=") +
                  QString::fromLatin1(QUrl::toPercentEncoding(directory));
    const bool prepared = prepare(running);
    if (prepared) {
        runBenchmarks(argc, argv, running);
        measureIdle(running.url);
    }
    runServerScript(QStringLiteral("stop"), directory);
    return prepared ? 0 : 1;
}

// Figures of the session scanner: a scan over many transcripts whose cache is
// current, and the live-agent probe through /proc beside the three tools.
#include "platform/proc_live_agent_probe.h"
#include "platform/tool_live_agent_probe.h"
#include "scratch_directory.h"
#include "sessions/session_scanner.h"

#include <benchmark/benchmark.h>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

const tandrel::Timestamp now = std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now());

using bench_support::scratchDirectory;

class NoAgents final : public quillnest::LiveAgentProbe {
public:
    quillnest::LiveAgentMap liveAgentTerminals() const override { return {}; }
};

// 1,000 transcripts of about 4 KB in 50 project folders.
std::filesystem::path projectsWithTranscripts() {
    const auto projects = scratchDirectory() / "projects";
    for (int project = 0; project < 50; ++project) {
        const auto folder = projects / ("-home-user-src-project-" + std::to_string(project));
        std::filesystem::create_directories(folder);
        for (int session = 0; session < 20; ++session) {
            char id[37];
            std::snprintf(id, sizeof id, "%08d-0000-4000-8000-%012d", project, session);
            std::ofstream out(folder / (std::string(id) + ".jsonl"));
            out << R"({"type":"user","cwd":"/home/user/src/project-)" << project
                << R"(","message":{"role":"user","content":"Bitte die Tests reparieren"}})"
                << "\n";
            for (int line = 0; line < 40; ++line)
                out << R"({"type":"progress","data":")" << std::string(90, 'x') << "\"}\n";
        }
    }
    return projects;
}

void ScanWithCurrentCache(benchmark::State& state) {
    static const auto projects = projectsWithTranscripts();
    quillnest::SessionScanner::ScanInput input{{}, std::make_shared<NoAgents>(), now, projects};
    input.metaCache = quillnest::SessionScanner::scanTranscripts(input).metaCache;
    for (auto _ : state)
        benchmark::DoNotOptimize(quillnest::SessionScanner::scanTranscripts(input));
}
BENCHMARK(ScanWithCurrentCache)->Unit(benchmark::kMillisecond);

// 200 sleeping processes, five of them named like the agent.
class SleepingProcesses {
public:
    SleepingProcesses() {
        const auto agent = scratchDirectory() / "claude";
        std::filesystem::copy_file("/bin/sleep", agent, std::filesystem::copy_options::overwrite_existing);
        for (int index = 0; index < 200; ++index) {
            const std::string program = index % 40 == 0 ? agent.string() : "/bin/sleep";
            char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("600"), nullptr};
            pid_t pid = -1;
            if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) == 0)
                m_pids.push_back(pid);
        }
    }
    ~SleepingProcesses() {
        for (const pid_t pid : m_pids) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

private:
    std::vector<pid_t> m_pids;
};

SleepingProcesses& sleepingProcesses() {
    static SleepingProcesses processes;
    return processes;
}

template <typename Probe>
void LiveAgentProbe(benchmark::State& state) {
    sleepingProcesses();
    const Probe probe;
    for (auto _ : state)
        benchmark::DoNotOptimize(probe.liveAgentTerminals());
}
BENCHMARK_TEMPLATE(LiveAgentProbe, quillnest::ProcLiveAgentProbe)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(LiveAgentProbe, quillnest::ToolLiveAgentProbe)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench_support::runBenchmarks(argc, argv);
}

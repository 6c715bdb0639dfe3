#include "app_state_test_support.h"
#include "cloud_test_support.h"
#include "hook_process.h"
#include "in_memory_cloud_database.h"
#include "unwritable_path.h"

#include <QSignalSpy>
#include <chrono>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using app_state_testing::AppStateFixture;
using app_state_testing::bashRequest;
using cloud_testing::processEventsUntil;
using hook_testing::HookProcess;
using quillnest::AppState;
using quillnest::CDApprovalRequest;

namespace {

using namespace std::chrono_literals;

std::string bashEvent(const std::string& command) {
    return R"({"session_id": "session-1", "hook_event_name": "PreToolUse", "cwd": "/work/demo",
               "tool_name": "Bash", "tool_input": {"command": ")" +
           command + R"("}})";
}

class AppStateTest : public testing::Test, public AppStateFixture {
protected:
    AppStateTest() { writeWaitingHookConfig(); }

    std::unique_ptr<AppState> start() {
        auto cloud = std::make_unique<cloud_testing::InMemoryCloudDatabase>();
        cloudRecords = cloud.get();
        auto state = std::make_unique<AppState>(dependenciesWith(std::move(cloud)));
        return state;
    }

    AppState::Dependencies dependenciesWith(std::unique_ptr<quillnest::CloudDatabase> cloud) {
        auto deps = dependencies(std::move(cloud));
        deps.authenticator = authenticator;
        return deps;
    }

    void usePam(const std::string& module) {
        authenticator = app_state_testing::pamAuthenticator(home.path() / "pam.d", module);
    }

    CDApprovalRequest waitForOnePending(AppState& state) {
        EXPECT_TRUE(processEventsUntil([&] { return state.pendingRequests().size() == 1; }));
        return state.pendingRequests().empty() ? CDApprovalRequest{} : state.pendingRequests().front();
    }

    std::shared_ptr<app_state_testing::RecordingAuthenticator> authenticator;
    cloud_testing::InMemoryCloudDatabase* cloudRecords = nullptr;
};

TEST_F(AppStateTest, ApprovedRequestLetsTheWaitingHookRun) {
    auto state = start();
    HookProcess hook(bashEvent("make deploy"), home.path());

    const auto pending = waitForOnePending(*state);
    EXPECT_EQ(pending.toolName, "Bash");
    EXPECT_EQ(pending.summaryText, "make deploy");
    EXPECT_EQ(pending.riskLevel, "medium");
    const auto session = store->session(pending);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->deviceName, "werkbank");
    EXPECT_EQ(session->workingDirectory, "/work/demo");

    state->approve(pending);
    const auto result = hook.wait();

    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_NE(result.standardOutput.find(R"("permissionDecisionReason":"Approved by werkbank")"), std::string::npos)
        << result.standardOutput;
    EXPECT_TRUE(state->pendingRequests().empty());
    const auto stored = store->fetchRequest(pending.requestId);
    EXPECT_EQ(stored->status, "approved");
    EXPECT_EQ(stored->respondedBy, "werkbank");
    EXPECT_TRUE(std::filesystem::is_empty(ipc.pendingDirectory()));
    EXPECT_TRUE(std::filesystem::is_empty(ipc.responsesDirectory()));
}

TEST_F(AppStateTest, DeniedRequestBlocksTheHookWithTheReason) {
    auto state = start();
    HookProcess hook(bashEvent("make deploy"), home.path());

    state->deny(waitForOnePending(*state), "Nicht jetzt");
    const auto result = hook.wait();

    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.standardError, "Nicht jetzt\n");
    EXPECT_TRUE(result.standardOutput.empty());
    const auto stored = store->fetchPendingRequests();
    EXPECT_TRUE(stored.empty());
}

TEST_F(AppStateTest, CriticalApprovalGoesThroughOwnerAuthentication) {
    usePam("pam_permit.so");
    auto state = start();
    HookProcess hook(bashEvent("rm -rf build"), home.path());

    const auto pending = waitForOnePending(*state);
    EXPECT_EQ(pending.riskLevel, "critical");
    state->approve(pending);
    EXPECT_TRUE(processEventsUntil([&] { return state->pendingRequests().empty(); }));

    EXPECT_EQ(hook.wait().exitStatus, 0);
    EXPECT_EQ(authenticator->reasons,
              QStringList{QStringLiteral("Critical-Risk Aktion genehmigen: Bash \u2014 rm -rf build")});
}

TEST_F(AppStateTest, FailedAuthenticationLeavesTheRequestPending) {
    usePam("pam_deny.so");
    const auto request = bashRequest("rm -rf build", now);
    ipc.writePendingRequest(request);
    auto state = start();

    state->approve(waitForOnePending(*state));
    ASSERT_TRUE(processEventsUntil([&] { return authenticator->answered == 1; }));

    EXPECT_EQ(state->pendingRequests().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(ipc.responseFile(request.id)));
    EXPECT_TRUE(std::filesystem::exists(ipc.pendingFile(request.id)));
}

TEST_F(AppStateTest, CriticalRequestWithoutTheSettingIsApprovedAtOnce) {
    tandrel::TandrelConfig config;
    config.requireBiometricForCritical = false;
    writeConfig(config);
    usePam("pam_deny.so");
    const auto request = bashRequest("rm -rf build", now);
    ipc.writePendingRequest(request);
    auto state = start();

    state->approve(waitForOnePending(*state));

    EXPECT_TRUE(state->pendingRequests().empty());
    EXPECT_TRUE(authenticator->reasons.isEmpty());
    EXPECT_TRUE(ipc.readResponse(request.id)->approved);
}

TEST_F(AppStateTest, ApproveAllAsksOnceForACriticalRequestAmongThree) {
    usePam("pam_permit.so");
    const std::vector requests = {bashRequest("make", now - 2s), bashRequest("rm -rf /tmp/x", now - 1s),
                                  bashRequest("make test", now)};
    for (const auto& request : requests)
        ipc.writePendingRequest(request);
    auto state = start();
    ASSERT_TRUE(processEventsUntil([&] { return state->pendingRequests().size() == 3; }));

    state->approveAll();
    ASSERT_TRUE(processEventsUntil([&] { return state->pendingRequests().empty(); }));

    EXPECT_EQ(authenticator->reasons, QStringList{QStringLiteral("3 Anfragen genehmigen (enthält Critical-Risk)")});
    for (const auto& request : requests)
        EXPECT_TRUE(ipc.readResponse(request.id)->approved);
}

TEST_F(AppStateTest, DenyAllDeniesEveryPendingRequestWithoutReason) {
    const std::vector requests = {bashRequest("make", now), bashRequest("rm -rf /tmp/x", now)};
    for (const auto& request : requests)
        ipc.writePendingRequest(request);
    auto state = start();
    ASSERT_TRUE(processEventsUntil([&] { return state->pendingRequests().size() == 2; }));

    state->denyAll();

    EXPECT_TRUE(state->pendingRequests().empty());
    for (const auto& request : requests) {
        const auto response = ipc.readResponse(request.id);
        EXPECT_FALSE(response->approved);
        EXPECT_FALSE(response->reason);
    }
}

TEST_F(AppStateTest, RequestExpiresThirtySecondsAfterItsTimeout) {
    const auto request = bashRequest("make deploy", now);
    ipc.writePendingRequest(request);
    auto state = start();
    waitForOnePending(*state);
    ASSERT_TRUE(processEventsUntil([&] { return cloudRecords->records().size() == 1; }));

    clockOffset = 49s;
    state->refresh();
    EXPECT_EQ(state->pendingRequests().size(), 1u) << "still within timeout + 30 s";

    clockOffset = 51s;
    state->refresh();
    EXPECT_TRUE(state->pendingRequests().empty());
    EXPECT_EQ(store->fetchRequest(request.id)->status, "expired");
    EXPECT_FALSE(std::filesystem::exists(ipc.pendingFile(request.id)));
    EXPECT_FALSE(std::filesystem::exists(ipc.responseFile(request.id)));
    EXPECT_TRUE(processEventsUntil([&] {
        return cloudRecords->records().begin()->second.text(QStringLiteral("status")) == QStringLiteral("expired");
    }));
}

// With the IPC volume refusing writes, an approval cannot reach the hook:
// nothing is recorded, the request stays, and the user reads why. Once the
// volume takes writes again the same card approves.
TEST_F(AppStateTest, ADecisionWhoseResponseCannotBeWrittenLeavesTheRequestPending) {
    auto state = start();
    const auto request = bashRequest("make deploy", now);
    ipc.writePendingRequest(request);
    const auto pending = waitForOnePending(*state);
    testing_support::UnwritablePath full(ipc.responsesDirectory());
    if (!full.active())
        GTEST_SKIP() << "cannot make the responses directory unwritable here";

    testing::internal::CaptureStdout();
    state->approve(pending);
    const auto output = testing::internal::GetCapturedStdout();

    EXPECT_TRUE(output.starts_with("Response write failed: ")) << output;
    ASSERT_EQ(state->pendingRequests().size(), 1u);
    EXPECT_EQ(store->fetchRequest(request.id)->status, "pending");
    EXPECT_TRUE(std::filesystem::exists(ipc.pendingFile(request.id)));
    EXPECT_TRUE(state->decisionProblem().startsWith(QStringLiteral("Entscheidung nicht übermittelt")))
        << state->decisionProblem().toStdString();

    full.release();
    state->approve(state->pendingRequests().front());
    EXPECT_TRUE(state->pendingRequests().empty());
    EXPECT_TRUE(ipc.readResponse(request.id));
    EXPECT_TRUE(state->decisionProblem().isEmpty());
}

// With the history volume refusing writes, a new request is still shown and
// decided at once; the history catches up at the next save that succeeds.
TEST_F(AppStateTest, RequestsAndDecisionsTheHistoryRefusesAreKeptUntilItTakesThem) {
    const auto file = home.path() / "history.sqlite";
    store = quillnest::Store::openFile(file);
    auto state = start();
    const auto first = bashRequest("make first", now);
    ipc.writePendingRequest(first);
    waitForOnePending(*state);
    testing_support::UnwritablePath fullFile(file);
    testing_support::UnwritablePath fullLog(file.string() + "-wal");
    if (!fullFile.refusesOpenDescriptors() || !fullLog.refusesOpenDescriptors())
        GTEST_SKIP() << "cannot refuse writes to an open file here";

    testing::internal::CaptureStdout();
    const auto second = bashRequest("make second", now + 10s);
    ipc.writePendingRequest(second);
    ASSERT_TRUE(processEventsUntil([&] { return state->pendingRequests().size() == 2; }));
    state->approve(state->pendingRequests().back());
    const auto output = testing::internal::GetCapturedStdout();

    EXPECT_NE(output.find("History save failed, request kept in memory: "), std::string::npos) << output;
    ASSERT_EQ(state->pendingRequests().size(), 1u) << "the approval shows at once";
    EXPECT_EQ(state->pendingRequests().front().requestId, second.id);
    EXPECT_EQ(store->fetchRequest(first.id)->status, "pending");
    EXPECT_FALSE(store->fetchRequest(second.id));

    fullFile.release();
    fullLog.release();
    clockOffset = 51s; // the first would expire now, had its approval been lost
    state->refresh();
    EXPECT_EQ(store->fetchRequest(first.id)->status, "approved");
    ASSERT_TRUE(store->fetchRequest(second.id)) << store->lastError();
    EXPECT_EQ(store->fetchRequest(second.id)->status, "pending");
}

// A request the history refused is withdrawn like a stored one when its hook
// ends without an answer; the history learns it expired once it takes writes.
TEST_F(AppStateTest, ARequestKeptInMemoryLeavesWhenItsHookWithdrawsIt) {
    const auto file = home.path() / "history.sqlite";
    store = quillnest::Store::openFile(file);
    auto state = start();
    testing_support::UnwritablePath fullFile(file);
    testing_support::UnwritablePath fullLog(file.string() + "-wal");
    if (!fullFile.refusesOpenDescriptors() || !fullLog.refusesOpenDescriptors())
        GTEST_SKIP() << "cannot refuse writes to an open file here";

    testing::internal::CaptureStdout();
    const auto request = bashRequest("make kept", now);
    ipc.writePendingRequest(request);
    const bool shown = processEventsUntil([&] { return state->pendingRequests().size() == 1; });
    std::filesystem::remove(ipc.pendingFile(request.id)); // as a hook that is told to stop does
    const bool gone = processEventsUntil([&] { return state->pendingRequests().empty(); });
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(gone);
    EXPECT_FALSE(store->fetchRequest(request.id));

    fullFile.release();
    fullLog.release();
    state->refresh();
    ASSERT_TRUE(store->fetchRequest(request.id)) << store->lastError();
    EXPECT_EQ(store->fetchRequest(request.id)->status, "expired");
    EXPECT_FALSE(std::filesystem::exists(ipc.responseFile(request.id)));
}

// Whatever number config.json holds, the request stays no longer than the
// hook waits plus the grace, and a huge timeout never overflows into "never
// shown" or "expired at once".
struct TimeoutCase {
    std::string name;
    double timeoutSeconds;
    std::chrono::seconds stillPendingAt;
    std::optional<std::chrono::seconds> expiredAt;
};

class AppStateTimeout : public AppStateTest, public testing::WithParamInterface<TimeoutCase> {};

TEST_P(AppStateTimeout, BoundsTheRequestsLife) {
    tandrel::TandrelConfig config;
    config.approvalTimeoutSeconds = GetParam().timeoutSeconds;
    writeConfig(config);
    auto state = start();
    const auto request = bashRequest("make deploy", now);
    ipc.writePendingRequest(request);
    waitForOnePending(*state);

    clockOffset = GetParam().stillPendingAt;
    state->refresh();
    EXPECT_EQ(state->pendingRequests().size(), 1u);
    if (const auto expiredAt = GetParam().expiredAt) {
        clockOffset = *expiredAt;
        state->refresh();
        EXPECT_TRUE(state->pendingRequests().empty());
        EXPECT_EQ(store->fetchRequest(request.id)->status, "expired");
    }
}

INSTANTIATE_TEST_SUITE_P(Config, AppStateTimeout,
                         testing::Values(TimeoutCase{"HugeNegative", -1e300, 25s, 31s},
                                         TimeoutCase{"Negative", -5, 25s, 31s}, TimeoutCase{"Zero", 0, 25s, 31s},
                                         TimeoutCase{"HugePositive", 1e300, 1000000h, std::nullopt}),
                         [](const auto& info) { return info.param.name; });

TEST_F(AppStateTest, StaleFileAtStartIsDeletedWithoutARecord) {
    writeConfig({});
    const auto stale = bashRequest("make deploy", now - 331s);
    ipc.writePendingRequest(stale);

    auto state = start();

    EXPECT_TRUE(processEventsUntil([&] { return !std::filesystem::exists(ipc.pendingFile(stale.id)); }));
    EXPECT_FALSE(store->fetchRequest(stale.id));
    EXPECT_TRUE(state->pendingRequests().empty());
}

TEST_F(AppStateTest, WithoutStoreNothingIsStoredAndTheFileStays) {
    const auto request = bashRequest("make", now);
    auto deps = dependencies(std::make_unique<cloud_testing::InMemoryCloudDatabase>());
    deps.modelContext = nullptr;
    AppState state(std::move(deps));
    ipc.writePendingRequest(request);

    ASSERT_TRUE(processEventsUntil([&] { return state.fileWatcher().knownFiles().size() == 1; }));
    EXPECT_TRUE(state.pendingRequests().empty());
    EXPECT_TRUE(std::filesystem::exists(ipc.pendingFile(request.id)));
    state.refresh();
    EXPECT_TRUE(state.pendingRequests().empty());
}

TEST_F(AppStateTest, PruningDropsTheOverridesOfSessionsNoLongerListed) {
    tandrel::TandrelConfig config = tandrel::TandrelConfig::load(ipc.configFile());
    config.sessionOverrides = {{"listed", false}, {"gone", true}};
    writeConfig(config);
    auto state = start();
    QSignalSpy changed(state.get(), &AppState::sessionOverridesChanged);

    state->pruneSessionOverrides({"listed"});
    state->pruneSessionOverrides({"listed"});

    const std::map<std::string, bool> pruned{{"listed", false}};
    EXPECT_EQ(state->sessionOverrides(), pruned);
    EXPECT_EQ(tandrel::TandrelConfig::load(ipc.configFile()).sessionOverrides, pruned);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(AppStateTest, AResumeScriptThatCannotBeWrittenIsReportedOnStandardOutput) {
    auto state = start();
    std::ofstream(ipc.baseDirectory() / "resume") << "kein Ordner";

    testing::internal::CaptureStdout();
    state->resumeInTerminal("0F3C2A19-7B4E-4C1D-9A8B-123456789ABC", std::nullopt, "demo");
    EXPECT_THAT(testing::internal::GetCapturedStdout(),
                testing::StartsWith("Resume-Script konnte nicht geschrieben werden: "));
}

} // namespace

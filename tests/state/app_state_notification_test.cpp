#include "app_state_test_support.h"
#include "cloud_test_support.h"
#include "fake_notification_server.h"
#include "hook_process.h"
#include "in_memory_cloud_database.h"
#include "platform/dbus_notifier.h"
#include "private_session_bus.h"
#include "state/request_notification.h"

#include <csignal>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using app_state_testing::AppStateFixture;
using cloud_testing::processEventsUntil;

namespace {

class AppStateNotificationTest : public testing::Test, public AppStateFixture {
protected:
    void SetUp() override { ASSERT_TRUE(bus.isRunning()) << "dbus-daemon did not start"; }

    testing_support::PrivateSessionBus bus;
};

// A desktop whose notifications show actions, and the application posting to it.
class NotificationActionTest : public AppStateNotificationTest {
protected:
    NotificationActionTest() { writeWaitingHookConfig(); }

    std::unique_ptr<quillnest::AppState> start() {
        auto deps = dependencies(std::make_unique<cloud_testing::InMemoryCloudDatabase>());
        deps.notifier = std::make_shared<quillnest::DBusNotifier>(bus.connect(QStringLiteral("client")));
        deps.authenticator = authenticator;
        return std::make_unique<quillnest::AppState>(std::move(deps));
    }

    // The server's id of the one notification whose body is body.
    uint notificationShowing(const QString& body) {
        const auto find = [&] {
            const auto& shown = server.notifications();
            return std::find_if(shown.begin(), shown.end(), [&](const auto& shown) { return shown.body == body; });
        };
        EXPECT_TRUE(processEventsUntil([&] { return find() != server.notifications().end(); })) << body.toStdString();
        return find() != server.notifications().end() ? find()->id : 0;
    }

    FakeNotificationServer server{bus.connect(QStringLiteral("server")),
                                  {QStringLiteral("body"), QStringLiteral("actions")}};
    std::shared_ptr<app_state_testing::RecordingAuthenticator> authenticator;
};

struct ActionCase {
    const char* name;
    std::string event;
    QString body;
    QStringList actions;
    QString taken;
    int exitStatus;
    // Matches standard output and standard error, joined by " | ".
    testing::Matcher<std::string> output;

    friend void PrintTo(const ActionCase& row, std::ostream* out) { *out << row.name; }
};

class ActionTaken : public NotificationActionTest, public testing::WithParamInterface<ActionCase> {};

TEST_P(ActionTaken, DecidesForTheWaitingHook) {
    const auto state = start();
    hook_testing::HookProcess hook(GetParam().event, home.path());
    const uint id = notificationShowing(GetParam().body);
    EXPECT_EQ(server.notifications().front().actions, GetParam().actions);

    server.invokeAction(id, GetParam().taken);
    ASSERT_TRUE(processEventsUntil([&] { return state->pendingRequests().empty(); }));

    const auto result = hook.wait();
    EXPECT_EQ(result.exitStatus, GetParam().exitStatus);
    EXPECT_THAT(result.standardOutput + " | " + result.standardError, GetParam().output);
}

const std::string bashEvent =
    R"({"session_id": "s", "hook_event_name": "PreToolUse", "tool_name": "Bash", "tool_input": {"command": "make deploy"}})";
const std::string stopEvent =
    R"({"session_id": "s", "hook_event_name": "Stop", "stop_hook_active": false, "last_assistant_message": "Fertig."})";
const QStringList toolActions{QStringLiteral("approve"),  QStringLiteral("Genehmigen"), QStringLiteral("deny"),
                              QStringLiteral("Ablehnen"), QStringLiteral("default"),    QStringLiteral("Anzeigen")};
const QStringList stopActions{QStringLiteral("deny"), QStringLiteral("Weiter"),  QStringLiteral("approve"),
                              QStringLiteral("Stop"), QStringLiteral("default"), QStringLiteral("Anzeigen")};

INSTANTIATE_TEST_SUITE_P(
    Actions, ActionTaken,
    testing::Values(ActionCase{"Genehmigen", bashEvent, QStringLiteral("make deploy"), toolActions,
                               QStringLiteral("approve"), 0, testing::HasSubstr("Approved by werkbank")},
                    ActionCase{"Ablehnen", bashEvent, QStringLiteral("make deploy"), toolActions,
                               QStringLiteral("deny"), 2, testing::HasSubstr("Denied by werkbank")},
                    ActionCase{"Stop", stopEvent, QStringLiteral("Fertig."), stopActions, QStringLiteral("approve"), 0,
                               testing::Eq(" | ")},
                    ActionCase{"Weiter", stopEvent, QStringLiteral("Fertig."), stopActions, QStringLiteral("deny"), 0,
                               testing::HasSubstr(R"("decision":"block")")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NotificationActionTest, CriticalApprovalAsksTheOwnerFirst) {
    authenticator = app_state_testing::pamAuthenticator(home.path() / "pam.d", "pam_deny.so");
    const auto request = app_state_testing::bashRequest("rm -rf build", now);
    ipc.writePendingRequest(request);
    const auto state = start();

    server.invokeAction(notificationShowing(QStringLiteral("rm -rf build")), QStringLiteral("approve"));
    ASSERT_TRUE(processEventsUntil([&] { return authenticator->answered == 1; }));

    EXPECT_EQ(authenticator->reasons,
              QStringList{QStringLiteral("Critical-Risk Aktion genehmigen: Bash \u2014 rm -rf build")});
    EXPECT_EQ(state->pendingRequests().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(ipc.responseFile(request.id)));
}

TEST_F(NotificationActionTest, ActionOnARequestDecidedElsewhereDoesNothing) {
    const auto decided = app_state_testing::bashRequest("make", now);
    const auto open = app_state_testing::bashRequest("make test", now);
    ipc.writePendingRequest(decided);
    ipc.writePendingRequest(open);
    const auto state = start();
    const uint decidedId = notificationShowing(QStringLiteral("make"));
    const uint openId = notificationShowing(QStringLiteral("make test"));
    state->deny(*store->fetchRequest(decided.id));
    ipc.removeResponse(decided.id); // the hook has read it

    // Signals arrive in order: once the second took effect, the first was handled.
    server.invokeAction(decidedId, QStringLiteral("approve"));
    server.invokeAction(openId, QStringLiteral("approve"));
    ASSERT_TRUE(processEventsUntil([&] { return state->pendingRequests().empty(); }));

    EXPECT_EQ(store->fetchRequest(decided.id)->status, "denied");
    EXPECT_FALSE(std::filesystem::exists(ipc.responseFile(decided.id)));
    EXPECT_EQ(store->fetchRequest(open.id)->status, "approved");
}

TEST_F(NotificationActionTest, ClickOnTheNotificationAsksForThePanel) {
    ipc.writePendingRequest(app_state_testing::bashRequest("make", now));
    const auto state = start();
    int clicks = 0;
    QObject::connect(state.get(), &quillnest::AppState::notificationClicked, state.get(), [&clicks] { ++clicks; });

    server.invokeAction(notificationShowing(QStringLiteral("make")), QStringLiteral("default"));

    EXPECT_TRUE(processEventsUntil([&] { return clicks == 1; }));
    EXPECT_EQ(state->pendingRequests().size(), 1u);
}

TEST_F(AppStateNotificationTest, EachNewRequestIsAnnouncedOnceAndWithdrawnWhenDecided) {
    FakeNotificationServer server(bus.connect(QStringLiteral("server")));
    auto deps = dependencies(std::make_unique<cloud_testing::InMemoryCloudDatabase>());
    deps.notifier = std::make_shared<quillnest::DBusNotifier>(bus.connect(QStringLiteral("client")));
    quillnest::AppState state(std::move(deps));

    auto stop = app_state_testing::bashRequest("", now);
    stop.eventType = tandrel::HookEventType::stop;
    stop.toolName = "Stop";
    stop.toolInput = {};
    ipc.writePendingRequest(stop);
    ipc.writePendingRequest(app_state_testing::bashRequest("make deploy", now));

    ASSERT_TRUE(processEventsUntil([&] { return server.notifications().size() == 2; }));
    QStringList announced;
    for (const auto& notification : server.notifications())
        announced.append(notification.summary + QStringLiteral(" | ") + notification.body);
    announced.sort();
    EXPECT_EQ(announced,
              (QStringList{QStringLiteral("Bash | make deploy"), QStringLiteral("Claude ist fertig | Stop")}));

    state.denyAll();
    EXPECT_TRUE(processEventsUntil([&] { return server.closed().size() == 2; }));
    EXPECT_EQ(server.notifications().size(), 2) << "a request is announced once";
}

// The agent gives up on a request (it is interrupted, or moves on): its hook
// ends without an answer and takes its pending file with it.
TEST_F(AppStateNotificationTest, AKilledHooksRequestExpiresAndLeavesNothingBehind) {
    FakeNotificationServer server(bus.connect(QStringLiteral("server")));
    auto cloud = std::make_unique<cloud_testing::InMemoryCloudDatabase>();
    const auto* cloudRecords = cloud.get();
    auto deps = dependencies(std::move(cloud));
    deps.notifier = std::make_shared<quillnest::DBusNotifier>(bus.connect(QStringLiteral("client")));
    quillnest::AppState state(std::move(deps));
    hook_testing::HookProcess hook(R"({"session_id": "session-1", "hook_event_name": "PreToolUse", "cwd": "/work",
                                       "tool_name": "Bash", "tool_input": {"command": "make deploy"}})",
                                   home.path());
    ASSERT_TRUE(processEventsUntil([&] {
        return state.pendingRequests().size() == 1 && server.notifications().size() == 1 &&
               cloudRecords->records().size() == 1;
    }));
    const auto shown = state.pendingRequests().front();

    hook.sendSignal(SIGTERM);
    EXPECT_EQ(hook.wait().terminatingSignal, SIGTERM);

    ASSERT_TRUE(processEventsUntil([&] { return state.pendingRequests().empty(); }));
    EXPECT_EQ(store->fetchRequest(shown.requestId)->status, "expired");
    EXPECT_TRUE(processEventsUntil([&] { return server.closed().size() == 1; })) << "the notification stays";
    EXPECT_TRUE(processEventsUntil([&] {
        return cloudRecords->records().begin()->second.text(QStringLiteral("status")) == QStringLiteral("expired");
    }));

    // The card may still be pressed in the moment it goes: that decides nothing.
    state.approve(shown);
    state.deny(shown);
    EXPECT_EQ(store->fetchRequest(shown.requestId)->status, "expired");
    EXPECT_FALSE(store->fetchRequest(shown.requestId)->respondedBy);
    EXPECT_TRUE(std::filesystem::is_empty(ipc.responsesDirectory()));
    EXPECT_TRUE(std::filesystem::is_empty(ipc.pendingDirectory()));
}

TEST(RequestNotification, StopShowsTheAgentsLastMessageAndTheSessionTitle) {
    auto stop = app_state_testing::bashRequest("", tandrel::currentTime());
    stop.eventType = tandrel::HookEventType::stop;
    stop.toolName = "Stop";
    stop.lastAssistantMessage = "Alles erledigt.";
    quillnest::CDSession session;
    session.chatSummary = "Build reparieren";

    const auto notification = quillnest::requestNotification(stop, session);

    EXPECT_EQ(notification.identifier, QString::fromStdString(stop.id.toString()));
    EXPECT_EQ(notification.title, QStringLiteral("Claude ist fertig"));
    EXPECT_EQ(notification.subtitle, QStringLiteral("Build reparieren"));
    EXPECT_EQ(notification.body, QStringLiteral("Alles erledigt."));
}

} // namespace

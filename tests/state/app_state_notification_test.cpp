#include "app_state_test_support.h"
#include "cloud_test_support.h"
#include "fake_notification_server.h"
#include "in_memory_cloud_database.h"
#include "platform/dbus_notifier.h"
#include "private_session_bus.h"
#include "state/request_notification.h"

#include <gtest/gtest.h>

using app_state_testing::AppStateFixture;
using cloud_testing::processEventsUntil;

namespace {

class AppStateNotificationTest : public testing::Test, public AppStateFixture {
protected:
    void SetUp() override { ASSERT_TRUE(bus.isRunning()) << "dbus-daemon did not start"; }

    testing_support::PrivateSessionBus bus;
};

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

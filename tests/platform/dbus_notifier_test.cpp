#include "fake_notification_server.h"
#include "platform/dbus_notifier.h"
#include "private_session_bus.h"
#include "process_events_until.h"

#include <gtest/gtest.h>

using quillnest::DBusNotifier;
using quillnest::NotificationAction;
using quillnest::UserNotification;
using testing_support::processEventsUntil;

namespace {

class DBusNotifierTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(bus.isRunning()) << "dbus-daemon did not start"; }

    testing_support::PrivateSessionBus bus;
};

TEST_F(DBusNotifierTest, PostsTitleAsSummaryAndSubtitleAboveTheBody) {
    FakeNotificationServer server(bus.connect(QStringLiteral("server")));
    ASSERT_TRUE(server.isRegistered());
    DBusNotifier notifier(bus.connect(QStringLiteral("client")));

    notifier.post({QStringLiteral("A-1"), QStringLiteral("Bash"), QStringLiteral("Fix the build"),
                   QStringLiteral("make deploy")});
    notifier.post({QStringLiteral("A-2"), QStringLiteral("Claude ist fertig"), QString(), QStringLiteral("Stop")});

    ASSERT_TRUE(processEventsUntil([&] { return server.notifications().size() == 2; }));
    const auto first = server.notifications().at(0);
    EXPECT_EQ(first.appName, QStringLiteral("Quillnest"));
    EXPECT_EQ(first.summary, QStringLiteral("Bash"));
    EXPECT_EQ(first.body, QStringLiteral("Fix the build\nmake deploy"));
    EXPECT_EQ(first.hints.value(QStringLiteral("sound-name")).toString(), QStringLiteral("message-new-instant"));
    EXPECT_EQ(server.notifications().at(1).body, QStringLiteral("Stop"));
}

TEST_F(DBusNotifierTest, WithdrawClosesTheNotificationOfThatIdentifierOnly) {
    FakeNotificationServer server(bus.connect(QStringLiteral("server")));
    DBusNotifier notifier(bus.connect(QStringLiteral("client")));
    notifier.post({QStringLiteral("keep"), QStringLiteral("Edit"), QString(), QStringLiteral("Edit ~/a")});
    notifier.post({QStringLiteral("close"), QStringLiteral("Write"), QString(), QStringLiteral("Write ~/b")});
    ASSERT_TRUE(processEventsUntil([&] { return server.notifications().size() == 2; }));

    // The server's answer with the id may still be on its way: then it is closed once the id is known.
    notifier.withdraw(QStringLiteral("close"));
    notifier.withdraw(QStringLiteral("never-posted"));

    ASSERT_TRUE(processEventsUntil([&] { return server.closed().size() == 1; }));
    EXPECT_EQ(server.closed().front(), server.notifications().at(1).id);
}

// Calls reach the server in order: had the first been sent, it would have arrived first.
TEST_F(DBusNotifierTest, NotificationWithdrawnBeforeItIsShownNeverAppears) {
    FakeNotificationServer server(bus.connect(QStringLiteral("server")));
    DBusNotifier notifier(bus.connect(QStringLiteral("client")));

    notifier.post({QStringLiteral("gone"), QStringLiteral("Write"), QString(), QStringLiteral("Write ~/b")});
    notifier.withdraw(QStringLiteral("gone"));
    notifier.post({QStringLiteral("shown"), QStringLiteral("Read"), QString(), QStringLiteral("Read ~/c")});

    ASSERT_TRUE(processEventsUntil([&] { return !server.notifications().isEmpty(); }));
    EXPECT_EQ(server.notifications().front().summary, QStringLiteral("Read"));
    EXPECT_TRUE(server.closed().isEmpty());
}

TEST_F(DBusNotifierTest, MissingServiceIsSilentAndALaterServiceIsUsed) {
    DBusNotifier notifier(bus.connect(QStringLiteral("client")));
    notifier.post({QStringLiteral("X"), QStringLiteral("Bash"), QString(), QStringLiteral("ls")});
    notifier.withdraw(QStringLiteral("X"));

    FakeNotificationServer server(bus.connect(QStringLiteral("server")));
    notifier.post({QStringLiteral("Y"), QStringLiteral("Read"), QString(), QStringLiteral("Read ~/c")});
    ASSERT_TRUE(processEventsUntil([&] { return server.notifications().size() == 1; }));
    EXPECT_EQ(server.notifications().front().summary, QStringLiteral("Read"));
}

const QList<NotificationAction> decisionActions{
    {QStringLiteral("approve"), QStringLiteral("Genehmigen")},
    {QStringLiteral("deny"), QStringLiteral("Ablehnen")},
    {QStringLiteral("default"), QStringLiteral("Anzeigen")},
};

struct ServerKind {
    const char* name;
    QStringList capabilities;
    QStringList actions;
    QString body;

    friend void PrintTo(const ServerKind& row, std::ostream* out) { *out << row.name; }
};

class ServerCapabilities : public DBusNotifierTest, public testing::WithParamInterface<ServerKind> {};

// Actions only where the server shows them; markup escaped only where it renders it.
TEST_P(ServerCapabilities, DecideWhatIsSent) {
    FakeNotificationServer server(bus.connect(QStringLiteral("server")), GetParam().capabilities);
    DBusNotifier notifier(bus.connect(QStringLiteral("client")));

    notifier.post({QStringLiteral("A-1"), QStringLiteral("Bash"), QStringLiteral("<i>Build</i>"),
                   QStringLiteral("echo <b>fett</b> & mehr"), decisionActions});

    ASSERT_TRUE(processEventsUntil([&] { return server.notifications().size() == 1; }));
    EXPECT_EQ(server.notifications().front().actions, GetParam().actions);
    EXPECT_EQ(server.notifications().front().body, GetParam().body);
}

const QString plainBody = QStringLiteral("<i>Build</i>\necho <b>fett</b> & mehr");

INSTANTIATE_TEST_SUITE_P(
    Servers, ServerCapabilities,
    testing::Values(ServerKind{"Plain", {QStringLiteral("body")}, {}, plainBody},
                    ServerKind{"WithActions",
                               {QStringLiteral("body"), QStringLiteral("actions")},
                               {QStringLiteral("approve"), QStringLiteral("Genehmigen"), QStringLiteral("deny"),
                                QStringLiteral("Ablehnen"), QStringLiteral("default"), QStringLiteral("Anzeigen")},
                               plainBody},
                    ServerKind{"WithMarkup",
                               {QStringLiteral("body"), QStringLiteral("body-markup")},
                               {},
                               QStringLiteral("&lt;i&gt;Build&lt;/i&gt;\necho &lt;b&gt;fett&lt;/b&gt; &amp; mehr")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DBusNotifierTest, ActionTakenInOneOfOurNotificationsReachesTheHandler) {
    FakeNotificationServer server(bus.connect(QStringLiteral("server")),
                                  {QStringLiteral("body"), QStringLiteral("actions")});
    DBusNotifier notifier(bus.connect(QStringLiteral("client")));
    QList<QPair<QString, QString>> taken;
    notifier.setActionHandler([&taken](const QString& identifier, const QString& actionKey) {
        taken.append({identifier, actionKey});
    });
    notifier.post({QStringLiteral("A-1"), QStringLiteral("Bash"), QString(), QStringLiteral("ls"), decisionActions});
    notifier.post({QStringLiteral("A-2"), QStringLiteral("Edit"), QString(), QStringLiteral("a.txt"), decisionActions});
    ASSERT_TRUE(processEventsUntil([&] { return server.notifications().size() == 2; }));

    // Signals arrive in order: once the second is handled, the first was ignored.
    server.invokeAction(4711, QStringLiteral("approve"));
    server.invokeAction(server.notifications().at(1).id, QStringLiteral("deny"));

    ASSERT_TRUE(processEventsUntil([&] { return !taken.isEmpty(); }));
    EXPECT_EQ(taken, (QList<QPair<QString, QString>>{{QStringLiteral("A-2"), QStringLiteral("deny")}}));
}

} // namespace

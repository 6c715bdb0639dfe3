#include "fake_notification_server.h"
#include "platform/dbus_notifier.h"
#include "private_session_bus.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using quillnest::DBusNotifier;
using quillnest::UserNotification;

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

    QTRY_COMPARE_WITH_TIMEOUT(server.notifications().size(), 2, 5000);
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
    // Withdrawn before the server has answered: closed once its id is known.
    notifier.withdraw(QStringLiteral("close"));
    notifier.withdraw(QStringLiteral("never-posted"));

    QTRY_COMPARE_WITH_TIMEOUT(server.closed().size(), 1, 5000);
    EXPECT_EQ(server.closed().front(), server.notifications().at(1).id);
}

TEST_F(DBusNotifierTest, MissingServiceIsSilentAndALaterServiceIsUsed) {
    DBusNotifier notifier(bus.connect(QStringLiteral("client")));
    notifier.post({QStringLiteral("X"), QStringLiteral("Bash"), QString(), QStringLiteral("ls")});
    notifier.withdraw(QStringLiteral("X"));

    FakeNotificationServer server(bus.connect(QStringLiteral("server")));
    notifier.post({QStringLiteral("Y"), QStringLiteral("Read"), QString(), QStringLiteral("Read ~/c")});
    QTRY_COMPARE_WITH_TIMEOUT(server.notifications().size(), 1, 5000);
    EXPECT_EQ(server.notifications().front().summary, QStringLiteral("Read"));
}

} // namespace

#include "platform/qt_keychain_secret_store.h"
#include "temporary_home.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Answers = std::vector<std::optional<QString>>;

void readInto(quillnest::QtKeychainSecretStore& store, Answers& answers) {
    store.read(&store, [&answers](std::optional<QString> secret) { answers.push_back(secret); });
}

// A wallet daemon whose wallet is locked: it names its wallet at once but
// never answers the request to open it, as while it shows a password prompt.
class LockedWallet : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.KWallet")
public:
    std::atomic<int> openRequests = 0;

public slots:
    QString networkWallet() { return QStringLiteral("kdewallet"); }
    int open(const QString&, qlonglong, const QString&, const QDBusMessage& message) {
        ++openRequests;
        message.setDelayedReply(true);
        return 0;
    }
};

// Every failure of the keyring reads as "no secret", in order, and a failed
// write does not stop the jobs after it. The keyring is a wallet daemon on a
// private bus, so no keyring of the machine running the tests is touched.
TEST(QtKeychainSecretStore, EveryFailureOfTheKeyringReadsAsNoSecret) {
    testing_support::TemporaryHome home;
    QProcess daemon;
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    ASSERT_TRUE(daemon.waitForStarted(5000));
    ASSERT_TRUE(daemon.waitForReadyRead(5000));
    const QByteArray address = daemon.readLine().trimmed();
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    qputenv("XDG_CURRENT_DESKTOP", "KDE");
    qputenv("KDE_SESSION_VERSION", "5");
    quillnest::QtKeychainSecretStore store(QStringLiteral("org.quillnest.Quillnest.test-token"), 300ms);

    Answers withoutWallet;
    readInto(store, withoutWallet);
    store.write(QStringLiteral("token"));
    store.remove();
    readInto(store, withoutWallet);
    EXPECT_TRUE(QTest::qWaitFor([&withoutWallet] { return withoutWallet.size() == 2; }, 10000));
    EXPECT_EQ(withoutWallet, (Answers{std::nullopt, std::nullopt}));

    // The answer for a caller that is gone is dropped; the jobs run in turn,
    // so the read queued after it answers only once that one has finished.
    Answers forGoneCaller;
    {
        QObject caller;
        store.read(&caller, [&forGoneCaller](std::optional<QString> secret) { forGoneCaller.push_back(secret); });
    }
    readInto(store, withoutWallet);
    EXPECT_TRUE(QTest::qWaitFor([&withoutWallet] { return withoutWallet.size() == 3; }, 10000));
    EXPECT_TRUE(forGoneCaller.empty());

    // The wallet answers on a thread of its own, as a separate daemon would.
    QThread walletThread;
    walletThread.start();
    LockedWallet wallet;
    wallet.moveToThread(&walletThread);
    QDBusConnection walletConnection =
        QDBusConnection::connectToBus(QString::fromUtf8(address), QStringLiteral("wallet"));
    ASSERT_TRUE(walletConnection.registerObject(QStringLiteral("/modules/kwalletd5"), &wallet,
                                                QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(walletConnection.registerService(QStringLiteral("org.kde.kwalletd5")));

    Answers lockedWallet;
    readInto(store, lockedWallet);
    store.write(QStringLiteral("token"));
    readInto(store, lockedWallet);
    EXPECT_TRUE(QTest::qWaitFor([&lockedWallet] { return lockedWallet.size() == 2; }, 10000));
    EXPECT_EQ(lockedWallet, (Answers{std::nullopt, std::nullopt}));
    // QtKeychain runs its jobs one at a time, so the later ones wait behind
    // the held one; the store gives each up after its own timeout.
    EXPECT_EQ(wallet.openRequests, 1) << "the first job reached the locked wallet";

    walletConnection.unregisterObject(QStringLiteral("/modules/kwalletd5"));
    QDBusConnection::disconnectFromBus(QStringLiteral("wallet"));
    walletThread.quit();
    walletThread.wait();
    daemon.terminate();
    daemon.waitForFinished(5000);
}

} // namespace

#include "qt_keychain_secret_store_test.moc"

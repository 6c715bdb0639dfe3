#include "qt_keychain_secret_store.h"
#include "temporary_home.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Without a reachable Secret Service every job fails; the store must still
// answer each read, in order, with "no secret", and go on after failed writes.
TEST(QtKeychainSecretStore, WithoutASecretServiceEveryReadAnswersNoSecret) {
    testing_support::TemporaryHome home;
    // Nothing listens here, so no keyring of the machine running the tests is touched.
    qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray("unix:path=") + (home.path() / "no-bus").c_str());

    quillnest::QtKeychainSecretStore store(QStringLiteral("org.quillnest.Quillnest.test-token"), 3s);
    std::vector<std::optional<QString>> answers;
    store.read([&answers](std::optional<QString> secret) { answers.push_back(secret); });
    store.write(QStringLiteral("token"));
    store.remove();
    store.read([&answers](std::optional<QString> secret) { answers.push_back(secret); });

    EXPECT_TRUE(QTest::qWaitFor([&answers] { return answers.size() == 2; }, 10000));
    EXPECT_EQ(answers, (std::vector<std::optional<QString>>{std::nullopt, std::nullopt}));
}

} // namespace

#include "platform/single_instance.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using quillnest::SingleInstance;

namespace {

const QString socketName = QStringLiteral("quillnest.socket");

class SingleInstanceTest : public testing::Test {
protected:
    QString path() const { return runtime.filePath(socketName); }

    QTemporaryDir runtime;
};

TEST_F(SingleInstanceTest, SecondInstanceAsksTheFirstToShowItself) {
    SingleInstance first(path());
    ASSERT_TRUE(first.claim());
    QSignalSpy shown(&first, &SingleInstance::showRequested);

    SingleInstance second(path());
    EXPECT_FALSE(second.claim());

    EXPECT_TRUE(shown.wait(5000));
    EXPECT_EQ(shown.count(), 1);
}

TEST_F(SingleInstanceTest, SocketLeftByACrashedInstanceIsTakenOver) {
    // A crashed instance leaves its socket file behind with nobody listening.
    const QByteArray file = QFile::encodeName(path());
    const int stale = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, file.constData(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    close(stale);
    ASSERT_TRUE(QFile::exists(path()));

    SingleInstance next(path());
    EXPECT_TRUE(next.claim());

    SingleInstance another(path());
    EXPECT_FALSE(another.claim());
}

// Processes of one user meet in the runtime directory whatever their TMPDIR
// (another HOME, another shell).
TEST_F(SingleInstanceTest, InstancesWithDifferentTemporaryDirectoriesMeetInTheRuntimeDirectory) {
    QTemporaryDir firstTmp;
    QTemporaryDir secondTmp;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    qputenv("TMPDIR", QFile::encodeName(firstTmp.path()));
    SingleInstance first;
    ASSERT_TRUE(first.claim());
    QSignalSpy shown(&first, &SingleInstance::showRequested);

    qputenv("TMPDIR", QFile::encodeName(secondTmp.path()));
    SingleInstance second;
    EXPECT_FALSE(second.claim());
    EXPECT_TRUE(shown.wait(5000));
    EXPECT_TRUE(QFile::exists(path()));
    qunsetenv("TMPDIR");
}

TEST_F(SingleInstanceTest, PlaceOfTheSocket) {
    QTemporaryDir base;
    const QString ownDirectory = base.filePath(QStringLiteral("quillnest-") + QString::number(getuid()));

    EXPECT_EQ(SingleInstance::socketPath(runtime.path(), base.path()), path()) << "the runtime directory first";

    // Without a runtime directory, or with one too long for a socket: a 0700 directory of ours.
    const QString tooLong = runtime.path() + QLatin1Char('/') + QString(120, QLatin1Char('x'));
    for (const QString& runtimeDirectory : {QString(), tooLong}) {
        EXPECT_EQ(SingleInstance::socketPath(runtimeDirectory, base.path()),
                  ownDirectory + QLatin1Char('/') + socketName);
        struct stat status {};
        ASSERT_EQ(lstat(QFile::encodeName(ownDirectory).constData(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0700u);
    }

    // One that others may enter, or a link someone put there, is no place for it.
    ASSERT_EQ(chmod(QFile::encodeName(ownDirectory).constData(), 0755), 0);
    EXPECT_EQ(SingleInstance::socketPath(QString(), base.path()), std::nullopt);
    ASSERT_TRUE(QDir(ownDirectory).removeRecursively());
    ASSERT_EQ(symlink(QFile::encodeName(runtime.path()).constData(), QFile::encodeName(ownDirectory).constData()), 0);
    EXPECT_EQ(SingleInstance::socketPath(QString(), base.path()), std::nullopt);
}

TEST(SingleInstance, WithoutAPrivatePlaceTheApplicationRunsUnprotected) {
    SingleInstance unprotected(std::nullopt);
    EXPECT_TRUE(unprotected.claim());
}

} // namespace

#include "platform/single_instance.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QUuid>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using quillnest::SingleInstance;

namespace {

QString uniqueName() {
    return QStringLiteral("quillnest-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

TEST(SingleInstance, SecondInstanceAsksTheFirstToShowItself) {
    const auto name = uniqueName();
    SingleInstance first(name);
    ASSERT_TRUE(first.claim());
    QSignalSpy shown(&first, &SingleInstance::showRequested);

    SingleInstance second(name);
    EXPECT_FALSE(second.claim());

    EXPECT_TRUE(shown.wait(5000));
    EXPECT_EQ(shown.count(), 1);
}

TEST(SingleInstance, SocketLeftByACrashedInstanceIsTakenOver) {
    const auto name = uniqueName();
    // A crashed instance leaves its socket file behind with nobody listening.
    const QByteArray path = QDir(QDir::tempPath()).filePath(name).toUtf8();
    const int stale = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.constData(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    close(stale);
    ASSERT_TRUE(QFile::exists(QString::fromUtf8(path)));

    SingleInstance next(name);
    EXPECT_TRUE(next.claim());

    SingleInstance another(name);
    EXPECT_FALSE(another.claim());
}

} // namespace

#include "platform/linux_workspace.h"
#include "private_session_bus.h"
#include "temporary_home.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace quillnest {
namespace {

using testing_support::readTextFile;
using testing_support::writeTextFile;

// The part of a file manager that shows items, recording what it was asked.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QList<QStringList> shown;

public slots:
    void ShowItems(const QStringList& uris, const QString&) { shown.append(uris); }
};

class LinuxWorkspaceTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus.isRunning()) << "dbus-daemon did not start";
        // xdg-open of this test records the folder it was given.
        const auto xdgOpen = home.path() / "bin/xdg-open";
        writeTextFile(xdgOpen, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$HOME/xdg-open.tmp\"\n"
                               "mv \"$HOME/xdg-open.tmp\" \"$HOME/xdg-open-call\"\n");
        std::filesystem::permissions(xdgOpen, std::filesystem::perms(0755));
        m_path = qgetenv("PATH");
        qputenv("PATH", QByteArray::fromStdString((home.path() / "bin").string()) + ':' + m_path);
    }
    void TearDown() override { qputenv("PATH", m_path); }

    bool xdgOpenCalled() const { return std::filesystem::exists(home.path() / "xdg-open-call"); }

    testing_support::TemporaryHome home;
    testing_support::PrivateSessionBus bus;
    const std::filesystem::path transcript = home.path() / "projects/mein projekt/ü#1.jsonl";

private:
    QByteArray m_path;
};

TEST_F(LinuxWorkspaceTest, TheFileManagerShowsTheFileByItsUri) {
    QDBusConnection fileManagerSide = bus.connect(QStringLiteral("fileManager"));
    FakeFileManager fileManager;
    ASSERT_TRUE(fileManagerSide.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &fileManager,
                                               QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(fileManagerSide.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    LinuxWorkspace workspace(bus.connect(QStringLiteral("application")));

    workspace.revealFile(transcript);

    QTRY_COMPARE_WITH_TIMEOUT(fileManager.shown.size(), 1, 5000);
    const QString expected = QStringLiteral("file://") + QString::fromStdString(home.path().string()) +
                             QStringLiteral("/projects/mein%20projekt/%C3%BC%231.jsonl");
    EXPECT_EQ(fileManager.shown.front(), QStringList{expected});
}

TEST_F(LinuxWorkspaceTest, WithoutAFileManagerTheFolderOpens) {
    LinuxWorkspace workspace(bus.connect(QStringLiteral("application")));

    workspace.revealFile(transcript);

    QTRY_VERIFY_WITH_TIMEOUT(xdgOpenCalled(), 5000);
    EXPECT_EQ(readTextFile(home.path() / "xdg-open-call"), transcript.parent_path().string() + "\n");
}

TEST_F(LinuxWorkspaceTest, CopiedTextIsOnTheClipboard) {
    LinuxWorkspace workspace(bus.connect(QStringLiteral("application")));

    workspace.copyText(QStringLiteral("0F3C2A19-7B4E-4C1D-9A8B-123456789ABC"));

    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("0F3C2A19-7B4E-4C1D-9A8B-123456789ABC"));
}

} // namespace
} // namespace quillnest

#include "linux_workspace_test.moc"

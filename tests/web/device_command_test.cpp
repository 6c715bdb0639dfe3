#include "postgres_test_database.h"
#include "web/device_token.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using WebRun = cloud_testing::ProgramRun;

// The device commands of the real quillnest-web program against the test's schema.
class DeviceCommandTest : public cloud_testing::PostgresTest {
protected:
    WebRun web(const std::vector<std::string>& words) {
        QStringList arguments;
        for (const std::string& word : words) {
            arguments.append(QString::fromStdString(word));
        }
        return runProgram(QStringLiteral(QUILLNEST_WEB_PROGRAM), arguments);
    }
};

TEST_F(DeviceCommandTest, AddPrintsTheLinkOnceAndStoresOnlyTheTokensHash) {
    const WebRun added = web({"device", "add", "Annas iPhone", "--url", "https://quill.example.org"});

    ASSERT_EQ(added.exitCode, 0) << added.errors.toStdString();
    const QRegularExpressionMatch link =
        QRegularExpression(QStringLiteral("https://quill.example.org/#token=([A-Za-z0-9_-]+)\n")).match(added.output);
    ASSERT_TRUE(link.hasMatch()) << added.output.toStdString();
    const QString token = link.captured(1);
    EXPECT_GE(token.size(), 43) << "at least 256 bits";
    EXPECT_TRUE(added.output.contains(QChar(0x2588))) << "the QR code follows";
    const Rows stored = sql("SELECT name, token_hash FROM web_devices");
    ASSERT_EQ(stored.size(), 1U);
    EXPECT_EQ(stored[0][0], "Annas iPhone");
    EXPECT_EQ(stored[0][1], quillnest::device_token::hashOf(token).toStdString());
    EXPECT_EQ(sql("SELECT count(*) FROM web_devices WHERE token_hash LIKE '%" + token.toStdString() + "%'"),
              (Rows{{"0"}}));
}

TEST_F(DeviceCommandTest, ListAndRevokeManageThePairedDevices) {
    ASSERT_EQ(web({"device", "add", "Telefon"}).exitCode, 0);
    ASSERT_EQ(web({"device", "add", "Tablet"}).exitCode, 0);
    const WebRun duplicate = web({"device", "add", "Tablet"});

    const WebRun revoked = web({"device", "revoke", "Telefon"});
    const WebRun again = web({"device", "revoke", "Telefon"});
    const WebRun listed = web({"device", "list"});

    EXPECT_EQ(duplicate.exitCode, 1);
    EXPECT_EQ(duplicate.errors, QStringLiteral("Ein Gerät dieses Namens ist schon gekoppelt: Tablet\n"));
    EXPECT_EQ(revoked.exitCode, 0) << revoked.errors.toStdString();
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_EQ(again.errors, QStringLiteral("Kein Gerät dieses Namens: Telefon\n"));
    EXPECT_TRUE(listed.output.startsWith(QStringLiteral("Tablet\t"))) << listed.output.toStdString();
    EXPECT_EQ(listed.output.count(QLatin1Char('\n')), 1);
}

TEST_F(DeviceCommandTest, NamesWithControlCharactersOrNoTextAreRefused) {
    for (const std::string& name : {std::string("Tele\nfon"), std::string("   "), std::string(65, 'x')}) {
        const WebRun run = web({"device", "add", name});
        EXPECT_EQ(run.exitCode, 1) << name;
    }
    EXPECT_EQ(web({"device", "list"}).output, QString());
}

TEST_F(DeviceCommandTest, ServeRefusesAPublicAddressWithoutTls) {
    const WebRun run = web({"serve", "--listen", "0.0.0.0"});

    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.errors.startsWith(QStringLiteral("Auf einer anderen Adresse als 127.0.0.1")))
        << run.errors.toStdString();
}

} // namespace

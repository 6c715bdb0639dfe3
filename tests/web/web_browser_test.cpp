#include "app_state_test_support.h"
#include "cloud_test_support.h"
#include "hook_process.h"
#include "platform/postgres_cloud_database.h"
#include "web/web_command.h"
#include "web_service_fixture.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

using cloud_testing::processEventsUntil;

// The page in the system's chromium, driven by browser_driver.mjs while the
// application's event loop keeps running here.
class WebBrowserTest : public web_testing::WebServiceTest, public app_state_testing::AppStateFixture {
protected:
    // Runs one step of the driver with the token, or with that of a newly
    // paired device; gives its error output, empty on success.
    QString drive(QJsonObject task, QString token = {}) {
        if (token.isEmpty()) {
            token = pair(QStringLiteral("Telefon %1").arg(++m_devices));
        }
        task[QStringLiteral("link")] =
            quillnest::pairingLink(QStringLiteral("http://127.0.0.1:%1/").arg(port()), token);
        QProcess driver;
        driver.start(QStringLiteral("node"), {QStringLiteral(QUILLNEST_BROWSER_DRIVER),
                                              QString::fromUtf8(QJsonDocument(task).toJson(QJsonDocument::Compact))});
        const bool finished =
            processEventsUntil([&] { return driver.state() == QProcess::NotRunning; }, std::chrono::seconds(120));
        const QString errors = QString::fromUtf8(driver.readAllStandardError());
        if (!finished || driver.exitStatus() != QProcess::NormalExit || driver.exitCode() != 0) {
            return errors.isEmpty() ? QStringLiteral("the driver failed") : errors;
        }
        return {};
    }

    // A real hook waiting for a decision on a Bash command, with the
    // application running against the test's database.
    std::unique_ptr<hook_testing::HookProcess> waitingHook(const std::string& command) {
        tandrel::TandrelConfig config;
        config.approvalTimeoutSeconds = 90;
        config.pollIntervalMs = 50;
        writeConfig(config);
        return std::make_unique<hook_testing::HookProcess>(
            R"({"session_id": "s", "hook_event_name": "PreToolUse", "tool_name": "Bash", "tool_input": {"command": ")" +
                command + R"("}})",
            home.path());
    }

    std::unique_ptr<quillnest::AppState> startApplication() {
        auto state = std::make_unique<quillnest::AppState>(
            dependencies(std::make_unique<quillnest::PostgresCloudDatabase>(url())));
        EXPECT_TRUE(processEventsUntil([&] { return state->pendingRequests().size() == 1; }));
        return state;
    }

private:
    int m_devices = 0;
};

TEST_F(WebBrowserTest, ApprovalTappedOnThePhoneLetsTheWaitingHookRun) {
    auto hook = waitingHook("make deploy");
    const auto state = startApplication();

    const QString problem = drive({{QStringLiteral("step"), QStringLiteral("approve")},
                                   {QStringLiteral("summary"), QStringLiteral("make deploy")}});

    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    ASSERT_TRUE(processEventsUntil([&] { return state->pendingRequests().empty(); }));
    const auto result = hook->wait();
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_NE(result.standardOutput.find(R"("permissionDecision":"allow")"), std::string::npos)
        << result.standardOutput;
    EXPECT_NE(result.standardOutput.find("Approved by Telefon 1"), std::string::npos) << result.standardOutput;
}

TEST_F(WebBrowserTest, DenialWithAReasonReachesTheAgentThroughTheHook) {
    auto hook = waitingHook("rm -rf build");
    const auto state = startApplication();

    const QString problem = drive({{QStringLiteral("step"), QStringLiteral("denyWithReason")},
                                   {QStringLiteral("summary"), QStringLiteral("rm -rf build")},
                                   {QStringLiteral("reason"), QStringLiteral("Bitte zuerst <b>die</b> Tests")}});

    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    ASSERT_TRUE(processEventsUntil([&] { return state->pendingRequests().empty(); }));
    const auto result = hook->wait();
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_NE(result.standardError.find("Bitte zuerst <b>die</b> Tests"), std::string::npos) << result.standardError;
}

TEST_F(WebBrowserTest, CriticalRequestNeedsASecondTap) {
    const auto request = web_testing::toolRequest("Bash", "git push --force origin main", tandrel::RiskLevel::critical);
    upload(request);

    const QString problem = drive({{QStringLiteral("step"), QStringLiteral("approveCritical")},
                                   {QStringLiteral("summary"), QStringLiteral("git push --force origin main")}});

    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    EXPECT_EQ(decisionOf(request.id), (Rows{{"approved", "Telefon 1", std::nullopt, "t"}}));
}

TEST_F(WebBrowserTest, RevokedDeviceSeesNoRequests) {
    upload(web_testing::toolRequest("Bash", "make deploy"));
    const QString token = pair(QStringLiteral("Verlorenes Telefon"));
    revoke(QStringLiteral("Verlorenes Telefon"));

    const QString problem = drive(
        QJsonObject{{QStringLiteral("step"), QStringLiteral("unpaired")},
                    {QStringLiteral("notice"),
                     QStringLiteral("Dieses Gerät ist nicht (mehr) gekoppelt. Öffne einen neuen Kopplungslink.")}},
        token);

    EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
}

TEST_F(WebBrowserTest, PhoneSizedPageWithThreeRequestsGoesIntoTheGallery) {
    upload(web_testing::toolRequest("Bash", "git push --force origin main", tandrel::RiskLevel::critical));
    auto edit = web_testing::toolRequest("Edit", "", tandrel::RiskLevel::medium);
    edit.toolInput = {{"file_path", "/home/anna/dev/quillnest/app/web/page/app.js"}};
    upload(edit);
    // Markup in a command shows as the text it is.
    upload(web_testing::toolRequest("Bash", "echo '<img src=x onerror=alert(1)>' > notes.html"));
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(QUILLNEST_GALLERY_DIR)));
    const QString path = QStringLiteral(QUILLNEST_GALLERY_DIR "/web-phone.png");
    QFile::remove(path);

    const QString problem = drive({{QStringLiteral("step"), QStringLiteral("screenshot")},
                                   {QStringLiteral("cards"), 3},
                                   {QStringLiteral("path"), path}});

    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    EXPECT_TRUE(QFile::exists(path));
}

} // namespace

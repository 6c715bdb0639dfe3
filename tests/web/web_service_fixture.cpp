#include "web_service_fixture.h"

#include "cloud_test_support.h"
#include "platform/postgres_cloud_database.h"
#include "web/device_registry.h"

namespace web_testing {

void WebServiceTest::SetUp() {
    PostgresTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) {
        return;
    }
    m_admin = std::make_unique<quillnest::PostgresConnection>(url());
    computer = std::make_unique<quillnest::CloudSyncManager>(std::make_unique<quillnest::PostgresCloudDatabase>(url()),
                                                             "werkbank");
    startServer();
}

void WebServiceTest::TearDown() {
    if (m_server) {
        m_server->stop();
        m_serving.join();
        m_server.reset();
    }
    computer.reset();
    m_admin.reset();
    PostgresTest::TearDown();
}

void WebServiceTest::startServer() {
    quillnest::WebServerOptions options;
    options.port = 0;
    m_server = std::make_unique<quillnest::WebServer>(url(), options, [this] { return now(); });
    ASSERT_TRUE(m_server->bind());
    m_serving = std::thread([server = m_server.get()] { server->serve(); });
}

QString WebServiceTest::pair(const QString& name) {
    quillnest::DeviceRegistry registry(*m_admin);
    const auto token = registry.add(name);
    EXPECT_TRUE(token.ok()) << token.error().toStdString();
    return token.ok() ? token.value() : QString();
}

void WebServiceTest::revoke(const QString& name) {
    quillnest::DeviceRegistry registry(*m_admin);
    const auto revoked = registry.revoke(name);
    ASSERT_TRUE(revoked.ok() && revoked.value());
}

void WebServiceTest::upload(const tandrel::ToolApprovalRequest& request) {
    cloud_testing::Captured<quillnest::CloudStatus> status;
    testing::internal::CaptureStdout();
    computer->upload(request, std::nullopt, status.callback());
    const bool ok = status.wait().ok();
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ok) << status.wait().error().toStdString();
}

WebServiceTest::Rows WebServiceTest::decisionOf(const tandrel::Uuid& requestId) {
    return sql("SELECT status, responded_by, deny_reason, responded_at IS NOT NULL FROM cloud_records "
               "WHERE record_name = '" +
               requestId.toString() + "'");
}

tandrel::ToolApprovalRequest toolRequest(const std::string& toolName, const std::string& command,
                                         tandrel::RiskLevel risk) {
    tandrel::ToolApprovalRequest request;
    request.id = tandrel::Uuid::generate();
    request.sessionId = "session-1";
    request.toolName = toolName;
    request.toolInput = {{"command", command}};
    request.riskLevel = risk;
    request.workingDirectory = "/home/anna/dev/quillnest";
    request.createdAt = tandrel::currentTime();
    return request;
}

} // namespace web_testing

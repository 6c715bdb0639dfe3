#pragma once

#include "core/cloud_sync_manager.h"
#include "platform/postgres_connection.h"
#include "postgres_test_database.h"
#include "web/web_server.h"

#include <QDateTime>
#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace web_testing {

// quillnest-web serving on a free loopback port against the test's schema,
// with a clock the test can move, and the computer's side that uploads
// requests the way the application does.
class WebServiceTest : public cloud_testing::PostgresTest {
public:
    // Pairs a device and gives its token.
    QString pair(const QString& name);
    void revoke(const QString& name);

protected:
    void SetUp() override;
    void TearDown() override;

    void upload(const tandrel::ToolApprovalRequest& request);
    // The stored status, responder and reason of a request's record.
    Rows decisionOf(const tandrel::Uuid& requestId);
    void advanceClock(std::chrono::seconds by) { m_clockOffset += by.count(); }
    QDateTime now() const { return QDateTime::currentDateTimeUtc().addSecs(m_clockOffset); }
    int port() const { return m_server->port(); }

    std::unique_ptr<quillnest::CloudSyncManager> computer;

private:
    void startServer();

    std::atomic<qint64> m_clockOffset{0};
    std::unique_ptr<quillnest::PostgresConnection> m_admin;
    std::unique_ptr<quillnest::WebServer> m_server;
    std::thread m_serving;
};

tandrel::ToolApprovalRequest toolRequest(const std::string& toolName, const std::string& command,
                                         tandrel::RiskLevel risk = tandrel::RiskLevel::high);

} // namespace web_testing

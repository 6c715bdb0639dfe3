#pragma once

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <optional>
#include <string>
#include <vector>

namespace cloud_testing {

// What a program of the other device's side printed and how it ended.
struct ProgramRun {
    int exitCode = -1;
    QString output;
    QString errors;
};

// A test against the throwaway PostgreSQL server that CTest starts. Each test
// gets a schema of its own, so tests can run side by side on one server.
class PostgresTest : public ::testing::Test {
protected:
    using Rows = std::vector<std::vector<std::optional<std::string>>>;

    void SetUp() override;
    void TearDown() override;

    // The connection URI that points the application at the test's schema.
    const QString& url() const { return m_url; }
    const QString& schema() const { return m_schema; }
    // Runs SQL on the test's schema, beside the code under test.
    Rows sql(const std::string& statement);
    // Runs a program with QUILLNEST_CLOUD_URL pointing at the test's schema.
    ProgramRun runProgram(const QString& program, const QStringList& arguments) const;
    // Closes the server side of the code under test's connections.
    void terminateApplicationConnections();

private:
    PGconn* m_admin = nullptr;
    QString m_schema;
    QString m_url;
};

// A PostgreSQL server of the test's own, for tests that restart it.
class PrivatePostgresServer {
public:
    PrivatePostgresServer();
    ~PrivatePostgresServer();
    PrivatePostgresServer(const PrivatePostgresServer&) = delete;
    PrivatePostgresServer& operator=(const PrivatePostgresServer&) = delete;

    bool isRunning() const { return m_running; }
    // Stops the server and starts it again: every connection is lost.
    bool restart();
    QString url() const;
    // Runs SQL over a connection of its own; false when it fails.
    bool sql(const std::string& statement) const;

private:
    bool control(const QString& action) const;

    QString m_directory;
    bool m_running = false;
};

} // namespace cloud_testing

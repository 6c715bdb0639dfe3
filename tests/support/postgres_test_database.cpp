#include "postgres_test_database.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QUrl>
#include <QtGlobal>
#include <cstdlib>

namespace cloud_testing {

namespace {

QByteArray encoded(const QString& text) {
    return QUrl::toPercentEncoding(text);
}

} // namespace

void PostgresTest::SetUp() {
    const QString socketDirectory = qEnvironmentVariable("QUILLNEST_TEST_PG_SOCKET_DIR");
    if (socketDirectory.isEmpty()) {
        GTEST_SKIP() << "QUILLNEST_TEST_PG_SOCKET_DIR is not set; run through ctest, which starts the server";
    }
    m_schema = QStringLiteral("test_%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    const QByteArray conninfo = "host='" + socketDirectory.toUtf8() + "' user=postgres dbname=postgres";
    m_admin = PQconnectdb(conninfo.constData());
    ASSERT_EQ(PQstatus(m_admin), CONNECTION_OK) << PQerrorMessage(m_admin);
    PQsetNoticeProcessor(
        m_admin, [](void*, const char*) {}, nullptr);
    sql("CREATE SCHEMA " + m_schema.toStdString() + "; SET search_path TO " + m_schema.toStdString());
    m_url = QStringLiteral("postgresql:///postgres?host=") + QString::fromLatin1(encoded(socketDirectory)) +
            QStringLiteral("&user=postgres&application_name=") + m_schema + QStringLiteral("&options=") +
            QString::fromLatin1(encoded(QStringLiteral("-c search_path=") + m_schema));
}

void PostgresTest::TearDown() {
    if (m_admin != nullptr) {
        sql("DROP SCHEMA IF EXISTS " + m_schema.toStdString() + " CASCADE");
        PQfinish(m_admin);
    }
}

PostgresTest::Rows PostgresTest::sql(const std::string& statement) {
    PGresult* result = PQexec(m_admin, statement.c_str());
    const ExecStatusType status = PQresultStatus(result);
    EXPECT_TRUE(status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        << statement << ": " << PQresultErrorMessage(result);
    Rows rows;
    for (int row = 0; row < PQntuples(result); ++row) {
        auto& values = rows.emplace_back();
        for (int column = 0; column < PQnfields(result); ++column) {
            values.push_back(PQgetisnull(result, row, column) != 0
                                 ? std::nullopt
                                 : std::optional<std::string>(PQgetvalue(result, row, column)));
        }
    }
    PQclear(result);
    return rows;
}

void PostgresTest::terminateApplicationConnections() {
    sql("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = '" + m_schema.toStdString() +
        "'");
}

PrivatePostgresServer::PrivatePostgresServer() {
    // Short, because a Unix socket path may not exceed 107 bytes.
    char directory[] = "/tmp/quillnest-pg-XXXXXX";
    if (mkdtemp(directory) != nullptr) {
        m_directory = QString::fromLatin1(directory);
        m_running = control(QStringLiteral("start"));
    }
}

PrivatePostgresServer::~PrivatePostgresServer() {
    if (!m_directory.isEmpty()) {
        control(QStringLiteral("stop"));
    }
}

bool PrivatePostgresServer::restart() {
    return control(QStringLiteral("restart"));
}

QString PrivatePostgresServer::url() const {
    return QStringLiteral("postgresql:///postgres?user=postgres&host=") + QString::fromLatin1(encoded(m_directory));
}

bool PrivatePostgresServer::sql(const std::string& statement) const {
    const QByteArray conninfo = "host='" + m_directory.toUtf8() + "' user=postgres dbname=postgres";
    PGconn* connection = PQconnectdb(conninfo.constData());
    PGresult* result = PQexec(connection, statement.c_str());
    const bool done = PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
    EXPECT_TRUE(done) << statement << ": " << PQerrorMessage(connection);
    PQclear(result);
    PQfinish(connection);
    return done;
}

bool PrivatePostgresServer::control(const QString& action) const {
    return QProcess::execute(QStringLiteral(QUILLNEST_POSTGRES_SERVER_SCRIPT), {action, m_directory}) == 0;
}

ProgramRun PostgresTest::runProgram(const QString& program, const QStringList& arguments) const {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUILLNEST_CLOUD_URL"), m_url);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(30000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace cloud_testing

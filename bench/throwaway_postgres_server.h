#pragma once

#include <QProcess>
#include <QString>
#include <QUrl>
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>
#include <string>
#include <unistd.h>
#include <vector>

// A PostgreSQL server of the benchmark's own, started and stopped with the
// tests' script, and one connection beside the code under measurement.
class ThrowawayPostgresServer {
public:
    ThrowawayPostgresServer()
        : m_directory(QStringLiteral("/tmp/quillnest-bench-pg-%1").arg(getpid())) {
        m_running = control(QStringLiteral("start"));
        if (m_running) {
            m_admin = PQconnectdb(("host=" + m_directory.toStdString() + " user=postgres dbname=postgres").c_str());
            PQsetNoticeProcessor(
                m_admin, [](void*, const char*) {}, nullptr);
        }
    }
    ~ThrowawayPostgresServer() {
        PQfinish(m_admin);
        control(QStringLiteral("stop"));
    }
    ThrowawayPostgresServer(const ThrowawayPostgresServer&) = delete;
    ThrowawayPostgresServer& operator=(const ThrowawayPostgresServer&) = delete;

    bool isRunning() const { return m_running && PQstatus(m_admin) == CONNECTION_OK; }
    const QString& directory() const { return m_directory; }
    QString url() const {
        return QStringLiteral("postgresql:///postgres?user=postgres&host=") +
               QString::fromLatin1(QUrl::toPercentEncoding(m_directory));
    }

    // Runs SQL over the connection beside the code under measurement; the
    // number of rows it returned or changed, or -1 on failure.
    int execute(const std::string& sql) const {
        PGresult* result = PQexec(m_admin, sql.c_str());
        int rows = -1;
        if (PQresultStatus(result) == PGRES_TUPLES_OK) {
            rows = PQntuples(result);
        } else if (PQresultStatus(result) == PGRES_COMMAND_OK) {
            rows = std::atoi(PQcmdTuples(result));
        } else {
            std::fprintf(stderr, "%s\n", PQresultErrorMessage(result));
        }
        PQclear(result);
        return rows;
    }

    // The first column of what a query returns; empty on failure.
    std::vector<std::string> column(const std::string& sql) const {
        PGresult* result = PQexec(m_admin, sql.c_str());
        std::vector<std::string> values;
        for (int row = 0; PQresultStatus(result) == PGRES_TUPLES_OK && row < PQntuples(result); ++row) {
            values.emplace_back(PQgetvalue(result, row, 0));
        }
        PQclear(result);
        return values;
    }

private:
    bool control(const QString& action) const {
        return QProcess::execute(QStringLiteral(QUILLNEST_POSTGRES_SERVER_SCRIPT), {action, m_directory}) == 0;
    }

    QString m_directory;
    bool m_running = false;
    PGconn* m_admin = nullptr;
};

#include "platform/postgres_record_table.h"

#include <QTimeZone>
#include <array>

namespace quillnest::postgres_record_table {

namespace {

struct Column {
    const char* field;
    const char* name;
    bool holdsTime;
};

constexpr std::array<Column, 17> columns{{
    {"requestId", "request_id", false},
    {"sessionId", "session_id", false},
    {"eventType", "event_type", false},
    {"toolName", "tool_name", false},
    {"summaryText", "summary_text", false},
    {"riskLevel", "risk_level", false},
    {"status", "status", false},
    {"workingDirectory", "working_directory", false},
    {"createdAt", "created_at", true},
    {"deviceName", "device_name", false},
    {"chatSummary", "chat_summary", false},
    {"transcriptSnippetsJSON", "transcript_snippets_json", false},
    {"lastAssistantMessage", "last_assistant_message", false},
    {"elicitationMessage", "elicitation_message", false},
    {"respondedAt", "responded_at", true},
    {"respondedBy", "responded_by", false},
    {"denyReason", "deny_reason", false},
}};

// Columns of every row before the field columns.
constexpr int leadingColumnCount = 3;

const Column* columnFor(const QString& field) {
    for (const Column& column : columns) {
        if (field == QLatin1String(column.field)) {
            return &column;
        }
    }
    return nullptr;
}

QString unknownField(const QString& field) {
    return QStringLiteral("Unknown record field: ") + field;
}

QByteArray millisecondsOf(const QByteArray& column) {
    return "floor(extract(epoch from " + column + ") * 1000)::bigint";
}

QByteArray selectList() {
    QByteArray list = "record_name, record_type, " + millisecondsOf("record_created_at");
    for (const Column& column : columns) {
        list += ", " + (column.holdsTime ? millisecondsOf(column.name) : QByteArray(column.name));
    }
    return list;
}

QByteArray placeholder(std::size_t number) {
    return '$' + QByteArray::number(static_cast<qulonglong>(number));
}

// The text form of one field value, checked against its column's type.
CloudResult<QByteArray> parameterFor(const Column& column, const CloudValue& value) {
    if (column.holdsTime) {
        const QDateTime* time = std::get_if<QDateTime>(&value);
        if (time == nullptr || !time->isValid()) {
            return CloudResult<QByteArray>::failure(QStringLiteral("Field needs a valid time: ") +
                                                    QLatin1String(column.field));
        }
        return CloudResult<QByteArray>::success(time->toUTC().toString(Qt::ISODateWithMs).toUtf8());
    }
    const QString* text = std::get_if<QString>(&value);
    if (text == nullptr) {
        return CloudResult<QByteArray>::failure(QStringLiteral("Field needs a text: ") + QLatin1String(column.field));
    }
    return CloudResult<QByteArray>::success(text->toUtf8());
}

// Appends the change's fields as parameters; gives their column names in the
// same order, or an error for an unknown field or a value of the wrong type.
CloudResult<std::vector<QByteArray>> appendFieldParameters(const CloudFields& fields, PostgresStatement& statement) {
    std::vector<QByteArray> names;
    for (const auto& [field, value] : fields) {
        const Column* column = columnFor(field);
        if (column == nullptr) {
            return CloudResult<std::vector<QByteArray>>::failure(unknownField(field));
        }
        const CloudResult<QByteArray> parameter = parameterFor(*column, value);
        if (!parameter.ok()) {
            return CloudResult<std::vector<QByteArray>>::failure(parameter.error());
        }
        names.emplace_back(column->name);
        statement.parameters.emplace_back(parameter.value());
    }
    return CloudResult<std::vector<QByteArray>>::success(std::move(names));
}

// A text array literal whose elements are quoted, so any text stays one element.
QByteArray textArrayLiteral(const QStringList& values) {
    QByteArray literal = "{";
    for (qsizetype index = 0; index < values.size(); ++index) {
        QByteArray element = values[index].toUtf8();
        element.replace('\\', "\\\\").replace('"', "\\\"");
        literal += (index > 0 ? ",\"" : "\"") + element + '"';
    }
    return literal + '}';
}

std::optional<QDateTime> timeAt(const PGresult* result, int row, int column) {
    if (PQgetisnull(result, row, column) != 0) {
        return std::nullopt;
    }
    const qint64 milliseconds = QByteArray(PQgetvalue(result, row, column)).toLongLong();
    return QDateTime::fromMSecsSinceEpoch(milliseconds, QTimeZone::utc());
}

} // namespace

QByteArray schemaSql() {
    QByteArray sql = "SELECT pg_advisory_xact_lock(7316020101);"
                     "CREATE TABLE IF NOT EXISTS cloud_records ("
                     "record_name text PRIMARY KEY, "
                     "record_type text NOT NULL, "
                     "record_created_at timestamptz NOT NULL DEFAULT now()";
    for (const Column& column : columns) {
        sql += QByteArray(", ") + column.name + (column.holdsTime ? " timestamptz" : " text");
    }
    // The poll asks for the newest decided records among many pending and
    // expired ones; this index finds them without reading the others.
    sql += ");"
           "CREATE INDEX IF NOT EXISTS cloud_records_by_status "
           "ON cloud_records (record_type, status, responded_at DESC NULLS LAST);";
    // Waiting applications learn of a decision at once instead of at their
    // next poll, whichever client wrote it with whatever statement.
    sql += "DO $$ BEGIN "
           "IF NOT EXISTS (SELECT 1 FROM pg_trigger "
           "WHERE tgname = 'cloud_records_decided' AND tgrelid = 'cloud_records'::regclass) THEN "
           "CREATE OR REPLACE FUNCTION cloud_records_announce_decision() RETURNS trigger LANGUAGE plpgsql AS $f$ "
           "BEGIN PERFORM pg_notify('" +
           QByteArray(decisionChannel) +
           "', TG_TABLE_SCHEMA); RETURN NULL; END $f$; "
           "CREATE TRIGGER cloud_records_decided AFTER INSERT OR UPDATE ON cloud_records FOR EACH ROW "
           "WHEN (NEW.status IN ('approved', 'denied')) EXECUTE FUNCTION cloud_records_announce_decision(); "
           "END IF; END $$;";
    return sql;
}

QByteArray listenSql() {
    return "LISTEN " + QByteArray(decisionChannel);
}

CloudResult<PostgresStatement> insertStatement(const CloudRecordChange& change) {
    PostgresStatement statement;
    statement.parameters = {change.recordName.toUtf8(), change.recordType.toUtf8()};
    const CloudResult<std::vector<QByteArray>> names = appendFieldParameters(change.fields, statement);
    if (!names.ok()) {
        return CloudResult<PostgresStatement>::failure(names.error());
    }
    QByteArray columnList = "record_name, record_type";
    QByteArray valueList = "$1, $2";
    for (std::size_t index = 0; index < names.value().size(); ++index) {
        columnList += ", " + names.value()[index];
        valueList += ", " + placeholder(index + 3);
    }
    statement.sql = "INSERT INTO cloud_records (" + columnList + ") VALUES (" + valueList + ")";
    return CloudResult<PostgresStatement>::success(std::move(statement));
}

CloudResult<PostgresStatement> updateStatement(const CloudRecordChange& change) {
    PostgresStatement statement;
    statement.parameters = {change.recordName.toUtf8(), change.recordType.toUtf8()};
    const CloudResult<std::vector<QByteArray>> names = appendFieldParameters(change.fields, statement);
    if (!names.ok()) {
        return CloudResult<PostgresStatement>::failure(names.error());
    }
    if (names.value().empty()) {
        return CloudResult<PostgresStatement>::failure(QStringLiteral("An update needs at least one field"));
    }
    QByteArray assignments;
    for (std::size_t index = 0; index < names.value().size(); ++index) {
        assignments += (index > 0 ? ", " : "") + names.value()[index] + " = " + placeholder(index + 3);
    }
    QByteArray condition = "record_name = $1 AND record_type = $2";
    if (change.onlyWhile) {
        const Column* column = columnFor(change.onlyWhile->first);
        if (column == nullptr || column->holdsTime) {
            return CloudResult<PostgresStatement>::failure(unknownField(change.onlyWhile->first));
        }
        statement.parameters.emplace_back(change.onlyWhile->second.toUtf8());
        condition += " AND " + QByteArray(column->name) + " = " + placeholder(statement.parameters.size());
    }
    // Counting the matching records in the same statement tells a missing
    // record from one whose condition no longer holds.
    statement.sql = "WITH target AS (SELECT 1 FROM cloud_records WHERE record_name = $1 AND record_type = $2), "
                    "changed AS (UPDATE cloud_records SET " +
                    assignments + " WHERE " + condition +
                    " RETURNING 1) "
                    "SELECT (SELECT count(*) FROM target), (SELECT count(*) FROM changed)";
    return CloudResult<PostgresStatement>::success(std::move(statement));
}

PostgresStatement selectByNameStatement(const QString& recordName) {
    return {"SELECT " + selectList() + " FROM cloud_records WHERE record_name = $1", {recordName.toUtf8()}};
}

CloudResult<PostgresStatement> queryStatement(const CloudQuery& query) {
    const Column* match = columnFor(query.matchField);
    const Column* sort = columnFor(query.sortedDescendingBy);
    if (match == nullptr || match->holdsTime) {
        return CloudResult<PostgresStatement>::failure(unknownField(query.matchField));
    }
    if (sort == nullptr) {
        return CloudResult<PostgresStatement>::failure(unknownField(query.sortedDescendingBy));
    }
    PostgresStatement statement;
    statement.parameters = {query.recordType.toUtf8(), textArrayLiteral(query.values)};
    statement.sql = "SELECT " + selectList() + " FROM cloud_records WHERE record_type = $1 AND " + match->name +
                    " = ANY($2::text[])";
    if (query.recordNames) {
        statement.parameters.emplace_back(textArrayLiteral(*query.recordNames));
        statement.sql += " AND record_name = ANY($3::text[])";
    }
    statement.sql += QByteArray(" ORDER BY ") + sort->name + " DESC NULLS LAST";
    if (query.limit > 0) {
        statement.parameters.emplace_back(QByteArray::number(query.limit));
        statement.sql += " LIMIT $" + QByteArray::number(statement.parameters.size());
    }
    return CloudResult<PostgresStatement>::success(std::move(statement));
}

CloudRecord recordFromRow(const PGresult* result, int row) {
    CloudRecord record;
    record.recordName = QString::fromUtf8(PQgetvalue(result, row, 0));
    record.recordType = QString::fromUtf8(PQgetvalue(result, row, 1));
    record.creationDate = timeAt(result, row, 2);
    for (std::size_t index = 0; index < columns.size(); ++index) {
        const Column& column = columns[index];
        const int resultColumn = leadingColumnCount + static_cast<int>(index);
        if (PQgetisnull(result, row, resultColumn) != 0) {
            continue;
        }
        const QString field = QLatin1String(column.field);
        if (column.holdsTime) {
            record.fields[field] = *timeAt(result, row, resultColumn);
        } else {
            record.fields[field] = QString::fromUtf8(PQgetvalue(result, row, resultColumn));
        }
    }
    return record;
}

} // namespace quillnest::postgres_record_table

#pragma once

#include <QDateTime>
#include <QString>
#include <map>
#include <optional>
#include <variant>

namespace quillnest {

// A field of a cloud record is either a text or a point in time.
using CloudValue = std::variant<QString, QDateTime>;
using CloudFields = std::map<QString, CloudValue>;

// One record of the cloud database, addressed by its name.
struct CloudRecord {
    QString recordType;
    QString recordName;
    CloudFields fields;
    // When the server first stored the record; absent for records not yet saved.
    std::optional<QDateTime> creationDate;

    // The text stored under name; absent when missing or of another type.
    std::optional<QString> text(const QString& name) const;
    // The time stored under name; absent when missing or of another type.
    std::optional<QDateTime> dateTime(const QString& name) const;
};

} // namespace quillnest

#include "platform/cloud_record.h"

namespace quillnest {

namespace {

template <typename T>
std::optional<T> fieldOfType(const CloudFields& fields, const QString& name) {
    const auto found = fields.find(name);
    if (found == fields.end() || !std::holds_alternative<T>(found->second)) {
        return std::nullopt;
    }
    return std::get<T>(found->second);
}

} // namespace

std::optional<QString> CloudRecord::text(const QString& name) const {
    return fieldOfType<QString>(fields, name);
}

std::optional<QDateTime> CloudRecord::dateTime(const QString& name) const {
    return fieldOfType<QDateTime>(fields, name);
}

} // namespace quillnest

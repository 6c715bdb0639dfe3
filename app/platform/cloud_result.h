#pragma once

#include <QString>
#include <utility>
#include <variant>

namespace quillnest {

// The outcome of one cloud call: a value, or the description of the error.
template <typename T>
class CloudResult {
public:
    static CloudResult success(T value) { return CloudResult(std::in_place_index<0>, std::move(value)); }
    static CloudResult failure(QString description) {
        return CloudResult(std::in_place_index<1>, std::move(description));
    }

    bool ok() const { return m_outcome.index() == 0; }
    const T& value() const { return std::get<0>(m_outcome); }
    const QString& error() const { return std::get<1>(m_outcome); }

private:
    template <std::size_t Index, typename Argument>
    CloudResult(std::in_place_index_t<Index> index, Argument&& argument)
        : m_outcome(index, std::forward<Argument>(argument)) {}

    std::variant<T, QString> m_outcome;
};

// The outcome of a call that gives nothing back.
using CloudStatus = CloudResult<std::monostate>;

inline CloudStatus cloudSuccess() {
    return CloudStatus::success(std::monostate{});
}

} // namespace quillnest

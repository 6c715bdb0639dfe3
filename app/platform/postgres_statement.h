#pragma once

#include <QByteArray>
#include <optional>
#include <vector>

namespace quillnest {

// One SQL statement with its parameters in text form; an absent parameter is NULL.
struct PostgresStatement {
    QByteArray sql;
    std::vector<std::optional<QByteArray>> parameters;
};

} // namespace quillnest

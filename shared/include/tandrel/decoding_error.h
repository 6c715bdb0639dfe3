#pragma once

#include <stdexcept>
#include <string>

namespace tandrel {

// A JSON document that does not have the shape a record expects.
class DecodingError : public std::runtime_error {
public:
    explicit DecodingError(const std::string& what)
        : std::runtime_error(what) {}
};

} // namespace tandrel

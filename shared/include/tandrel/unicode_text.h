#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tandrel {

// "Characters" are user-perceived characters (extended grapheme clusters).
std::size_t graphemeCount(std::string_view utf8);
// The first count characters; the whole text when it is shorter.
std::string graphemePrefix(std::string_view utf8, std::size_t count);
// The first count characters followed by "…" when the text is longer.
std::string truncatedWithEllipsis(std::string_view utf8, std::size_t count);

// Unicode lower-casing. Invalid UTF-8 bytes are kept as they are.
std::string toLower(std::string_view utf8);
bool containsIgnoringCase(std::string_view haystack, std::string_view needle);

} // namespace tandrel

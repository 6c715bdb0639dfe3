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

// A description made fit for one line of standard error or the audit log,
// whatever it quotes of the input: invalid UTF-8 becomes U+FFFD, line breaks
// and other control characters become spaces, and text beyond the first
// maxCharacters code points is cut and marked with "…".
std::string errorLine(std::string_view description, std::size_t maxCharacters = 300);

// Unicode lower-casing. Invalid UTF-8 bytes are kept as they are.
std::string toLower(std::string_view utf8);
bool containsIgnoringCase(std::string_view haystack, std::string_view needle);

} // namespace tandrel

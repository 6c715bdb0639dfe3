#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tandrel {

// JSON text in which every "\uD800" to "\uDFFF" escape that is not half of a
// surrogate pair is replaced by "\uFFFD", or none when there is no such
// escape. JavaScript's JSON writer emits lone surrogates for strings cut in
// the middle of a pair; they stand for no character, and a decoder that
// refuses them would refuse the whole event.
std::optional<std::string> replaceLoneSurrogates(std::string_view json);

} // namespace tandrel

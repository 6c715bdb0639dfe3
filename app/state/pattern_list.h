#pragma once

#include <string_view>

namespace quillnest {

// The two command pattern lists of config.json.
enum class PatternList { alwaysAsk, alwaysAllow };

// The list's key in config.json.
constexpr std::string_view configKey(PatternList list) {
    return list == PatternList::alwaysAsk ? "alwaysAskPatterns" : "alwaysAllowPatterns";
}

} // namespace quillnest

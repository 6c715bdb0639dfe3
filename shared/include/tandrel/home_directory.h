#pragma once

#include <filesystem>

namespace tandrel {

// $HOME, or the password database's entry when HOME is unset or empty.
std::filesystem::path homeDirectory();

} // namespace tandrel

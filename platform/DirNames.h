#pragma once
// Names in a directory ("." and ".." left out), sorted by name; empty when it cannot be read.
#include <string>
#include <vector>

namespace platform {

std::vector<std::string> ListDirNames(const std::string& dir);

}  // namespace platform

#pragma once
// Where the platform layer finds devices. Settings of the layer so tests can point it at a
// fixture tree whose device nodes are pseudo-terminals.
#include <string>

namespace platform {

std::string SysRoot();   // default "/sys"
std::string DevRoot();   // default "/dev"
void SetSysRoot(const std::string& root);
void SetDevRoot(const std::string& root);

}  // namespace platform

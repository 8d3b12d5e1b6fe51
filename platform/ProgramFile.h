#pragma once
// The running program's own file, for the files that live beside it.
#include <string>

namespace platform {

// Full path of the running program (/proc/self/exe), unless a test set another.
std::string ProgramFilePath();
// Sets the path that ProgramFilePath returns; empty restores the real one.
void SetProgramFilePath(const std::string& path);
// Folder of the program, with a trailing "/".
std::string ProgramFolder();

}  // namespace platform

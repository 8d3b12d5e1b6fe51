#pragma once
// Replacing a file's contents safely: the bytes go to a temporary file beside it, which is
// flushed and renamed over the old file, so the old file stays whole until the new one is.
#include <string>

namespace platform {

// Permissions of the saved file: OwnerOnly gives 0600 whatever existed; KeepOrDefault keeps the
// bits of an existing file, or gives 0666 less the umask to a new one.
enum class FileAccess { KeepOrDefault, OwnerOnly };

// Returns false (and an error text in *error when given) when the file could not be written;
// the old file is then unchanged and no temporary file is left.
bool SaveFileReplacing(const std::string& path, const std::string& bytes, FileAccess access,
                       std::string* error = nullptr);

// Reads a whole file; false when it does not exist or cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes);

}  // namespace platform

#pragma once
// What the fuzz targets share: the input as bytes, split into parts at the unit separator
// (0x1F) for targets that feed several replies, and a scratch file for parsers that read a
// file by name.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fuzzing {

inline std::string Bytes(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// At most `count` parts; the last one takes the rest, missing ones are empty.
inline std::vector<std::string> Parts(const std::string& input, size_t count) {
    std::vector<std::string> parts;
    size_t from = 0;
    while (parts.size() + 1 < count) {
        const size_t at = input.find('\x1f', from);
        if (at == std::string::npos) break;
        parts.push_back(input.substr(from, at - from));
        from = at + 1;
    }
    parts.push_back(input.substr(from));
    parts.resize(count);
    return parts;
}

// A file of this process under the temporary folder, rewritten for every input and removed
// when the process ends.
class ScratchFile {
public:
    explicit ScratchFile(const std::string& name)
        : path_((std::filesystem::temp_directory_path() /
                 ("morvin-fuzz-" + std::to_string(getpid()) + "-" + name)).string()) {}
    ~ScratchFile() { std::remove(path_.c_str()); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const std::string& Write(const std::string& bytes) {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path_;
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

}  // namespace fuzzing

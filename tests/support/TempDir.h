#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it when the
// object goes.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace testsupport {

// True when the file system that holds path (a file or folder; a file need not exist yet) has
// at least bytes free, so a test of a large file can be skipped where it has not.
inline bool HasRoomFor(const std::filesystem::path& path, uint64_t bytes) {
    std::error_code ec;
    const std::filesystem::path where = std::filesystem::is_directory(path, ec) ? path : path.parent_path();
    const std::filesystem::space_info space = std::filesystem::space(where, ec);
    return !ec && space.available >= bytes;
}

class TempDir {
public:
    TempDir() {
        std::random_device rd;
        auto base = std::filesystem::temp_directory_path();
        for (;;) {
            path_ = base / ("morvin-test-" + std::to_string(rd()) + std::to_string(rd()));
            if (std::filesystem::create_directory(path_)) break;
        }
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // Full path of a name inside the folder.
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    // Writes bytes to a file inside the folder and returns its full path.
    std::string Write(const std::string& name, const std::string& bytes) const {
        std::ofstream out(File(name), std::ios::binary | std::ios::trunc);
        out << bytes;
        return File(name);
    }
    // Whole contents of a file (empty when it cannot be read).
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Names of the entries directly in a folder, sorted.
    static std::vector<std::string> Names(const std::filesystem::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path path_;
};

}  // namespace testsupport

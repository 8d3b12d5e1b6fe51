/*
 * Composes the work folder and download file paths, builds the TrueType download header, and turns
 * the platform's file read and save failures into std::runtime_error. The paths are plain string
 * joins. EnsureTempFolder is the one call that touches the file system before a save, and the
 * Asian font form runs it before SaveFileOrThrow.
 */
#include "pages/loader/fonts/FontFiles.h"
#include "platform/CodePage.h"

#include "platform/FileRead.h"
#include "platform/FileSave.h"
#include "platform/ProgramFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace fonts {

std::string TempFolder() { return platform::ProgramFolder() + "Temp"; }

std::string EnsureTempFolder() {
    const std::string folder = TempFolder();
    std::error_code ec;
    // The error_code forms never throw, so an unreadable folder counts as missing and the check
    // after create_directory decides; a folder that already exists, or one made meanwhile, is
    // accepted.
    if (!std::filesystem::is_directory(folder, ec)) {
        std::filesystem::create_directory(folder, ec);
        if (!std::filesystem::is_directory(folder, ec)) throw std::runtime_error("Cannot creat " + platform::FileNameInText(folder));
    }
    return folder;
}

std::string DownloadFilePath(const std::string& key) {
    std::string name = std::filesystem::path(platform::ProgramFilePath()).filename().string();
    const size_t dot = name.rfind('.');
    // dot > 0 keeps a name that only starts with a dot whole; for example loader.bin with key AZ2
    // gives loader_AZ2.Bin.
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return TempFolder() + "/" + name + "_" + key + ".Bin";
}

std::string TrueTypeHeader(char letter, const std::string& name, size_t size, bool table) {
    // The name comes from a file or font name: it must not end the field or the command line,
    // nor start another command.
    std::string field = name;
    for (char& c : field)
        if (static_cast<unsigned char>(c) < 0x20 || c == ',' || c == '~' || c == 0x7F) c = '_';
    std::string h = "\r\n";
    h += table ? "~MDELB," : "~MDELC,";
    h += letter;
    h += "\r\n";
    h += table ? "~H,TTF_TABLE," : "~H,TTF,";
    h += letter;
    h += field + "," + std::to_string(size) + "\r";
    return h;
}

std::string NameFromPath(const std::string& path) {
    // Walk back from the end: the first "." ends the name, the first "/" starts it.
    size_t end = path.size();
    size_t i = path.size();
    bool dotSeen = false;
    while (i > 0) {
        const char c = path[i - 1];
        // Only / separates folders. For /f/my.table.bin, the dot before bin sets end and the slash
        // stops i, giving my.table; .bin alone gives an empty name.
        if (c == '/') break;
        if (c == '.' && !dotSeen) {
            end = i - 1;
            dotSeen = true;
        }
        --i;
    }
    return path.substr(i, end - i);
}

std::string LoadFileOrThrow(const std::string& path) {
    std::string bytes;
    if (const platform::FileReadResult read = platform::ReadFileOfKind(path, platform::FileKind::Font, bytes);
        !read.ok())
        throw std::runtime_error(read.Message);
    return bytes;
}

size_t SaveFileOrThrow(const std::string& path, const std::string& bytes) {
    std::string error;
    if (!platform::SaveFileReplacing(path, bytes, platform::FileAccess::KeepOrDefault, &error))
        throw std::runtime_error("Cannot create file \"" + platform::FileNameInText(path) + "\". " + error);
    return bytes.size();
}

}  // namespace fonts

#pragma once
// The download files of the font builders: the work folder "Temp" beside the program, the
// file names derived from the program's name, the TrueType headers and the file reads.
#include <cstddef>
#include <string>

namespace fonts {

// The work folder: the program's folder + "Temp" (no trailing separator).
std::string TempFolder();
// Creates the work folder when it is missing; throws std::runtime_error("Cannot creat " + folder)
// when that fails.
std::string EnsureTempFolder();
// Full path of a download file in the work folder: the program file's name with its
// extension (if any) replaced by "_" + key + ".Bin", for example MorvinLoader_TA.Bin.
std::string DownloadFilePath(const std::string& key);

// "\r\n~MDELC,L\r\n~H,TTF,Lname,size\r" (fonts) or "\r\n~MDELB,L\r\n~H,TTF_TABLE,Lname,size\r" (tables).
// Control characters, "," and "~" in the name are written as "_".
std::string TrueTypeHeader(char letter, const std::string& name, size_t size, bool table);

// The name of a chosen font or table file: its file name without folder and without the part
// from its last "." on (my.table.bin gives my.table).
std::string NameFromPath(const std::string& path);

// The whole file, a regular one within the font-file size limit; throws std::runtime_error
// with the class library's file-open text ("Cannot open file \"path\". reason") when it
// cannot be opened, or a text naming the file and the limit.
std::string LoadFileOrThrow(const std::string& path);
// Replaces the file by the bytes (temp file + rename); throws the class library's file-create
// text when it cannot be written. Returns the saved length.
size_t SaveFileOrThrow(const std::string& path, const std::string& bytes);

}  // namespace fonts

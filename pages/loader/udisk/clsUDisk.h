#pragma once
// Writer base of the USB-disk file family: holds the 512-byte header and the data part, and
// saves them as one file. The subclasses fill both in their constructors from a source file;
// the loader page then calls SaveToFile, or SaveCsvToFile for a CSV database.
#include "pages/loader/udisk/UDiskFileHeader.h"
#include "platform/FileRead.h"
#include "platform/FileSave.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// A source file that cannot be read, a target that cannot be written, or a source that is not
// what its writer expects. Not caught by the writers: it ends the handler that started them.
class UDiskError : public std::runtime_error {
public:
    explicit UDiskError(const std::string& message) : std::runtime_error(message) {}
};

class clsUDisk {
public:
    explicit clsUDisk(const std::string& source);
    virtual ~clsUDisk() = default;
    clsUDisk(const clsUDisk&) = delete;
    clsUDisk& operator=(const clsUDisk&) = delete;

    // Header and data part to path, replacing an existing file (temporary file + rename).
    virtual void SaveToFile(const std::string& path);
    // Header and the data part read as CSV text, written as the table the printer reads.
    // delimiter: ",", ";", " " or "\t" (its first character counts; empty means ",").
    virtual void SaveCsvToFile(const std::string& path, const std::string& delimiter);

    static void ResetHeader(UDiskFileHeader& header);
    static void ResetHeaderParams(UDiskHeaderParams& params);

    // Append a value to a stream, low byte first.
    static void WriteU32(uint32_t value, std::string& stream);
    static void WriteU16(uint16_t value, std::string& stream);
    static void WriteU8(uint8_t value, std::string& stream);

    void AppendBytes(const char* bytes, size_t count);
    void AppendByte(uint8_t value);

    // The 512 header bytes as they are written.
    std::string HeaderImage() const;
    // The whole file SaveToFile writes.
    std::string FileImage() const;
    // The whole file SaveCsvToFile writes.
    std::string CsvFileImage(const std::string& delimiter) const;
    // The same files as contents written while they are saved; they read Data as it is then.
    // The CSV table is built as it is written, so no more than Data is held.
    platform::FileContent Content() const;
    platform::FileContent CsvContent(const std::string& delimiter) const;

    UDiskFileHeader Header;
    std::string Data;     // the data part
    std::string Source;   // path of the source file

protected:
    // The whole source file, a regular file within the kind's limit; UDiskError when it cannot
    // be read.
    std::string ReadSource(platform::FileKind kind = platform::FileKind::Download) const;
    // The values every written header shares, and the ones given per kind. id < 0 keeps the
    // default ID (0xFFFF). The sizes follow the data part: DataSize its length, FileSize + 512.
    void FillHeader(const std::string& name, uint16_t type, int id, uint32_t value32,
                    uint8_t value8Last);
};

// Splits one line of delimited text into fields by the class library's rule (quote character
// '"', characters 1-32 skipped around fields and ending unquoted ones).
std::vector<std::string> SplitDelimitedLine(const std::string& line, char delimiter);

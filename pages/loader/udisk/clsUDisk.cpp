#include "pages/loader/udisk/clsUDisk.h"
#include "platform/CodePage.h"

#include "platform/FileRead.h"
#include "platform/FileSave.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t CsvHeadBytes = 96;   // "CSV", 0, u32 1, three counts, 76 zero bytes

void OverwriteU32(std::string& stream, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) stream[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

void SaveOrThrow(const std::string& path, const std::string& bytes) {
    std::string error;
    if (!platform::SaveFileReplacing(path, bytes, platform::FileAccess::KeepOrDefault, &error))
        throw UDiskError("Cannot create file \"" + platform::FileNameInText(path) + "\". " + error);
}

bool IsBlank(unsigned char c) { return c >= 1 && c <= 32; }

}  // namespace

clsUDisk::clsUDisk(const std::string& source) : Source(source) { ResetHeader(Header); }

void clsUDisk::ResetHeader(UDiskFileHeader& header) {
    std::memset(header.Name, 0xFF, sizeof header.Name);
    std::memset(header.Tag, 0xFF, sizeof header.Tag);
    header.FileSize = 0xFFFFFFFF;
    header.DataSize = 0xFFFFFFFF;
    header.Type = 0xFFFF;
    header.Id = 0xFFFF;
    ResetHeaderParams(header.Params);
    std::fill(std::begin(header.Reserved), std::end(header.Reserved), uint16_t(0xFFFF));
    header.Signature = 0xFFFF;
}

void clsUDisk::ResetHeaderParams(UDiskHeaderParams& params) {
    std::fill(std::begin(params.Value32), std::end(params.Value32), 0xFFFFFFFFu);
    std::fill(std::begin(params.Value16), std::end(params.Value16), uint16_t(0x7FFF));
    std::fill(std::begin(params.Value8), std::end(params.Value8), uint8_t(0xFF));
}

void clsUDisk::WriteU32(uint32_t value, std::string& stream) {
    WriteU16(static_cast<uint16_t>(value & 0xFFFF), stream);
    WriteU16(static_cast<uint16_t>(value >> 16), stream);
}

void clsUDisk::WriteU16(uint16_t value, std::string& stream) {
    WriteU8(static_cast<uint8_t>(value & 0xFF), stream);
    WriteU8(static_cast<uint8_t>(value >> 8), stream);
}

void clsUDisk::WriteU8(uint8_t value, std::string& stream) { stream.push_back(static_cast<char>(value)); }

void clsUDisk::AppendBytes(const char* bytes, size_t count) { Data.append(bytes, count); }

void clsUDisk::AppendByte(uint8_t value) { WriteU8(value, Data); }

std::string clsUDisk::HeaderImage() const {
    std::string out;
    out.reserve(UDiskHeaderBytes);
    out.append(reinterpret_cast<const char*>(Header.Name), sizeof Header.Name);
    out.append(reinterpret_cast<const char*>(Header.Tag), sizeof Header.Tag);
    WriteU32(Header.FileSize, out);
    WriteU32(Header.DataSize, out);
    WriteU16(Header.Type, out);
    WriteU16(Header.Id, out);
    for (uint32_t v : Header.Params.Value32) WriteU32(v, out);
    for (uint16_t v : Header.Params.Value16) WriteU16(v, out);
    for (uint8_t v : Header.Params.Value8) WriteU8(v, out);
    for (uint16_t v : Header.Reserved) WriteU16(v, out);
    WriteU16(Header.Signature, out);
    return out;
}

std::string clsUDisk::FileImage() const { return HeaderImage() + Data; }

std::string clsUDisk::CsvFileImage(const std::string& delimiter) const {
    char delim = delimiter.empty() ? ',' : delimiter[0];
    std::string out = HeaderImage();
    out += std::string("CSV\0", 4);
    WriteU32(1, out);
    out.resize(UDiskHeaderBytes + CsvHeadBytes, '\0');

    std::vector<std::string> lines = SplitTextLines(Data);
    std::vector<uint32_t> ends;
    uint32_t columns = 0;
    uint64_t total = 0;
    for (const std::string& line : lines) {
        std::vector<std::string> fields = SplitDelimitedLine(line, delim);
        columns = static_cast<uint32_t>(fields.size());
        for (const std::string& field : fields) {
            out += field;
            total += field.size();
            ends.push_back(static_cast<uint32_t>(CsvHeadBytes + total));
        }
    }
    out.append(16 - total % 16, '\0');
    OverwriteU32(out, UDiskHeaderBytes + 8, columns);
    OverwriteU32(out, UDiskHeaderBytes + 12, static_cast<uint32_t>(lines.size()));
    OverwriteU32(out, UDiskHeaderBytes + 16, static_cast<uint32_t>(out.size() - UDiskHeaderBytes));
    WriteU32(CsvHeadBytes, out);
    for (uint32_t end : ends) WriteU32(end, out);
    return out;
}

void clsUDisk::SaveToFile(const std::string& path) { SaveOrThrow(path, FileImage()); }

void clsUDisk::SaveCsvToFile(const std::string& path, const std::string& delimiter) {
    SaveOrThrow(path, CsvFileImage(delimiter));
}

std::string clsUDisk::ReadSource() const {
    std::string bytes;
    // A regular file within the download limit, so its sizes fit the header's 32-bit fields.
    const platform::FileReadResult read = platform::ReadFileOfKind(Source, platform::FileKind::Download, bytes);
    if (read.Status == platform::ReadStatus::Missing || read.Status == platform::ReadStatus::Unreadable)
        throw UDiskError("Cannot open file \"" + platform::FileNameInText(Source) + "\".");
    if (!read.ok()) throw UDiskError(read.Message);
    return bytes;
}

void clsUDisk::FillHeader(const std::string& name, uint16_t type, int id, uint32_t value32,
                          uint8_t value8Last) {
    // The name field keeps room for its 0x00: longer names are cut to 255 bytes.
    size_t length = std::min<size_t>(name.size(), UDiskMaxNameBytes);
    std::memcpy(Header.Name, name.data(), length);
    Header.Name[length] = 0x00;
    std::memcpy(Header.Tag, "LABEL", 6);
    Header.DataSize = static_cast<uint32_t>(Data.size());
    Header.FileSize = static_cast<uint32_t>(Data.size() + UDiskHeaderBytes);
    Header.Type = type;
    if (id >= 0) Header.Id = static_cast<uint16_t>(id);
    UDiskHeaderParams& p = Header.Params;
    p.Value32[0] = value32;
    p.Value32[1] = p.Value32[2] = p.Value32[3] = 0;
    std::fill(std::begin(p.Value16), std::end(p.Value16), uint16_t(0));
    p.Value8[0] = 0x00;
    p.Value8[1] = 0x80;
    p.Value8[2] = 0x80;
    p.Value8[3] = value8Last;
    Header.Signature = 0x55AA;
}

std::vector<std::string> SplitTextLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t p = 0;
    while (p < text.size()) {
        size_t end = text.find_first_of("\r\n", p);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(p, end - p));
        p = end;
        if (p < text.size() && text[p] == '\r') ++p;
        if (p < text.size() && text[p] == '\n') ++p;
    }
    return lines;
}

std::vector<std::string> SplitDelimitedLine(const std::string& text, char delimiter) {
    // A 0x00 byte ends the text, as it ends the class library's strings.
    const std::string line = text.substr(0, text.find('\0'));
    const char quote = '"';
    std::vector<std::string> fields;
    size_t p = 0;
    auto at = [&](size_t i) -> unsigned char { return i < line.size() ? line[i] : 0; };
    auto skipBlanks = [&] { while (IsBlank(at(p))) ++p; };
    skipBlanks();
    while (p < line.size()) {
        std::string field;
        if (line[p] == quote) {
            // Runs to the closing quote; a doubled quote stands for one. An unclosed quote
            // runs to the end of the line.
            ++p;
            while (p < line.size()) {
                if (line[p] == quote) {
                    if (at(p + 1) == quote) {
                        field += quote;
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                field += line[p++];
            }
        } else {
            size_t start = p;
            while (at(p) > ' ' && line[p] != delimiter) ++p;
            field = line.substr(start, p - start);
        }
        fields.push_back(field);
        skipBlanks();
        if (p < line.size() && line[p] == delimiter) {
            if (p + 1 == line.size()) fields.emplace_back();
            ++p;
            skipBlanks();
        }
    }
    return fields;
}

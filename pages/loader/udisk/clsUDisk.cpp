/*
 * Serializes a USB-disk object as a 512-byte header followed by a data part, either stored as is
 * or with the data part rewritten as a CSV table. ResetHeader starts the header all 0xFF, with
 * Value16 at 0x7FFF. FillHeader then sets the shared values and the sizes from Data, and
 * HeaderImage writes each field low byte first. Content and CsvContent return a size plus a
 * callback that makes the bytes only when a save runs, so Header and Data are read at that moment;
 * FileImage and CsvFileImage collect the same bytes into a string. The CSV path splits lines with
 * ForEachLine and fields with ScanDelimitedLine, streaming through BufferedPut.
 */
#include "pages/loader/udisk/clsUDisk.h"
#include "platform/CodePage.h"

#include "platform/FileRead.h"
#include "platform/FileSave.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// The 4 bytes "CSV\0" and four u32 values make 20 bytes; 76 zero bytes pad the table head to 96.
constexpr uint32_t CsvHeadBytes = 96;   // "CSV", 0, u32 1, three counts, 76 zero bytes

void SaveOrThrow(const std::string& path, const platform::FileContent& content) {
    std::string error;
    if (!platform::SaveFileReplacing(path, content, platform::FileAccess::KeepOrDefault, &error))
        throw UDiskError("Cannot create file \"" + platform::FileNameInText(path) + "\". " + error);
}

// Reserves the declared Size up front; the callback never fails, so the string holds every byte
// produced.
std::string Collected(const platform::FileContent& content) {
    std::string bytes;
    bytes.reserve(static_cast<size_t>(content.Size));
    content.Write([&bytes](const char* piece, size_t count) {
        bytes.append(piece, count);
        return true;
    });
    return bytes;
}

// Gathers small pieces into writes of 64 KiB; after a failed write it takes nothing more.
class BufferedPut {
public:
    explicit BufferedPut(const platform::FileContent::Put& put) : put_(put) { buffer_.reserve(kBufferBytes); }
    // With 60 KiB buffered, appending 10 KiB flushes the 60 and buffers the 10. A piece of 64 KiB
    // or more is passed straight to put after the flush.
    void Append(const char* bytes, size_t count) {
        if (!ok_) return;
        if (buffer_.size() + count > kBufferBytes) {
            Flush();
            if (ok_ && count >= kBufferBytes) ok_ = put_(bytes, count);
            // Returns after a failed put or a direct write; only a small piece falls through to be
            // buffered.
            if (!ok_ || count >= kBufferBytes) return;
        }
        buffer_.append(bytes, count);
    }
    void Append(const std::string& bytes) { Append(bytes.data(), bytes.size()); }
    // Little-endian: 0x12345678 is appended as 78 56 34 12.
    void U32(uint32_t value) {
        const char bytes[4] = {char(value & 0xFF), char((value >> 8) & 0xFF), char((value >> 16) & 0xFF),
                               char(value >> 24)};
        Append(bytes, 4);
    }
    void Zeros(uint64_t count) { Append(std::string(static_cast<size_t>(count), '\0')); }
    // The buffer is emptied even when the put fails, and ok_ stays false from then on.
    bool Flush() {
        if (ok_ && !buffer_.empty()) ok_ = put_(buffer_.data(), buffer_.size());
        buffer_.clear();
        return ok_;
    }

private:
    static constexpr size_t kBufferBytes = 64 * 1024;
    // Holds a reference, so the BufferedPut must not outlive the Put it was given; CsvContent
    // keeps it local to one write.
    const platform::FileContent::Put& put_;
    std::string buffer_;
    bool ok_ = true;
};

// 0 is excluded, so the 0 that at() returns past the end stops skipBlanks.
bool IsBlank(unsigned char c) { return c >= 1 && c <= 32; }

// Calls line with each line of text: a line ends at CR LF, CR or LF, and a line break at the
// very end adds no empty line.
template <class Line>
void ForEachLine(std::string_view text, Line&& line) {
    // "a\r\n\nb\r" yields "a", "", "b"; each break, whether CR LF, CR or LF, is consumed as one.
    size_t p = 0;
    while (p < text.size()) {
        size_t end = text.find_first_of("\r\n", p);
        if (end == std::string_view::npos) end = text.size();
        line(text.substr(p, end - p));
        p = end;
        if (p < text.size() && text[p] == '\r') ++p;
        if (p < text.size() && text[p] == '\n') ++p;
    }
}

// Walks the fields of one line by the class library's delimited-text rule. Each field's bytes go
// to piece, in one or more parts (a doubled quote inside a quoted field ends a part), and end is
// called once the field is complete.
template <class Piece, class End>
void ScanDelimitedLine(std::string_view text, char delimiter, Piece&& piece, End&& end) {
    // A 0x00 byte ends the text, as it ends the class library's strings.
    const std::string_view line = text.substr(0, text.find('\0'));
    const char quote = '"';
    size_t p = 0;
    auto at = [&](size_t i) -> unsigned char { return i < line.size() ? line[i] : 0; };
    auto skipBlanks = [&] { while (IsBlank(at(p))) ++p; };
    // With delimiter ',', the line a, "b""c", gives the three fields a, b"c and an empty one.
    skipBlanks();
    while (p < line.size()) {
        if (line[p] == quote) {
            // Runs to the closing quote; a doubled quote stands for one. An unclosed quote
            // runs to the end of the line.
            size_t start = ++p;
            for (;; ++p) {
                if (p == line.size()) {
                    piece(line.data() + start, p - start);
                    break;
                }
                if (line[p] != quote) continue;
                if (at(p + 1) == quote) {
                    // The piece runs through the first quote of the pair, so one quote is kept;
                    // the next part starts after the second quote.
                    piece(line.data() + start, p + 1 - start);   // one quote kept
                    start = p + 2;
                    ++p;
                    continue;
                }
                piece(line.data() + start, p - start);
                ++p;
                break;
            }
        } else {
            // An unquoted field stops at a blank or the delimiter; it may be empty, as between the
            // two commas in "a,,b".
            const size_t start = p;
            while (at(p) > ' ' && line[p] != delimiter) ++p;
            piece(line.data() + start, p - start);
        }
        end();
        skipBlanks();
        if (p < line.size() && line[p] == delimiter) {
            // Without this, the loop would end with no field after a trailing delimiter.
            if (p + 1 == line.size()) end();   // a delimiter at the very end: one empty field
            ++p;
            skipBlanks();
        }
    }
}

}  // namespace

clsUDisk::clsUDisk(const std::string& source) : Source(source) { ResetHeader(Header); }

// Every byte starts at 0xFF, so Name bytes after FillHeader's terminator and all unset fields are
// written as 0xFF.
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

// Built from two WriteU16 calls, so all widths share the same low-byte-first order.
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

// Writes field by field rather than copying the struct, so padding and host byte order do not
// reach the file.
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

std::string clsUDisk::FileImage() const { return Collected(Content()); }

std::string clsUDisk::CsvFileImage(const std::string& delimiter) const { return Collected(CsvContent(delimiter)); }

platform::FileContent clsUDisk::Content() const {
    // The callback captures this, so the content must be written while the object lives; the size
    // is fixed when Content is called.
    return {UDiskHeaderBytes + Data.size(), [this](const platform::FileContent::Put& put) {
                const std::string header = HeaderImage();
                return put(header.data(), header.size()) && put(Data.data(), Data.size());
            }};
}

platform::FileContent clsUDisk::CsvContent(const std::string& delimiter) const {
    // Only the first character counts: ";x" acts as ';'.
    const char delim = delimiter.empty() ? ',' : delimiter[0];
    // The counts stand before the field texts, and the offsets after them: the text is walked
    // once to count, and twice more while the table is written, so no field is held.
    uint64_t rows = 0, fields = 0, text = 0;
    uint32_t columns = 0;
    // Empty lines count as rows with no fields. columns ends as the field count of the last line.
    ForEachLine(Data, [&](std::string_view line) {
        uint32_t inLine = 0;
        ScanDelimitedLine(line, delim, [&](const char*, size_t count) { text += count; }, [&] { ++inLine; });
        ++rows;
        fields += inLine;
        columns = inLine;
    });
    // The text is padded to a multiple of 16, with a full 16 when it is already one: text 4 gives
    // fill 12, text 32 gives fill 16.
    const uint64_t fill = 16 - text % 16;
    // Data "a,b\r\nc,d" gives rows 2, fields 4, text 4 and fill 12, so the size is 512 + 96 + 4 +
    // 12 + 4 * 5 = 644.
    const uint64_t size = UDiskHeaderBytes + CsvHeadBytes + text + fill + 4 * (fields + 1);
    return {size, [this, delim, rows, columns, text, fill](const platform::FileContent::Put& put) {
                BufferedPut out(put);
                out.Append(HeaderImage());
                out.Append(std::string("CSV\0", 4));
                // The fourth value is the table's offset from the start of the CSV part: 96 + 4 +
                // 12 = 112 in the example above.
                for (uint64_t value : {uint64_t(1), uint64_t(columns), rows, CsvHeadBytes + text + fill})
                    out.U32(static_cast<uint32_t>(value));
                out.Zeros(CsvHeadBytes - 20);
                auto noEnd = [] {};
                ForEachLine(Data, [&](std::string_view line) {
                    ScanDelimitedLine(line, delim, [&](const char* bytes, size_t count) { out.Append(bytes, count); },
                                      noEnd);
                });
                out.Zeros(fill);
                // fields + 1 offsets: the first is 96, then one after each field ends, giving 96
                // 97 98 99 100 in the example.
                uint64_t end = CsvHeadBytes;
                out.U32(static_cast<uint32_t>(end));
                ForEachLine(Data, [&](std::string_view line) {
                    ScanDelimitedLine(line, delim, [&](const char*, size_t count) { end += count; },
                                      [&] { out.U32(static_cast<uint32_t>(end)); });
                });
                return out.Flush();
            }};
}

void clsUDisk::SaveToFile(const std::string& path) { SaveOrThrow(path, Content()); }

void clsUDisk::SaveCsvToFile(const std::string& path, const std::string& delimiter) {
    SaveOrThrow(path, CsvContent(delimiter));
}

std::string clsUDisk::ReadSource(platform::FileKind kind) const {
    std::string bytes;
    // A regular file within its kind's limit, so its sizes fit the header's 32-bit fields.
    const platform::FileReadResult read = platform::ReadFileOfKind(Source, kind, bytes);
    // A missing or unreadable source gets a generic message; other failures pass on the reader's
    // own message.
    if (read.Status == platform::ReadStatus::Missing || read.Status == platform::ReadStatus::Unreadable)
        throw UDiskError("Cannot open file \"" + platform::FileNameInText(Source) + "\".");
    if (!read.ok()) throw UDiskError(read.Message);
    return bytes;
}

void clsUDisk::FillHeader(const std::string& name, uint16_t type, int id, uint32_t value32,
                          uint8_t value8Last) {
    // The name field keeps room for its 0x00: longer names are cut to 255 bytes.
    size_t length = std::min<size_t>(name.size(), UDiskMaxNameBytes);
    // The Name bytes after the 0x00 keep their 0xFF from ResetHeader.
    std::memcpy(Header.Name, name.data(), length);
    Header.Name[length] = 0x00;
    std::memcpy(Header.Tag, "LABEL", 6);
    // Both sizes come from Data now, so Data must be complete before this call.
    Header.DataSize = static_cast<uint32_t>(Data.size());
    Header.FileSize = static_cast<uint32_t>(Data.size() + UDiskHeaderBytes);
    Header.Type = type;
    // A negative id leaves the 0xFFFF that ResetHeader put there.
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

std::vector<std::string> SplitDelimitedLine(const std::string& text, char delimiter) {
    std::vector<std::string> fields;
    std::string field;
    // The field is moved into the vector and then cleared, so the next field starts from an empty
    // string.
    ScanDelimitedLine(text, delimiter, [&](const char* bytes, size_t count) { field.append(bytes, count); },
                      [&] { fields.push_back(std::move(field)); field.clear(); });
    return fields;
}

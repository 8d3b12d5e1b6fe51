#pragma once
// The suite's INI file: sections of "key=value" lines, read and written the way the Windows
// profile functions do it, which the settings, language, port-setting and button files rely on.
//
// - Section and key names compare without regard to ASCII letter case; the first of two equal
//   sections or keys is the one read and written.
// - Values are read without leading and trailing blanks; a value enclosed in a matching pair of
//   double or single quotes is read without them. A default returned for a missing key loses its
//   trailing blanks.
// - Integers read like StrToIntDef (decimal, "$" or "0x" hex), booleans as "integer != 0";
//   a missing key or a value that is not a number reads as the default.
// - Lines end in CR LF when written, or in LF alone when the file being replaced used LF alone
//   throughout; both are accepted when read.
// - Keys and sections keep their file order; a new key goes to the end of its section, a new
//   section to the end of the file. Comment lines (";") and other lines are kept as they are.
// - A value written with CR, LF or NUL bytes has each replaced by a blank, so no value can add
//   keys or sections. A value that would lose its enclosing quotes on reading is written inside
//   one more pair, so it reads back as written.
// - Saving writes a temporary file beside the file and renames it over the old one: the old file
//   is never deleted or truncated first. With OwnerOnly the saved file is readable by its owner
//   only (0600); otherwise an existing file keeps its permission bits. A write-protected file is
//   not replaced; a writable file in a folder that takes no temporary file is written in place.
//   A refused save raises "Unable to write to <file name>: " and the reason.
// - Reading takes regular files only and never waits: a FIFO or device reads as an empty file.
//   A file above its kind's size limit, or one that may not be read, reads as an empty file
//   too. An existing file that could not be read is never saved over (its keys would be lost):
//   LoadError() tells why. Nor is a file saved above its kind's size limit.
// - Reading is linear in the file's size: consecutive comment and other lines are kept as one
//   block, and lookups go through an index built once after the lines change.
// - In write-through mode (the default, as the profile functions work) every write reaches the
//   disk at once. Buffered mode keeps writes in memory until UpdateFile().
// Bytes are kept as they are: no code page conversion happens here.
#include "platform/FileRead.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Raised when the file cannot be written: "Unable to write to <file name>".
class IniFileError : public std::runtime_error {
public:
    explicit IniFileError(const std::string& message) : std::runtime_error(message) {}
};

class IniFile {
public:
    enum class Content { Load, Empty };   // Empty: start from nothing, whatever the file holds
    enum class Writes { WriteThrough, Buffered };

    // Reads the file if it exists and is readable; a missing or unreadable file is an empty one.
    // Empty still looks at an existing file: one that cannot be read is not saved over, and
    // the save keeps its line ends.
    explicit IniFile(const std::string& fileName, Content content = Content::Load,
                     Writes writes = Writes::WriteThrough,
                     platform::FileKind kind = platform::FileKind::Settings);

    // Why an existing file was not read (too large, not a regular file, unreadable); empty
    // when it was read or does not exist.
    const std::string& LoadError() const { return loadError_; }

    const std::string& FileName() const { return fileName_; }
    // Saved files are created (and re-saved) readable by their owner only.
    void SetOwnerOnly(bool ownerOnly) { ownerOnly_ = ownerOnly; }

    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) const;
    int ReadInteger(const std::string& section, const std::string& key, int defaultValue) const;
    bool ReadBool(const std::string& section, const std::string& key, bool defaultValue) const;

    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, int value);
    void WriteBool(const std::string& section, const std::string& key, bool value);

    bool SectionExists(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& key) const;
    std::vector<std::string> ReadSections() const;                           // in file order
    std::vector<std::string> ReadSection(const std::string& section) const;  // key names, in order
    std::vector<std::string> ReadSectionValues(const std::string& section) const;  // "key=value"
    void EraseSection(const std::string& section);
    void DeleteKey(const std::string& section, const std::string& key);

    // Writes the whole file (temporary file + rename). Throws IniFileError on failure, and for a
    // file that could not be read or whose text is above its kind's size limit.
    void UpdateFile();
    // The file's text as it would be saved (CR LF line ends, or the LF of the file read).
    std::string Text() const;

private:
    enum Kind : uint8_t { Other = 0, Header = 1, KeyLine = 2 };
    struct Line {
        // The line as read or written, without its line end. An Other record holds one or
        // more consecutive lines joined by LF (no line itself holds an LF).
        std::string text;
        Kind kind = Other;
    };
    struct IndexEntry {
        uint64_t hash;
        uint32_t line;
        uint32_t header;   // key lines: the header of their section
    };
    // Index of the header line of the section, or -1.
    int FindSection(const std::string& section) const;
    // Index of the key line within the section starting at header index, or -1.
    int FindKey(int header, const std::string& key) const;
    // One past the last line that belongs to the section starting at header index.
    int SectionEnd(int header) const;
    // Index after the last non-blank line of the section (where a new key goes); splits a
    // block of other lines whose last lines are blank.
    int InsertPoint(int header);
    void Changed();
    void Parse(const std::string& text);
    void BuildIndex() const;
    void Invalidate() { indexed_ = false; }

    std::string fileName_;
    Writes writes_;
    platform::FileKind kind_;
    std::string lineEnd_ = "\r\n";
    bool ownerOnly_ = false;
    bool keepFile_ = false;    // an existing file that could not be read: never saved over
    std::string loadError_;
    std::vector<Line> lines_;
    mutable bool indexed_ = false;
    mutable std::vector<IndexEntry> sectionIndex_;   // by hash, then line
    mutable std::vector<IndexEntry> keyIndex_;       // by hash, then line
};

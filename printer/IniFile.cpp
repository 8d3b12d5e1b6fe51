/*
 * Keeps an INI file as a vector of lines, each one a section header, a key line or an Other block
 * that gathers consecutive comment and blank lines joined by LF. Lookups use a hash index that
 * BuildIndex builds lazily. Section names are hashed case-insensitively, and each key's hash is
 * chained from its section's hash. The index is sorted so a binary search finds candidates, which
 * are then compared by name. Edits change lines_ in place and invalidate the index when line
 * positions move. Changed saves at once in write-through mode, and UpdateFile writes Text() with
 * the line end the file was read with.
 */
#include "printer/IniFile.h"

#include "platform/FileSave.h"
#include "printer/ConversionError.h"

#include <algorithm>
#include <unordered_set>

namespace {

// CR counts as blank, so a CR left inside a line is trimmed away.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view TrimView(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && IsBlank(text[b])) ++b;
    while (e > b && IsBlank(text[e - 1])) --e;
    return text.substr(b, e - b);
}

std::string TrimBlanks(const std::string& text) { return std::string(TrimView(text)); }

// Case folding is ASCII only, so names compare case-insensitively without depending on the locale,
// and all other bytes must match exactly.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

// FNV-1a over the lower-case bytes; a key's hash goes on from its section's.
constexpr uint64_t kHashStart = 1469598103934665603ull;
// Chaining a key from its section's hash lets one sorted index serve every section. Collisions are
// still possible, so callers always compare the names as well.
uint64_t HashName(std::string_view name, uint64_t hash = kHashStart) {
    for (char c : name) {
        hash ^= static_cast<unsigned char>(LowerAscii(c));
        hash *= 1099511628211ull;
    }
    hash ^= 0x100;   // ends the name, so "ab"+"c" and "a"+"bc" differ
    hash *= 1099511628211ull;
    return hash;
}

// Both ends must be the same quote character: 'a' is a pair, while 'a" and a lone quote are not.
bool QuotedPair(std::string_view text) {
    return text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front();
}

// The value as the profile functions return it: blanks cut, one enclosing quote pair removed.
std::string_view ValueAsRead(std::string_view raw) {
    std::string_view value = TrimView(raw);
    // Only one pair is removed, so ""x"" reads as "x".
    if (QuotedPair(value)) value = value.substr(1, value.size() - 2);
    return value;
}

// The name of a section header line.
std::string_view SectionNameOf(std::string_view text) {
    std::string_view trimmed = TrimView(text);
    size_t close = trimmed.find(']');
    // "[ Main ] ;c" gives "Main", and with no ']' the rest of the line is the name. This is only
    // called on Header lines, which always start with '['.
    return TrimView(trimmed.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
}

// Key name and value of a key line.
std::string_view KeyNameOf(std::string_view text) {
    std::string_view trimmed = TrimView(text);
    // Splits at the first '=', so "a = b=c" has the name "a" and the value "b=c".
    return TrimView(trimmed.substr(0, trimmed.find('=')));
}

std::string_view KeyValueOf(std::string_view text) {
    std::string_view trimmed = TrimView(text);
    return ValueAsRead(trimmed.substr(trimmed.find('=') + 1));
}

bool IsBlankText(std::string_view text) { return TrimView(text).empty(); }

// Where the trailing blank lines of a block of LF-joined lines begin: the index of the LF
// before the first of them, the block's size when its last line is not blank, npos when every
// line is blank.
size_t BlankTailStart(std::string_view block) {
    // Worked case: the block "x\n\n " holds the lines "x", "" and " ". The scan steps back over "
    // " and "", stops at "x" and returns 1, the index of the LF after "x".
    size_t end = block.size();
    size_t tail = block.size();
    for (;;) {
        const size_t lf = end == 0 ? std::string_view::npos : block.rfind('\n', end - 1);
        const size_t from = lf == std::string_view::npos ? 0 : lf + 1;
        if (!IsBlankText(block.substr(from, end - from))) return tail;
        if (lf == std::string_view::npos) return std::string_view::npos;
        tail = end = lf;
    }
}

// The value as it goes into the file: no line breaks or NULs, and quoted once more when reading
// would otherwise take its own enclosing quotes away.
std::string ValueAsWritten(const std::string& value) {
    std::string text = value;
    for (char& c : text)
        if (c == '\r' || c == '\n' || c == '\0') c = ' ';
    // A value "q" written with its quotes becomes ""q"", which ValueAsRead turns back into "q".
    if (QuotedPair(TrimView(text))) text = '"' + text + '"';
    return text;
}

void CheckName(const std::string& name, bool section) {
    // The NUL needs the explicit length 3. A section name holding ']' would end its header early.
    // A key that holds '=', is blank, or starts with '[' or ';' would be read back as another key,
    // a header or a comment.
    bool bad = name.find_first_of(std::string("\r\n\0", 3)) != std::string::npos ||
               (section ? name.find(']') != std::string::npos
                        : (name.find('=') != std::string::npos || TrimBlanks(name).empty() ||
                           TrimBlanks(name)[0] == '[' || TrimBlanks(name)[0] == ';'));
    if (bad) throw std::invalid_argument("invalid INI " + std::string(section ? "section" : "key") + " name");
}

struct LowerHash {
    size_t operator()(std::string_view name) const { return static_cast<size_t>(HashName(name)); }
};
struct LowerEqual {
    // Sets built with these hold views into lines_, so they are only used within a single const
    // call.
    bool operator()(std::string_view a, std::string_view b) const { return SameName(a, b); }
};
using NameSet = std::unordered_set<std::string_view, LowerHash, LowerEqual>;

}  // namespace

IniFile::IniFile(const std::string& fileName, Content content, Writes writes, platform::FileKind kind)
    : fileName_(fileName), writes_(writes), kind_(kind) {
    // An existing file is read even when its contents are not wanted: one that cannot be read
    // is never saved over, and a save keeps its line ends.
    std::string text;
    const platform::FileReadResult read = platform::ReadFileOfKind(fileName_, kind, text);
    if (read.ok()) {
        // LF alone is used only when the file has LFs and no CR LF anywhere; a file with both
        // keeps the default line end.
        if (text.find('\n') != std::string::npos && text.find("\r\n") == std::string::npos) lineEnd_ = "\n";
        if (content == Content::Load) Parse(text);
    } else if (read.Status != platform::ReadStatus::Missing) {
        loadError_ = read.Message;
        keepFile_ = true;
    }
}

void IniFile::Parse(const std::string& text) {
    size_t pos = 0;
    // A final LF adds no empty line. Text ends every line with the line end, so a file without a
    // final line break gains one when saved.
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + pos, end - pos);
        // The CR of a CR LF ending is dropped before the line is classified, and Text puts it
        // back.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        pos = end + 1;
        std::string_view trimmed = TrimView(line);
        Kind kind = Other;
        // Any line starting with '[' is a header, even without a ']'. A key line needs an '=' and
        // must not start with ';'.
        if (!trimmed.empty() && trimmed[0] == '[')
            kind = Header;
        else if (!trimmed.empty() && trimmed[0] != ';' && trimmed.find('=') != std::string_view::npos)
            kind = KeyLine;
        // Consecutive Other lines share one block joined with LF. InsertPoint can split that
        // block, and Text expands it again.
        if (kind == Other && !lines_.empty() && lines_.back().kind == Other) {
            lines_.back().text += '\n';
            lines_.back().text += line;
        } else {
            lines_.push_back(Line{std::string(line), kind});
        }
    }
    Invalidate();
}

void IniFile::BuildIndex() const {
    if (indexed_) return;
    sectionIndex_.clear();
    keyIndex_.clear();
    uint32_t header = 0;
    uint64_t sectionHash = 0;
    bool inSection = false;
    // Key lines before the first header are not indexed, so no lookup finds them.
    for (size_t i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        if (line.kind == Header) {
            header = static_cast<uint32_t>(i);
            sectionHash = HashName(SectionNameOf(line.text));
            inSection = true;
            sectionIndex_.push_back({sectionHash, header, header});
        } else if (line.kind == KeyLine && inSection) {
            keyIndex_.push_back({HashName(KeyNameOf(line.text), sectionHash), static_cast<uint32_t>(i), header});
        }
    }
    // Equal hashes are kept in file order, so among duplicate names the earliest line is met
    // first.
    auto order = [](const IndexEntry& a, const IndexEntry& b) {
        return a.hash != b.hash ? a.hash < b.hash : a.line < b.line;
    };
    std::sort(sectionIndex_.begin(), sectionIndex_.end(), order);
    std::sort(keyIndex_.begin(), keyIndex_.end(), order);
    sectionIndex_.shrink_to_fit();
    keyIndex_.shrink_to_fit();
    indexed_ = true;
}

int IniFile::FindSection(const std::string& section) const {
    BuildIndex();
    const std::string_view name = TrimView(section);
    const uint64_t hash = HashName(name);
    auto it = std::lower_bound(sectionIndex_.begin(), sectionIndex_.end(), hash,
                               [](const IndexEntry& e, uint64_t h) { return e.hash < h; });
    // Duplicate section names resolve to the first header.
    for (; it != sectionIndex_.end() && it->hash == hash; ++it)
        if (SameName(SectionNameOf(lines_[it->line].text), name)) return static_cast<int>(it->line);
    return -1;
}

int IniFile::SectionEnd(int header) const {
    size_t i = static_cast<size_t>(header) + 1;
    while (i < lines_.size() && lines_[i].kind != Header) ++i;
    return static_cast<int>(i);
}

int IniFile::FindKey(int header, const std::string& key) const {
    // Lets FindKey(FindSection(...)) pass a missing section through as -1.
    if (header < 0) return -1;
    BuildIndex();
    const std::string_view name = TrimView(key);
    const uint64_t hash = HashName(name, HashName(SectionNameOf(lines_[header].text)));
    auto it = std::lower_bound(keyIndex_.begin(), keyIndex_.end(), hash,
                               [](const IndexEntry& e, uint64_t h) { return e.hash < h; });
    for (; it != keyIndex_.end() && it->hash == hash; ++it)
        if (it->header == static_cast<uint32_t>(header) && SameName(KeyNameOf(lines_[it->line].text), name))
            return static_cast<int>(it->line);
    return -1;
}

// Example: given "[S]", "k=1", a block ";note\n" and "[T]", the block is split into ";note" and
// "". The new key goes between them, so it follows the comment and the blank line still separates
// the sections.
int IniFile::InsertPoint(int header) {
    int i = SectionEnd(header);
    // Walks back over the Other blocks at the end of the section, never past the first line after
    // the header.
    while (i > header + 1 && lines_[i - 1].kind == Other) {
        std::string& block = lines_[i - 1].text;
        const size_t tail = BlankTailStart(block);
        if (tail == std::string::npos) {   // a block of blank lines only
            --i;
            continue;
        }
        if (tail == block.size()) return i;   // its last line is not blank
        // The block's trailing blank lines stay after the new key.
        Line blanks{block.substr(tail + 1), Other};
        block.resize(tail);
        lines_.insert(lines_.begin() + i, std::move(blanks));
        Invalidate();
        return i;
    }
    return i;
}

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& defaultValue) const {
    int k = FindKey(FindSection(section), key);
    if (k >= 0) return std::string(KeyValueOf(lines_[k].text));
    std::string fallback = defaultValue;
    while (!fallback.empty() && fallback.back() == ' ') fallback.pop_back();
    return fallback;
}

int IniFile::ReadInteger(const std::string& section, const std::string& key, int defaultValue) const {
    // A missing key and text that is not an integer both give the default, and "$10" reads as 16.
    return StrToIntDef(ReadString(section, key, ""), defaultValue);
}

bool IniFile::ReadBool(const std::string& section, const std::string& key, bool defaultValue) const {
    // Any nonzero integer counts as true, and "yes" gives the default.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    // Names are checked before anything changes, so a bad name throws and leaves lines_ as they
    // were.
    CheckName(section, true);
    CheckName(key, false);
    Line line{TrimBlanks(key) + "=" + ValueAsWritten(value), KeyLine};
    int header = FindSection(section);
    if (header < 0) {
        // A new section is added at the end of the file.
        lines_.push_back(Line{"[" + TrimBlanks(section) + "]", Header});
        lines_.push_back(std::move(line));
        Invalidate();
    } else if (int k = FindKey(header, key); k >= 0) {
        lines_[k] = std::move(line);   // same name at the same place: the index holds
    } else {
        const int at = InsertPoint(header);
        lines_.insert(lines_.begin() + at, std::move(line));
        Invalidate();
    }
    // lines_ already hold the edit when Changed saves, so if the save throws the edit stays in
    // memory.
    Changed();
}

void IniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
    WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

bool IniFile::SectionExists(const std::string& section) const { return FindSection(section) >= 0; }

bool IniFile::ValueExists(const std::string& section, const std::string& key) const {
    return FindKey(FindSection(section), key) >= 0;
}

std::vector<std::string> IniFile::ReadSections() const {
    std::vector<std::string> names;
    NameSet seen;
    // Duplicates are compared case-insensitively, and the first spelling is kept, in file order.
    for (const Line& line : lines_)
        if (line.kind == Header && seen.insert(SectionNameOf(line.text)).second)
            names.emplace_back(SectionNameOf(line.text));
    return names;
}

std::vector<std::string> IniFile::ReadSection(const std::string& section) const {
    std::vector<std::string> keys;
    int header = FindSection(section);
    // Only the first section of that name is listed.
    if (header < 0) return keys;
    NameSet seen;
    int end = SectionEnd(header);
    for (int i = header + 1; i < end; ++i)
        if (lines_[i].kind == KeyLine && seen.insert(KeyNameOf(lines_[i].text)).second)
            keys.emplace_back(KeyNameOf(lines_[i].text));
    return keys;
}

std::vector<std::string> IniFile::ReadSectionValues(const std::string& section) const {
    std::vector<std::string> values;
    // ReadString resolves each name to its first occurrence, so a repeated key lists its first
    // value.
    for (const std::string& key : ReadSection(section)) values.push_back(key + "=" + ReadString(section, key, ""));
    return values;
}

void IniFile::EraseSection(const std::string& section) {
    int header = FindSection(section);
    if (header < 0) return;
    // Removes only the first section of that name, so a later section with the same name becomes
    // the one found.
    lines_.erase(lines_.begin() + header, lines_.begin() + SectionEnd(header));
    Invalidate();
    Changed();
}

void IniFile::DeleteKey(const std::string& section, const std::string& key) {
    int k = FindKey(FindSection(section), key);
    if (k < 0) return;
    // Only the first occurrence is removed, so a later duplicate key becomes the value read.
    lines_.erase(lines_.begin() + k);
    Invalidate();
    Changed();
}

std::string IniFile::Text() const {
    std::string text;
    for (const Line& line : lines_) {
        if (line.kind != Other || lineEnd_ == "\n") {
            text += line.text;
        } else {
            for (char c : line.text) {
                // Each LF inside an Other block gets its CR back when the file uses CR LF.
                if (c == '\n') text += '\r';
                text += c;
            }
        }
        text += lineEnd_;
    }
    return text;
}

void IniFile::UpdateFile() {
    const std::string refused = "Unable to write to " + fileName_ + ": ";
    // A file that could not be read would lose every key it holds.
    if (keepFile_) throw IniFileError(refused + "it could not be read, so it is kept as it is. " + loadError_);
    const std::string text = Text();
    // Nor is a file written that its next read would refuse.
    if (text.size() > platform::FileKindLimit(kind_))
        throw IniFileError(refused + "it would be larger than " + platform::FileKindLimitText(kind_) + ", the most a " +
                           platform::FileKindName(kind_) + " may hold");
    auto access = ownerOnly_ ? platform::FileAccess::OwnerOnly : platform::FileAccess::KeepOrDefault;
    std::string error;
    if (!platform::SaveFileReplacing(fileName_, text, access, &error)) throw IniFileError(refused + error);
}

void IniFile::Changed() {
    // In other write modes edits stay in memory until UpdateFile is called.
    if (writes_ == Writes::WriteThrough) UpdateFile();
}

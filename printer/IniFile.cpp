#include "printer/IniFile.h"

#include "platform/FileSave.h"
#include "printer/ConversionError.h"

#include <algorithm>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string TrimBlanks(const std::string& text) {
    size_t b = 0, e = text.size();
    while (b < e && IsBlank(text[b])) ++b;
    while (e > b && IsBlank(text[e - 1])) --e;
    return text.substr(b, e - b);
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

bool QuotedPair(const std::string& text) {
    return text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front();
}

// The value as the profile functions return it: blanks cut, one enclosing quote pair removed.
std::string ValueAsRead(const std::string& raw) {
    std::string value = TrimBlanks(raw);
    if (QuotedPair(value)) value = value.substr(1, value.size() - 2);
    return value;
}

// The value as it goes into the file: no line breaks or NULs, and quoted once more when reading
// would otherwise take its own enclosing quotes away.
std::string ValueAsWritten(const std::string& value) {
    std::string text = value;
    for (char& c : text)
        if (c == '\r' || c == '\n' || c == '\0') c = ' ';
    if (QuotedPair(TrimBlanks(text))) text = '"' + text + '"';
    return text;
}

void CheckName(const std::string& name, bool section) {
    bool bad = name.find_first_of(std::string("\r\n\0", 3)) != std::string::npos ||
               (section ? name.find(']') != std::string::npos
                        : (name.find('=') != std::string::npos || TrimBlanks(name).empty() ||
                           TrimBlanks(name)[0] == '[' || TrimBlanks(name)[0] == ';'));
    if (bad) throw std::invalid_argument("invalid INI " + std::string(section ? "section" : "key") + " name");
}

}  // namespace

IniFile::IniFile(const std::string& fileName, Content content, Writes writes)
    : fileName_(fileName), writes_(writes) {
    std::string text;
    if (content == Content::Load && platform::ReadWholeFile(fileName_, text)) Parse(text);
}

void IniFile::Parse(const std::string& text) {
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        Line line;
        line.text = text.substr(pos, end - pos);
        if (!line.text.empty() && line.text.back() == '\r') line.text.pop_back();
        pos = end + 1;
        std::string trimmed = TrimBlanks(line.text);
        if (!trimmed.empty() && trimmed[0] == '[') {
            line.kind = 1;
            size_t close = trimmed.find(']');
            line.name = TrimBlanks(trimmed.substr(1, close == std::string::npos ? std::string::npos : close - 1));
        } else if (!trimmed.empty() && trimmed[0] != ';') {
            size_t eq = trimmed.find('=');
            if (eq != std::string::npos) {
                line.kind = 2;
                line.name = TrimBlanks(trimmed.substr(0, eq));
                line.value = ValueAsRead(trimmed.substr(eq + 1));
            }
        }
        lines_.push_back(std::move(line));
    }
}

int IniFile::FindSection(const std::string& section) const {
    std::string name = TrimBlanks(section);
    for (size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == 1 && SameName(lines_[i].name, name)) return static_cast<int>(i);
    return -1;
}

int IniFile::SectionEnd(int header) const {
    size_t i = static_cast<size_t>(header) + 1;
    while (i < lines_.size() && lines_[i].kind != 1) ++i;
    return static_cast<int>(i);
}

int IniFile::FindKey(int header, const std::string& key) const {
    if (header < 0) return -1;
    std::string name = TrimBlanks(key);
    int end = SectionEnd(header);
    for (int i = header + 1; i < end; ++i)
        if (lines_[i].kind == 2 && SameName(lines_[i].name, name)) return i;
    return -1;
}

int IniFile::InsertPoint(int header) const {
    int i = SectionEnd(header);
    while (i > header + 1 && TrimBlanks(lines_[i - 1].text).empty()) --i;
    return i;
}

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& defaultValue) const {
    int k = FindKey(FindSection(section), key);
    if (k >= 0) return lines_[k].value;
    std::string fallback = defaultValue;
    while (!fallback.empty() && fallback.back() == ' ') fallback.pop_back();
    return fallback;
}

int IniFile::ReadInteger(const std::string& section, const std::string& key, int defaultValue) const {
    return StrToIntDef(ReadString(section, key, ""), defaultValue);
}

bool IniFile::ReadBool(const std::string& section, const std::string& key, bool defaultValue) const {
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    CheckName(section, true);
    CheckName(key, false);
    Line line;
    line.kind = 2;
    line.name = TrimBlanks(key);
    line.text = line.name + "=" + ValueAsWritten(value);
    line.value = ValueAsRead(line.text.substr(line.name.size() + 1));
    int header = FindSection(section);
    if (header < 0) {
        Line head;
        head.kind = 1;
        head.name = TrimBlanks(section);
        head.text = "[" + head.name + "]";
        lines_.push_back(std::move(head));
        lines_.push_back(std::move(line));
    } else if (int k = FindKey(header, key); k >= 0) {
        lines_[k] = std::move(line);
    } else {
        lines_.insert(lines_.begin() + InsertPoint(header), std::move(line));
    }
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
    for (const Line& line : lines_)
        if (line.kind == 1 && std::none_of(names.begin(), names.end(),
                                           [&](const std::string& n) { return SameName(n, line.name); }))
            names.push_back(line.name);
    return names;
}

std::vector<std::string> IniFile::ReadSection(const std::string& section) const {
    std::vector<std::string> keys;
    int header = FindSection(section);
    if (header < 0) return keys;
    int end = SectionEnd(header);
    for (int i = header + 1; i < end; ++i)
        if (lines_[i].kind == 2 && std::none_of(keys.begin(), keys.end(),
                                                [&](const std::string& n) { return SameName(n, lines_[i].name); }))
            keys.push_back(lines_[i].name);
    return keys;
}

std::vector<std::string> IniFile::ReadSectionValues(const std::string& section) const {
    std::vector<std::string> values;
    for (const std::string& key : ReadSection(section)) values.push_back(key + "=" + ReadString(section, key, ""));
    return values;
}

void IniFile::EraseSection(const std::string& section) {
    int header = FindSection(section);
    if (header < 0) return;
    lines_.erase(lines_.begin() + header, lines_.begin() + SectionEnd(header));
    Changed();
}

void IniFile::DeleteKey(const std::string& section, const std::string& key) {
    int k = FindKey(FindSection(section), key);
    if (k < 0) return;
    lines_.erase(lines_.begin() + k);
    Changed();
}

std::string IniFile::Text() const {
    std::string text;
    for (const Line& line : lines_) {
        text += line.text;
        text += "\r\n";
    }
    return text;
}

void IniFile::UpdateFile() {
    auto access = ownerOnly_ ? platform::FileAccess::OwnerOnly : platform::FileAccess::KeepOrDefault;
    if (!platform::SaveFileReplacing(fileName_, Text(), access)) throw IniFileError("Unable to write to " + fileName_);
}

void IniFile::Changed() {
    if (writes_ == Writes::WriteThrough) UpdateFile();
}

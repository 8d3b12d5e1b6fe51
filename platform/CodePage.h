#pragma once
// 8-bit code page conversion (glibc iconv). The logic keeps bytes; only the GUI edge
// converts, with one configured code page.
#include <functional>
#include <string>

namespace platform {

// The configured 8-bit code page of the GUI edge (iconv name); default "CP1252".
std::string GuiCodePage();
void SetGuiCodePage(const std::string& iconvName);

// Bytes in the code page to UTF-8; bytes the code page does not define become U+FFFD.
std::string ToUtf8(const std::string& bytes, const std::string& codePage);
// UTF-8 to the code page; characters it cannot hold become '?'.
std::string FromUtf8(const std::string& utf8, const std::string& codePage);

// Reversible conversion for text that goes into a widget and may come back: every byte
// sequence decodes to characters that encode to the same bytes again. A byte the code page
// leaves undefined becomes a stand-in: U+0080..U+009F for an undefined byte 0x80..0x9F (as
// Windows shows them), otherwise U+EF00 + the byte (private use). A double-byte pair that is
// invalid, or that the code page would write back differently, becomes one stand-in per byte.
std::u32string DecodeBytes(const std::string& bytes, const std::string& codePage);
// Characters to bytes; stand-ins give their byte back; a character the code page cannot
// hold becomes '?'.
std::string EncodeText(const std::u32string& text, const std::string& codePage);

// Text that must reach the printer in the code page without stand-ins or '?': a name made
// from a file name. `ok` when the code page holds every character (iconv converts it without
// a substitute and its bytes read back as a character of the code page); otherwise `missing` lists the characters the code page lacks (UTF-8, each
// once, in order of first use) or `invalidInput` tells that the input is not valid UTF-8.
struct StrictText {
    bool ok = false;
    std::string bytes;
    std::string missing;
    bool invalidInput = false;
};
StrictText FromUtf8Strict(const std::string& utf8, const std::string& codePage);

// A file name or path (the file system's bytes, UTF-8) inside a text for the user, which is in
// the GUI code page: each character the code page holds becomes its bytes, any other '?';
// bytes that are not UTF-8 stay as they are.
std::string FileNameInText(const std::string& path);

// The system's reason for an error number, in the words of the user's locale, for a text in the
// GUI code page (converted from the locale's encoding; what the code page lacks becomes '?').
std::string SystemErrorText(int err);

// Strict UTF-8 decoding (no overlong forms, no surrogates, nothing above U+10FFFF); false
// when the bytes are not valid UTF-8.
bool DecodeUtf8(const std::string& utf8, std::u32string& chars);
// The character that starts at `at`, which moves past it; false (`at` unchanged) when no
// valid UTF-8 sequence starts there.
bool NextUtf8(const std::string& utf8, size_t& at, char32_t& c);
// One character as UTF-8.
std::string Utf8Of(char32_t c);

// The code page Windows would take as its ANSI code page for a system locale, from a POSIX
// locale name ("ru_RU.UTF-8", "sr_RS@latin", "zh_TW", "C"): "CP1251" and so on, "CP1252"
// for every other language.
std::string CodePageForLocale(const std::string& locale);

// An iconv name for a code page the user names: "1251", "cp1251" and "windows-1251" give
// "CP1251"; any other name iconv can convert is taken as it is; empty when iconv cannot.
std::string CodePageName(const std::string& name);

struct CodePageChoice {
    std::string codePage;   // iconv name
    std::string warning;    // one line for the user when the override was not usable
};

// The GUI code page as the program starts: MORVIN_CODEPAGE when it names a usable code page,
// else the locale's (the first set of LC_ALL, LC_CTYPE, LANG). `getenv` looks up a variable.
CodePageChoice ChooseCodePage(const std::function<const char*(const char*)>& getenv);

}  // namespace platform

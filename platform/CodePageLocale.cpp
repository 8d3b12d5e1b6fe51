// Which 8-bit code page the GUI uses: the one Windows would take as its ANSI code page for the
// machine's locale, unless the user names another.
#include "platform/CodePage.h"

#include <algorithm>
#include <cctype>
#include <iconv.h>

namespace platform {

namespace {

// Each byte goes through unsigned char, so bytes above 0x7F reach tolower as valid values.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Empty text is not digits, so a bare "cp" or "windows-" is not rewritten to "CP".
bool AllDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// The code page converts both ways and keeps ASCII as it is, as the logic's texts need.
bool Convertible(const std::string& name) {
    // Decoding into UTF-32LE is tried first; failure means iconv does not know the name.
    iconv_t toChars = iconv_open("UTF-32LE", name.c_str());
    if (toChars == reinterpret_cast<iconv_t>(-1)) return false;
    // The encoding direction only has to open; nothing is converted through it.
    iconv_t toBytes = iconv_open(name.c_str(), "UTF-32LE");
    bool ok = toBytes != reinterpret_cast<iconv_t>(-1);
    if (ok) {
        std::string ascii;
        // Bytes 0x01..0x7F, 127 of them; NUL is left out.
        for (int c = 1; c < 0x80; ++c) ascii += static_cast<char>(c);
        // UTF-32LE takes four bytes per character, so 127 characters fill exactly 508 bytes.
        std::string decoded(ascii.size() * 4, '\0');
        char* in = ascii.data();
        size_t inLeft = ascii.size();
        char* out = decoded.data();
        size_t outLeft = decoded.size();
        // outLeft == 0 requires the 127 bytes to yield exactly 127 characters, so a code page that
        // joins or splits ASCII bytes fails.
        ok = iconv(toChars, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1) && outLeft == 0;
        // Byte b must come back as b,0,0,0; 0x41 gives 41 00 00 00, U+0041.
        for (size_t i = 0; ok && i < ascii.size(); ++i)
            ok = decoded.compare(i * 4, 4, std::string{ascii[i], '\0', '\0', '\0'}) == 0;
        iconv_close(toBytes);
    }
    iconv_close(toChars);
    return ok;
}

}  // namespace

// "sr_RS@latin" gives language "sr", territory "rs", modifier "latin", so CP1250. "C" gives
// language "c", and "" gives "", both CP1252.
std::string CodePageForLocale(const std::string& locale) {
    // language[_territory][.codeset][@modifier]; the codeset does not matter here.
    const size_t languageEnd = locale.find_first_of("_.@");
    const std::string language = Lower(locale.substr(0, languageEnd));
    std::string territory;
    // A territory exists only when '_' is the first separator; "ru.UTF-8" has none.
    if (languageEnd != std::string::npos && locale[languageEnd] == '_') {
        const size_t end = locale.find_first_of(".@", languageEnd + 1);
        // "zh_TW.UTF-8": languageEnd 2, end 5, length 2 gives "tw"; with no '.' or '@' after it,
        // npos takes the rest.
        territory = Lower(locale.substr(languageEnd + 1, end == std::string::npos ? end : end - languageEnd - 1));
    }
    const size_t at = locale.find('@');
    const std::string modifier = at == std::string::npos ? std::string() : Lower(locale.substr(at + 1));

    // Languages written in Latin letters where a sister language uses Cyrillic, and back.
    if (language == "sr") return modifier == "latin" ? "CP1250" : "CP1251";
    if (language == "uz") return modifier == "cyrillic" ? "CP1251" : "CP1254";
    if (language == "zh")
        return territory == "tw" || territory == "hk" || territory == "mo" ? "CP950" : "CP936";
    // Each language appears once in the table, so the order of entries does not change the result.
    static const struct {
        const char* codePage;
        std::initializer_list<const char*> languages;
    } table[] = {
        {"CP1251", {"ru", "uk", "bg", "be", "mk", "kk", "ky", "mn", "tt"}},
        {"CP1250", {"pl", "cs", "sk", "hu", "ro", "hr", "sl", "bs", "sq"}},
        {"CP1253", {"el"}},
        {"CP1254", {"tr", "az"}},
        {"CP1255", {"he", "iw"}},
        {"CP1256", {"ar", "fa", "ur"}},
        {"CP1257", {"lt", "lv", "et"}},
        {"CP1258", {"vi"}},
        {"CP874", {"th"}},
        {"CP932", {"ja"}},
        {"CP949", {"ko"}},
    };
    for (const auto& entry : table)
        for (const char* name : entry.languages)
            if (language == name) return entry.codePage;
    return "CP1252";
}

std::string CodePageName(const std::string& name) {
    // Spaces and tabs are trimmed at both ends; all-blank input ends up empty.
    std::string n = name;
    n.erase(0, n.find_first_not_of(" \t"));
    n.erase(n.find_last_not_of(" \t") + 1);
    const std::string lower = Lower(n);
    // "1251", "Cp1251" and "Windows-1251" all give "CP1251"; the prefix check is case-blind.
    if (AllDigits(n))
        n = "CP" + n;
    else if (lower.rfind("cp", 0) == 0 && AllDigits(n.substr(2)))
        n = "CP" + n.substr(2);
    else if (lower.rfind("windows-", 0) == 0 && AllDigits(n.substr(8)))
        n = "CP" + n.substr(8);
    // Empty input never reaches iconv; a rewritten name iconv lacks, such as an unknown "CP"
    // number, still gives empty.
    return !n.empty() && Convertible(n) ? n : std::string();
}

CodePageChoice ChooseCodePage(const std::function<const char*(const char*)>& getenv) {
    // An unset variable and a set-but-empty one both give "", so an empty LC_ALL falls through to
    // LC_CTYPE.
    auto value = [&](const char* variable) {
        const char* v = getenv(variable);
        return v ? std::string(v) : std::string();
    };
    // As the C library picks the locale of character handling: the first that is set.
    std::string locale = value("LC_ALL");
    if (locale.empty()) locale = value("LC_CTYPE");
    if (locale.empty()) locale = value("LANG");
    // The locale's choice is made first, so the warning can name the code page kept.
    CodePageChoice choice{CodePageForLocale(locale), {}};
    const std::string wanted = value("MORVIN_CODEPAGE");
    // An unset or empty override gives no warning.
    if (wanted.empty()) return choice;
    const std::string named = CodePageName(wanted);
    // A usable override replaces the locale's code page; otherwise the raw value is quoted in the
    // warning.
    if (!named.empty())
        choice.codePage = named;
    else
        choice.warning = "MORVIN_CODEPAGE=" + wanted + " is not a code page this system converts; using " +
                         choice.codePage + ".";
    return choice;
}

}  // namespace platform

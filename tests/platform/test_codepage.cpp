// The 8-bit code page of the GUI edge: reversible conversion and the choice from the locale.
#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using platform::DecodeBytes;
using platform::EncodeText;

// Code pages the tests treat as one byte per character: each of the 256 bytes must decode to
// exactly one character.
const char* const kSingleByte[] = {"CP1252", "CP1250", "CP1251", "CP1253", "CP1254",
                                   "CP1255", "CP1256", "CP1257", "CP1258", "CP874"};
// Code pages where a byte can lead a two-byte pair, so single bytes get no one-character check.
const char* const kDoubleByte[] = {"CP932", "CP936", "CP949", "CP950"};

// Formats bytes for failure messages as upper-case hex, each byte followed by a space; for example
// byte 0xC5 gives "C5 " (0xC5 >> 4 is 12, 0xC5 & 15 is 5).
std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // The unsigned char loop variable keeps bytes of 0x80 and above from going negative, so the
    // shift and mask stay within the 16 digits.
    for (unsigned char b : bytes) out += std::string{digits[b >> 4], digits[b & 15], ' '};
    return out;
}

TEST(CodePageRoundTrip, EverySingleByteComesBackInEveryCodePage) {
    std::string all;
    // All 256 byte values in order, used to check a whole run at once after each byte alone.
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    for (const char* cp : kSingleByte) {
        SCOPED_TRACE(cp);
        for (int b = 0; b < 256; ++b) {
            const std::string byte(1, static_cast<char>(b));
            const std::u32string chars = DecodeBytes(byte, cp);
            // ASSERT ends the test on the first byte that does not give exactly one character,
            // since encoding that result back would be meaningless.
            ASSERT_EQ(chars.size(), 1u) << b;
            EXPECT_EQ(EncodeText(chars, cp), byte) << b;
        }
        // Converts the full 256-byte run in one call, so conversion state cannot leak from one
        // byte into the next unnoticed.
        EXPECT_EQ(EncodeText(DecodeBytes(all, cp), cp), all);
    }
    for (const char* cp : kDoubleByte) {
        SCOPED_TRACE(cp);
        for (int b = 0; b < 256; ++b) {
            const std::string byte(1, static_cast<char>(b));
            EXPECT_EQ(EncodeText(DecodeBytes(byte, cp), cp), byte) << b;
        }
        // In a double-byte page, neighbouring bytes in this run can form pairs, so this checks the
        // run as pairs and singles mixed, not byte by byte.
        EXPECT_EQ(EncodeText(DecodeBytes(all, cp), cp), all);
    }
}

TEST(CodePageRoundTrip, EveryPairOfTheDoubleByteCodePagesComesBack) {
    // Valid, unassigned, invalid and written-back-differently pairs alike, each also
    // followed by a byte that could start a pair of its own.
    for (const char* cp : kDoubleByte) {
        SCOPED_TRACE(cp);
        int failures = 0;
        // Lead bytes start at 0x80 because lower bytes are not pair leads in these tables; the
        // count of five stops each code page after a few failures so the output stays readable.
        for (int lead = 0x80; lead < 256 && failures < 5; ++lead)
            for (int trail = 0; trail < 256 && failures < 5; ++trail) {
                // Two more bytes follow each pair, so a trail byte that does not pair must not
                // swallow the next byte, and the next byte must decode on its own.
                const std::string bytes{static_cast<char>(lead), static_cast<char>(trail), '\x81', 'A'};
                const std::string back = EncodeText(DecodeBytes(bytes, cp), cp);
                if (back != bytes) {
                    ++failures;
                    // ADD_FAILURE lets the loop go on to report more failing pairs rather than
                    // stopping at the first.
                    ADD_FAILURE() << Hex(bytes) << "came back as " << Hex(back);
                }
            }
    }
}

TEST(CodePageRoundTrip, TextShowsAsTheCodePageMeansIt) {
    const struct {
        const char* cp;
        std::string bytes;
        std::u32string chars;
    } cases[] = {
        {"CP1252", "\xC5\x81odz", U"\u00C5\u0081odz"},           // undefined 0x81 as Windows shows it
        {"CP1252", "\x80\x8D\x9D\xFF", U"\u20AC\u008D\u009D\u00FF"},
        {"CP1251", "\xD0\xF3\xF1\xF1\xEA\xE8\xE9", U"\u0420\u0443\u0441\u0441\u043A\u0438\u0439"},
        {"CP1251", "\x98", U"\u0098"},
        {"CP1253", "\xAA\xC1", U"\uEFAA\u0391"},                  // undefined above 0x9F: private use
        {"CP1250", "\xA3\xF3\x64\x9F", U"\u0141\u00F3d\u017A"},
        {"CP932", "\x93\xFA\x96\x7B\x8C\xEA", U"\u65E5\u672C\u8A9E"},
        {"CP932", "\xB1\xB2", U"\uFF71\uFF72"},                    // half-width katakana
        {"CP932", "\x81\x20", U"\u0081 "},                        // lead byte before a blank
        {"CP932", "\xA0\xFD", U"\uEFA0\uEFFD"},
        {"CP932", "\x82", U"\u0082"},                             // lead byte at the end
        {"CP936", "\xC4\xE3\xBA\xC3", U"\u4F60\u597D"},
        {"CP950", "\xA4\xA4\xA4\xE5", U"\u4E2D\u6587"},
        {"CP949", "\xC7\xD1\xB1\xDB", U"\uD55C\uAE00"},
        {"CP949", "\xA2\xE8", U"\uEFA2\uEFE8"},                   // an unassigned pair in range
        {"CP1258", "Ti\xEA\xECng", U"Ti\u00EA\u0301ng"},          // a letter and its tone mark
        {"UTF-8", "\xEF\xBB\xBF" "A\xEF\xBB\xBF", U"\uFEFFA\uFEFF"},   // byte-order marks are characters
        {"GB18030", "\x84\x31\x95\x33" "A", U"\uFEFFA"},
    };
    // Each case is checked both ways, so a case proves that the bytes and the characters map to
    // each other, not just that one direction works.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cp) + " " + Hex(c.bytes));
        EXPECT_EQ(DecodeBytes(c.bytes, c.cp), c.chars);
        EXPECT_EQ(EncodeText(c.chars, c.cp), c.bytes);
    }
}

// EncodeText gives one byte sequence for a given input, so both pairs can come back only if
// DecodeBytes turns them into different characters.
TEST(CodePageRoundTrip, BothFormsOfACharacterThatHasTwoComeBack) {
    // The code page holds small Roman numeral one twice; each form keeps its own bytes.
    for (const std::string& bytes : {std::string("\xEE\xEF"), std::string("\xFA\x40")})
        EXPECT_EQ(EncodeText(DecodeBytes(bytes, "CP932"), "CP932"), bytes) << Hex(bytes);
}

TEST(CodePageRoundTrip, TypedTextTheCodePageCannotHoldBecomesQuestionMarks) {
    // The character CP1252 lacks becomes one '?', and the characters on either side of it still
    // convert.
    EXPECT_EQ(EncodeText(U"\u20AC\u4E00x", "CP1252"), "\x80?x");
    EXPECT_EQ(EncodeText(U"\u20AC\u0410", "CP1251"), "\x88\xC0");
    // A Vietnamese letter as it is typed (precomposed) goes out as the code page holds it.
    EXPECT_EQ(EncodeText(U"Ti\u1EBFng Vi\u1EC7t", "CP1258"), "Ti\xEA\xECng Vi\xEA\xF2t");
}

// A name made from a file name (UTF-8) becomes a printer text only when the code page holds
// every one of its characters as its own bytes; otherwise nothing is converted and the
// characters it lacks are named.
TEST(StrictConversion, FileNamesToTheCodePage) {
    // bytes is only checked against a real value when ok is set and missing only when it is not;
    // invalid cases expect both empty.
    const struct {
        const char* what;
        const char* codePage;
        std::string utf8;
        bool ok;
        std::string bytes;     // when ok
        std::string missing;   // when not
        // Marks input that is not well-formed UTF-8, such as Latin-1 bytes, overlong forms,
        // encoded surrogates or a cut-off sequence.
        bool invalid;
    } cases[] = {
        {"ASCII", "CP1252", "Logo_1.old", true, "Logo_1.old", "", false},
        {"German under CP1252", "CP1252", "B\xC3\xBCro", true, "B\xFCro", "", false},
        {"German under CP1250", "CP1250", "B\xC3\xBCro", true, "B\xFCro", "", false},
        {"Russian under CP1251", "CP1251", "\xD0\x9F\xD1\x80\xD0\xBE\xD1\x88\xD0\xB8\xD0\xB2\xD0\xBA\xD0\xB0", true,
         "\xCF\xF0\xEE\xF8\xE8\xE2\xEA\xE0", "", false},
        {"Japanese under CP932", "CP932", "\xE3\x83\xA9\xE3\x83\x99\xE3\x83\xAB", true, "\x83\x89\x83\x78\x83\x8B", "",
         false},
        {"euro sign under CP1252", "CP1252", "\xE2\x82\xAC" "5", true, "\x80" "5", "", false},
        {"Russian under CP1252", "CP1252", "\xD0\x9F\xD1\x80\xD0\xBE\xD1\x88\xD0\xB8\xD0\xB2\xD0\xBA\xD0\xB0", false,
         "", "\xD0\x9F\xD1\x80\xD0\xBE\xD1\x88\xD0\xB8\xD0\xB2\xD0\xBA\xD0\xB0", false},
        {"each lacking character once", "CP1251", "B\xC3\xBC\xC3\xBC\xD0\xBE\xE2\x9C\x93\xC3\xBC", false, "",
         "\xC3\xBC\xE2\x9C\x93", false},
        {"Japanese under CP1252", "CP1252", "\xE3\x83\xA9\xE3\x83\x99\xE3\x83\xAB", false, "",
         "\xE3\x83\xA9\xE3\x83\x99\xE3\x83\xAB", false},
        {"a C1 control the code page leaves undefined", "CP1252", "A\xC2\x81", false, "", "\xC2\x81", false},
        {"fullwidth tilde under CP932", "CP932", "\xEF\xBD\x9E", true, "\x81\x60", "", false},
        {"wave dash: CP932 writes its own form", "CP932", "\xE3\x80\x9C", true, "\x81\x60", "", false},
        {"yen sign: CP932 would write the backslash", "CP932", "\xC2\xA5", false, "", "\xC2\xA5", false},
        {"Vietnamese letters as the file system stores them (precomposed)", "CP1258",
         "Ti\xE1\xBA\xBFng Vi\xE1\xBB\x87t", true, "Ti\xEA\xECng Vi\xEA\xF2t", "", false},
        {"a letter CP1258 holds whole stays whole", "CP1258", "Caf\xC3\xA9", true, "Caf\xE9", "", false},
        {"a letter whose mark CP1258 lacks", "CP1258", "\xC5\x9F" "a", false, "", "\xC5\x9F", false},
        {"byte-order mark under UTF-8", "UTF-8", "\xEF\xBB\xBF" "a", true, "\xEF\xBB\xBF" "a", "", false},
        {"byte-order mark under GB18030", "GB18030", "\xEF\xBB\xBF" "a", true, "\x84\x31\x95\x33" "a", "", false},
        {"private use (the GUI's stand-ins)", "CP1252", "\xEE\xBC\x81", false, "", "\xEE\xBC\x81", false},
        {"Latin-1 bytes, not UTF-8", "CP1252", "B\xFCro", false, "", "", true},
        {"overlong slash", "CP1252", "a\xC0\xAF" "b", false, "", "", true},
        {"overlong slash of three bytes", "CP1252", "a\xE0\x80\xAF" "b", false, "", "", true},
        {"encoded surrogate", "CP1252", "\xED\xA0\x80", false, "", "", true},
        {"cut short", "CP1252", "abc\xE3\x83", false, "", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const platform::StrictText result = platform::FromUtf8Strict(c.utf8, c.codePage);
        EXPECT_EQ(result.ok, c.ok);
        // Compared as hex text, so a failure prints readable byte values instead of raw code-page
        // bytes.
        EXPECT_EQ(Hex(result.bytes), Hex(c.bytes));
        EXPECT_EQ(Hex(result.missing), Hex(c.missing));
        EXPECT_EQ(result.invalidInput, c.invalid);
        // The GUI shows what converts as characters of the code page, no stand-ins.
        if (c.ok) {
            // The table maps undefined bytes to 0xEF00 plus the byte (0xAA gives 0xEFAA), so a
            // converted name must decode without any character in that range.
            for (char32_t ch : DecodeBytes(result.bytes, c.codePage)) EXPECT_FALSE(ch >= 0xEF00 && ch <= 0xEFFF);
        }
    }
}

// A path inside a message for the user: in the code page where it holds the characters.
TEST(StrictConversion, PathsInsideMessagesTakeTheCodePage) {
    const struct {
        const char* codePage;
        std::string path;
        std::string text;
    } cases[] = {
        {"CP1252", "/tmp/a b", "/tmp/a b"},
        {"CP1252", "/home/j\xC3\xB6rg/B\xC3\xBCro", "/home/j\xF6rg/B\xFCro"},
        {"CP1252", "/x/\xD0\x9F\xD1\x80\xD0\xBE", "/x/???"},
        {"CP1251", "/x/\xD0\x9F\xD1\x80\xD0\xBE", "/x/\xCF\xF0\xEE"},
        {"CP932", "/x/\xE3\x83\xA9", "/x/\x83\x89"},
        {"CP1252", "/x/B\xFCro", "/x/B\xFCro"},   // not UTF-8: the bytes as they are
    };
    // FileNameInText reads the process-wide GUI code page, so the test saves it here and sets it
    // back after the loop; EXPECT failures do not abort, so the restore always runs.
    const std::string before = platform::GuiCodePage();
    for (const auto& c : cases) {
        // Each case sets its own code page, so the cases do not depend on their order.
        platform::SetGuiCodePage(c.codePage);
        EXPECT_EQ(Hex(platform::FileNameInText(c.path)), Hex(c.text)) << c.codePage << " " << c.path;
    }
    platform::SetGuiCodePage(before);
}

TEST(CodePageChoice, FollowsTheLocaleAsWindowsDoesItsAnsiCodePage) {
    // std::map runs the cases in key order; the empty locale name is one key and expects the
    // default, as do C and POSIX.
    const std::map<std::string, std::string> cases = {
        {"ru_RU.UTF-8", "CP1251"}, {"uk_UA", "CP1251"},        {"bg_BG.UTF-8", "CP1251"},
        {"sr_RS", "CP1251"},       {"sr_RS@latin", "CP1250"},  {"pl_PL.UTF-8", "CP1250"},
        {"cs_CZ", "CP1250"},       {"sk_SK", "CP1250"},        {"hu_HU", "CP1250"},
        {"ro_RO", "CP1250"},       {"hr_HR", "CP1250"},        {"sl_SI", "CP1250"},
        {"el_GR.UTF-8", "CP1253"}, {"tr_TR", "CP1254"},        {"he_IL", "CP1255"},
        {"ar_EG.UTF-8", "CP1256"}, {"lt_LT", "CP1257"},        {"lv_LV", "CP1257"},
        {"et_EE", "CP1257"},       {"vi_VN", "CP1258"},        {"th_TH.UTF-8", "CP874"},
        {"ja_JP.eucJP", "CP932"},  {"zh_CN.UTF-8", "CP936"},   {"zh_SG", "CP936"},
        {"zh_TW.Big5", "CP950"},   {"zh_HK.UTF-8", "CP950"},   {"ko_KR.UTF-8", "CP949"},
        {"de_DE.UTF-8", "CP1252"}, {"en_US", "CP1252"},        {"C.UTF-8", "CP1252"},
        {"C", "CP1252"},           {"POSIX", "CP1252"},        {"", "CP1252"},
    };
    for (const auto& [locale, cp] : cases) EXPECT_EQ(platform::CodePageForLocale(locale), cp) << locale;
}

// Among the locale variables, LC_ALL wins over LC_CTYPE, and LC_CTYPE wins over LANG. An empty
// value is skipped. A valid MORVIN_CODEPAGE beats all of them. An unusable one is ignored with a
// warning, and the locale decides.
TEST(CodePageChoice, TheFirstSetLocaleVariableDecidesAndTheOverrideWins) {
    using Env = std::map<std::string, std::string>;
    const struct {
        const char* what;
        Env env;
        const char* codePage;
        bool warns;
    } cases[] = {
        {"nothing set", {}, "CP1252", false},
        {"LANG", {{"LANG", "ru_RU.UTF-8"}}, "CP1251", false},
        {"LC_CTYPE before LANG", {{"LANG", "ru_RU.UTF-8"}, {"LC_CTYPE", "ja_JP.UTF-8"}}, "CP932", false},
        {"LC_ALL before both", {{"LANG", "ru_RU"}, {"LC_CTYPE", "ja_JP"}, {"LC_ALL", "el_GR"}}, "CP1253", false},
        {"empty counts as unset", {{"LC_ALL", ""}, {"LANG", "pl_PL"}}, "CP1250", false},
        {"override by number", {{"LANG", "de_DE"}, {"MORVIN_CODEPAGE", "1251"}}, "CP1251", false},
        {"override by name", {{"MORVIN_CODEPAGE", "windows-932"}}, "CP932", false},
        {"override in lower case", {{"MORVIN_CODEPAGE", "cp1257"}}, "CP1257", false},
        {"unknown override", {{"LANG", "tr_TR"}, {"MORVIN_CODEPAGE", "no-such-page"}}, "CP1254", true},
        {"override that is not ASCII based", {{"MORVIN_CODEPAGE", "UTF-16"}}, "CP1252", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The lambda takes the place of the environment lookup: an unset name gives nullptr, and
        // the returned pointer stays valid while the case's map lives.
        const platform::CodePageChoice choice = platform::ChooseCodePage([&](const char* name) -> const char* {
            auto found = c.env.find(name);
            return found == c.env.end() ? nullptr : found->second.c_str();
        });
        EXPECT_EQ(choice.codePage, c.codePage);
        // Only cases with an unknown or non-ASCII-based override expect a warning; printing it
        // helps when the flag is wrong.
        EXPECT_EQ(!choice.warning.empty(), c.warns) << choice.warning;
    }
}

}  // namespace

// The Asian font download file: glyph layout per code set and size, and the block coding.
// The glyphs come from an installed CJK font (WenQuanYi Micro Hei, fonts-wqy-microhei).
#include "pages/loader/fonts/AsianFont.h"
#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <optional>

using namespace fonts;

namespace {

class CjkFont : public ::testing::Test {
protected:
    void SetUp() override {
        face = platform::FindFont("WenQuanYi Micro Hei Mono");
        ASSERT_TRUE(face) << "fonts-wqy-microhei is not installed";
        font.emplace(*face);
    }
    std::optional<platform::FontFace> face;
    std::optional<platform::GlyphRenderer> font;
};

// Position of a full-width character's glyph in the glyph data.
size_t FullWidthOffset(const AsianCodeSet& set, int lead, int trail, int d) {
    int leadIndex = lead >= set.leadFrom2 && set.leadFrom2 <= set.leadTo2
                        ? (set.leadTo1 - set.leadFrom1 + 1) + (lead - set.leadFrom2)
                        : lead - set.leadFrom1;
    const int trails = set.trailTo - set.trailFrom + 1 - (set.big5 ? 0xA0 - 0x7F + 1 : 0);
    int trailIndex = trail - set.trailFrom;
    if (set.big5 && trail > 0xA0) trailIndex -= 0xA0 - 0x7F + 1;
    return size_t(leadIndex * trails + trailIndex) * d * d / 8;
}

bool HasInk(const std::string& bytes) { return bytes.find_first_not_of('\0') != std::string::npos; }

}  // namespace

TEST_F(CjkFont, GlyphDataSizesPerSetAndSize) {
    struct Case {
        int set, d;
        size_t halfWidthOffset, total;
    };
    const Case cases[] = {
        {0, 16, 13659 * 32, 439136}, {0, 24, 13659 * 72, 989592},  // Big5
        {1, 16, 8178 * 32, 263744},  {1, 24, 8178 * 72, 594960},   // GB
        {2, 16, 11340 * 32, 365952}, {2, 24, 11340 * 72, 825696},  // Japanese
        {3, 16, 8742 * 32, 281792},  {3, 24, 8742 * 72, 635568},   // Korean
    };
    for (const Case& c : cases) {
        size_t b = 0;
        const std::string glyphs = RenderAsianGlyphs(AsianCodeSetAt(c.set), *font, c.d, b);
        EXPECT_EQ(b, c.halfWidthOffset) << c.set << " " << c.d;
        EXPECT_EQ(glyphs.size(), c.total) << c.set << " " << c.d;
    }
}

TEST_F(CjkFont, SameCharacterLandsAtItsCodeInEverySet) {
    // U+4E2D in Big5, GB, Shift-JIS and KS X 1001 (as a Hanja): the same glyph at each place.
    struct Case {
        int set, lead, trail;
    };
    const Case cases[] = {{0, 0xA4, 0xA4}, {1, 0xD6, 0xD0}, {2, 0x92, 0x86}, {3, 0xF1, 0xE9}};
    const int d = 24;
    std::string first;
    for (const Case& c : cases) {
        const AsianCodeSet& set = AsianCodeSetAt(c.set);
        size_t b = 0;
        const std::string glyphs = RenderAsianGlyphs(set, *font, d, b);
        const std::string glyph = glyphs.substr(FullWidthOffset(set, c.lead, c.trail, d), d * d / 8);
        EXPECT_TRUE(HasInk(glyph)) << c.set;
        if (first.empty())
            first = glyph;
        else
            EXPECT_EQ(glyph, first) << "set " << c.set;
    }
}

TEST_F(CjkFont, HalfWidthGlyphs) {
    size_t b = 0;
    const int d = 16;
    const std::string japan = RenderAsianGlyphs(AsianCodeSetAt(2), *font, d, b);
    const size_t glyph = size_t(d) * (d - 8) / 8;
    auto half = [&](int index) { return japan.substr(b + index * glyph, glyph); };
    EXPECT_FALSE(HasInk(half(0)));    // code 0 is blank
    EXPECT_FALSE(HasInk(half(' ')));
    EXPECT_TRUE(HasInk(half('A')));
    EXPECT_TRUE(HasInk(half(128 + (0xB1 - 160))));  // half-width katakana A (0xB1) after the 128 codes
    EXPECT_EQ(japan.size() - b, 192 * glyph);
}

TEST(AsianFontFile, HeaderBlocksAndEnd) {
    struct Case {
        size_t total;
        size_t blocks;  // full blocks
    };
    const Case cases[] = {{2500, 2}, {2000, 2}, {999, 0}, {0, 0}};
    for (const Case& c : cases) {
        std::string glyphs(c.total, '\0');
        for (size_t i = 0; i < c.total; ++i) glyphs[i] = char((i * 37 + i / 7) & 0xFF);
        const std::string file = CodeAsianFontFile(glyphs, "C", 1, 16, 1234, {});
        const std::string header =
            "\r\r\r\n~MDELA,1\r\n~C,1,ChinaBig5,16,16,1234," + std::to_string(c.total) + "\r";
        ASSERT_EQ(file.substr(0, header.size()), header) << c.total;
        ASSERT_EQ(file.size(), header.size() + c.total + c.blocks + 1 + 3) << c.total;
        EXPECT_EQ(file.substr(file.size() - 3), "~X5");
        // Decode: every block's bytes XOR its value give the glyphs back; the value is the
        // XOR of the block's own bytes.
        std::string decoded;
        size_t at = header.size();
        for (size_t block = 0; block <= c.blocks; ++block) {
            const size_t length = block < c.blocks ? 1000 : c.total % 1000;
            const char k = file[at + length];
            char check = 0;
            for (size_t i = 0; i < length; ++i) {
                decoded += char(file[at + i] ^ k);
                check ^= char(file[at + i] ^ k);
            }
            EXPECT_EQ(check, k) << c.total << " block " << block;
            at += length + 1;
        }
        EXPECT_EQ(decoded, glyphs) << c.total;
        if (c.total % 1000 == 0) EXPECT_EQ(file[file.size() - 4], '\0') << "empty last block still has its value";
    }
}

TEST(AsianFontFile, TableNamePerLetter) {
    const std::pair<const char*, const char*> cases[] = {
        {"C", ",ChinaBig5,"}, {"c", ",ChinaGB,"}, {"f", ",Japan,"}, {"F", ",Korean,"}};
    for (auto [letter, table] : cases) {
        const std::string file = CodeAsianFontFile("", letter, 4, 24, 0, {});
        EXPECT_NE(file.find(std::string("~") + letter + ",4" + table + "24,24,0,0\r"), std::string::npos) << letter;
    }
}

TEST(AsianCodePages, UndefinedKoreanPairIsReplaced) {
    // CP949's converter takes an undefined pair whole before it reports it; the pair inside
    // the Korean set's range must not overrun the conversion.
    EXPECT_EQ(platform::ToUtf8("\xA2\xE8", "CP949"), "\xEF\xBF\xBD");
}

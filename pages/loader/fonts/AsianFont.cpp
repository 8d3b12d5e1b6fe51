/*
 * Renders every glyph of one Asian double-byte code set into a flat byte stream, then codes that
 * stream as a printer download file. RenderAsianGlyphs walks the set's lead and trail byte ranges.
 * It converts each two-byte code from the set's code page and draws it into a d x d monochrome
 * bitmap. It then appends the half-width codes at (d - 8) x d and reports the byte offset where
 * they start. CodeAsianFontFile takes that stream and offset and writes a header naming the table
 * found by the code-set letter. It then emits the data in 1000-byte blocks, each XORed with its
 * own XOR byte.
 */
#include "pages/loader/fonts/AsianFont.h"

#include "platform/CodePage.h"

namespace fonts {

namespace {

// The four code sets, in the order AsianCodeSetAt indexes them. A second lead range given as 0, -1
// is empty, and RenderAsianGlyphs skips it because leadFrom2 > leadTo2.
const AsianCodeSet kSets[4] = {
    {"C", "ChinaBig5", "CP950", "zh-tw", 0xA1, 0xC6, 0xC9, 0xF9, 0x40, 0xFE, true, false,
     "\xBC\xD0\xB7\xA2\xC5\xE9", "The character set of the font [%s] is not the Traditional Chinese"},
    {"c", "ChinaGB", "CP936", "zh-cn", 0xA1, 0xF7, 0, -1, 0xA1, 0xFE, false, false, "NSimSun",
     "The character set of the font [%s] is not the Simplified Chinese"},
    {"f", "Japan", "CP932", "ja", 0x81, 0x9F, 0xE0, 0xFC, 0x40, 0xFC, false, true, "MS Mincho",
     "The character set of the font [%s] is not the Japanese shift-jis"},
    {"F", "Korean", "CP949", "ko", 0xA1, 0xFD, 0, -1, 0xA1, 0xFE, false, false, "GulimChe",
     "The character set of the font [%s] is not the Korean characters"},
};

// Renders the 8-bit text (one character of the code page) into a width x d bitmap and
// appends its rows.
void AppendGlyph(std::string& stream, platform::GlyphRenderer& font, const std::string& codePage,
                 const std::string& bytes, int width, int d) {
    platform::MonoBitmap b(width, d);
    // A single NUL byte is left undrawn, so half-width code 0 yields a blank cell of full size and
    // every later glyph stays at its fixed offset.
    if (!(bytes.size() == 1 && bytes[0] == '\0')) font.Draw(platform::ToUtf8(bytes, codePage), b, 0, 0);
    stream.append(reinterpret_cast<const char*>(b.bits.data()), b.bits.size());
}

void RenderFullWidth(std::string& stream, platform::GlyphRenderer& font, const std::string& codePage, int firstLead,
                     int firstTrail, int lastLead, int lastTrail, int d, bool skipBig5Gap,
                     const TGlyphProgress& progress) {
    // Progress counts lead bytes, not glyphs, so it is reported once per row of trails. The Big5
    // first range 0xA1..0xC6 gives 38 steps.
    const int steps = lastLead - firstLead + 1;
    for (int lead = firstLead; lead <= lastLead; ++lead) {
        for (int trail = firstTrail; trail <= lastTrail; ++trail) {
            // With Big5 trails 0x40..0xFE, this gap of 34 codes leaves 191 - 34 = 157 glyphs per
            // lead byte.
            if (skipBig5Gap && trail >= 0x7F && trail <= 0xA0) continue;
            const char text[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            AppendGlyph(stream, font, codePage, std::string(text, 2), d, d);
        }
        if (progress) progress(lead - firstLead + 1, steps);
    }
}

void RenderHalfWidth(std::string& stream, platform::GlyphRenderer& font, const std::string& codePage, int d,
                     bool japan, const TGlyphProgress& progress) {
    // Japanese walks codes 0..223, the others 0..127. Codes 128..159 are skipped, so Japanese
    // yields 128 + 64 = 192 glyphs. Progress still counts to 224, with no call for the skipped
    // codes.
    const int steps = japan ? 224 : 128;
    for (int code = 0; code < steps; ++code) {
        if (code >= 128 && code < 160) continue;
        // Half-width cells are 8 pixels narrower than full-width ones: at d = 24 each is 16 x 24.
        AppendGlyph(stream, font, codePage, std::string(1, static_cast<char>(code)), d - 8, d);
        if (progress) progress(code + 1, steps);
    }
}

}  // namespace

// An index outside 0..3 falls back to set 0 rather than reading past the table.
const AsianCodeSet& AsianCodeSetAt(int index) { return kSets[index >= 0 && index < 4 ? index : 0]; }

void RenderDoubleByteGlyphs(std::string& stream, platform::GlyphRenderer& font, const std::string& codePage,
                            int firstLead, int firstTrail, int lastLead, int lastTrail, int d,
                            const TGlyphProgress& progress) {
    RenderFullWidth(stream, font, codePage, firstLead, firstTrail, lastLead, lastTrail, d, false, progress);
}

void RenderBig5Glyphs(std::string& stream, platform::GlyphRenderer& font, const std::string& codePage,
                      int firstLead, int firstTrail, int lastLead, int lastTrail, int d,
                      const TGlyphProgress& progress) {
    RenderFullWidth(stream, font, codePage, firstLead, firstTrail, lastLead, lastTrail, d, true, progress);
}

void RenderHalfWidthGlyphs(std::string& stream, platform::GlyphRenderer& font, const std::string& codePage, int d,
                           const TGlyphProgress& progress) {
    RenderHalfWidth(stream, font, codePage, d, false, progress);
}

void RenderHalfWidthGlyphsJapan(std::string& stream, platform::GlyphRenderer& font, const std::string& codePage,
                                int d, const TGlyphProgress& progress) {
    RenderHalfWidth(stream, font, codePage, d, true, progress);
}

std::string RenderAsianGlyphs(const AsianCodeSet& set, platform::GlyphRenderer& font, int d, size_t& halfWidthOffset,
                              const TGlyphProgress& progress) {
    std::string stream;
    // The renderer is sized once, before both passes, so full-width and half-width glyphs share
    // one scale.
    font.SetCellPixels(d);
    // Both full-width renderers share one signature, so a function pointer picks the Big5 variant,
    // which has the trail gap.
    auto full = set.big5 ? RenderBig5Glyphs : RenderDoubleByteGlyphs;
    full(stream, font, set.codePage, set.leadFrom1, set.trailFrom, set.leadTo1, set.trailTo, d, progress);
    if (set.leadFrom2 <= set.leadTo2)
        full(stream, font, set.codePage, set.leadFrom2, set.trailFrom, set.leadTo2, set.trailTo, d, progress);
    // Taken after all full-width glyphs are appended, this is the byte length of the full-width
    // part. The header uses it as the start of the half-width glyphs.
    halfWidthOffset = stream.size();
    if (set.japan)
        RenderHalfWidthGlyphsJapan(stream, font, set.codePage, d, progress);
    else
        RenderHalfWidthGlyphs(stream, font, set.codePage, d, progress);
    return stream;
}

std::string CodeAsianFontFile(const std::string& glyphs, const std::string& letter, int id, int d,
                              size_t halfWidthOffset, const TGlyphProgress& progress) {
    const size_t total = glyphs.size();
    // Only whole 1000-byte blocks are counted here; the remainder total % 1000 becomes one last,
    // shorter block. For example, total 2500 gives two full blocks and a final block of 500 bytes.
    const size_t blocks = total / 1000;
    // A letter that matches no set keeps the Big5 table name.
    std::string table = "ChinaBig5";
    for (const AsianCodeSet& s : kSets)
        if (letter == s.letter) table = s.tableName;

    std::string out = "\r\r";
    // The header carries the ID, the table name, the width and height (both d), the half-width
    // offset and the uncoded total length.
    out += "\r\n~MDELA," + std::to_string(id) + "\r\n~" + letter + "," + std::to_string(id) + "," + table + "," +
           std::to_string(d) + "," + std::to_string(d) + "," + std::to_string(halfWidthOffset) + "," +
           std::to_string(total) + "\r";
    // Each block adds one XOR byte, and the final short block adds one more, so the output grows
    // by blocks + 1 plus the tail.
    out.reserve(out.size() + total + blocks + 8);
    auto codeBlock = [&](size_t from, size_t length) {
        unsigned char k = 0;
        // Worked example: a block of bytes 0x01, 0x02 gives k = 0x03. It is written as 0x02, 0x01,
        // then 0x03, and XORing each coded byte with the trailing k restores the data.
        for (size_t i = 0; i < length; ++i) k ^= static_cast<unsigned char>(glyphs[from + i]);
        for (size_t i = 0; i < length; ++i) out += static_cast<char>(static_cast<unsigned char>(glyphs[from + i]) ^ k);
        out += static_cast<char>(k);
    };
    for (size_t i = 0; i < blocks; ++i) {
        codeBlock(i * 1000, 1000);
        if (progress) progress(int(i + 1), int(blocks));
    }
    // The remainder block is written even when it is empty; a total that is an exact multiple of
    // 1000 then ends with a lone zero XOR byte.
    codeBlock(blocks * 1000, total % 1000);
    // This final call repeats blocks of blocks, so the bar ends full after the remainder block.
    // With fewer than 1000 bytes it reports 0 of 0.
    if (progress) progress(int(blocks), int(blocks));
    out += "~X5";
    return out;
}

}  // namespace fonts

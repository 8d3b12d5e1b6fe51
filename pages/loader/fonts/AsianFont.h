#pragma once
// The Asian font download file: a whole double-byte character set rendered at 16 x 16 or
// 24 x 24 dots, then its half-width characters, coded in blocks of 1000 bytes with an XOR value.
#include "platform/Fonts.h"

#include <functional>
#include <string>

namespace fonts {

struct AsianCodeSet {
    const char* letter;        // code-set letter of the download command
    const char* tableName;     // table name of the download command
    const char* codePage;      // iconv name of the set's code page
    const char* language;      // language the font must cover (fontconfig)
    int leadFrom1, leadTo1;    // lead bytes, first range
    int leadFrom2, leadTo2;    // second range (0, -1 when there is none)
    int trailFrom, trailTo;
    bool big5;                 // trail bytes 0x7F-0xA0 skipped
    bool japan;                // half-width codes 160-223 as well
    const char* defaultFace;   // face proposed by the font dialog, in the set's code page
    const char* wrongFontText; // error text, %s = the chosen face
};

// 0 Big5, 1 GB, 2 Japanese, 3 Korean (the index of the dialog's hidden country list).
const AsianCodeSet& AsianCodeSetAt(int index);

// Progress of the rendering: called after every lead byte (full width) or code (half width).
using TGlyphProgress = std::function<void(int step, int steps)>;

// Appends the full-width glyphs of leads firstLead..lastLead and trails firstTrail..lastTrail,
// each a d x d bitmap of d rows of d / 8 bytes. The Big5 variant skips trails 0x7F-0xA0.
void RenderDoubleByteGlyphs(std::string& stream, platform::GlyphRenderer& font, const std::string& codePage,
                            int firstLead, int firstTrail, int lastLead, int lastTrail, int d,
                            const TGlyphProgress& progress = {});
void RenderBig5Glyphs(std::string& stream, platform::GlyphRenderer& font, const std::string& codePage,
                      int firstLead, int firstTrail, int lastLead, int lastTrail, int d,
                      const TGlyphProgress& progress = {});
// Appends the half-width glyphs of codes 0-127 (Japanese also 160-223), (d - 8) x d each;
// code 0 is blank.
void RenderHalfWidthGlyphs(std::string& stream, platform::GlyphRenderer& font, const std::string& codePage, int d,
                           const TGlyphProgress& progress = {});
void RenderHalfWidthGlyphsJapan(std::string& stream, platform::GlyphRenderer& font, const std::string& codePage,
                                int d, const TGlyphProgress& progress = {});

// All glyph data of the set at d dots (the font sized to a d-pixel cell); halfWidthOffset
// receives the byte length of the full-width part.
std::string RenderAsianGlyphs(const AsianCodeSet& set, platform::GlyphRenderer& font, int d, size_t& halfWidthOffset,
                              const TGlyphProgress& progress = {});

// The download file: CR CR, the header, the coded blocks, "~X5".
std::string CodeAsianFontFile(const std::string& glyphs, const std::string& letter, int id, int d,
                              size_t halfWidthOffset, const TGlyphProgress& progress = {});

}  // namespace fonts

#pragma once
// Installed fonts (fontconfig) and 1-bit glyph rendering (FreeType): monochrome, no
// anti-aliasing, and never a substitute font: a face that is not installed is an error.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

// Raised when a font file cannot be opened or used.
class FontError : public std::runtime_error {
public:
    explicit FontError(const std::string& message) : std::runtime_error(message) {}
};

// One installed scalable face. Texts are UTF-8 as fontconfig gives them.
struct FontFace {
    std::string family;
    std::string style;
    std::string file;      // full path of the font file
    int index = 0;         // face index inside a collection (.ttc)
    std::string format;    // "TrueType", "CFF", "Type 1", ...
    bool fixedPitch = false;  // fixed or dual pitch (CJK fonts with half- and full-width cells)
    std::string foundry;
    std::vector<std::string> names;  // every family name of the face (family is one of them)
};

// Every installed scalable face, sorted by family, style and file.
std::vector<FontFace> InstalledFonts();

// The installed face of that family and style (compared without letter case); no substitution.
// An empty style takes the family's regular face, or its first one.
std::optional<FontFace> FindFont(const std::string& family, const std::string& style = "");

// A font as a font dialog names it.
struct FontQuery {
    std::string family;   // may carry a foundry ("Nimbus Sans [urw]") or be a generic alias ("Sans Serif")
    std::string style;    // style name, or empty
    int weight = 0;       // OpenType weight (100-900); 0: regular
    bool italic = false;
    int width = 0;        // width in percent of normal; 0: normal
};

// "Family [foundry]" split into family and foundry (empty when there is none).
void SplitFoundry(const std::string& name, std::string& family, std::string& foundry);

// The installed face that fontconfig matches for the query, accepted only when the face has the
// asked family among its names (and the foundry, when one is given) or when the name is a generic
// family or one of the generic names the GUI toolkit lists ("Sans Serif", "Serif", "Monospace").
// Never another family in place of a missing one: nullopt then.
std::optional<FontFace> ResolveFont(const FontQuery& query);

// The face fontconfig takes for the family name, whatever family that face has (the installed
// stand-in of a font that is missing); nullopt only when no scalable font is installed.
std::optional<FontFace> MatchFont(const std::string& family);

// The installed face that covers the language, the one fontconfig ranks first for the preferred
// family; with fixedPitchOnly only faces that IsFixedPitch.
std::optional<FontFace> FontForLanguage(const std::string& preferred, const std::string& language,
                                        bool fixedPitchOnly);

// True for a fixed-pitch face: fontconfig's spacing says fixed or dual, the font says so, or every
// printable ASCII character has the same advance (CJK "mono" faces: half-width Latin, full-width
// ideographs, which fontconfig may count as proportional).
bool IsFixedPitch(const FontFace& face);

// True when fontconfig says the face covers the language ("zh-tw", "zh-cn", "ja", "ko").
bool FontSupportsLanguage(const FontFace& face, const std::string& language);

// A 1-bit picture, rows top first, stride bytes per row, bit 7 of a byte the leftmost pixel,
// 1 = ink.
struct MonoBitmap {
    MonoBitmap() = default;
    MonoBitmap(int w, int h) : width(w), height(h), stride((w + 7) / 8), bits(size_t(stride) * h, 0) {}
    int width = 0;
    int height = 0;
    int stride = 0;
    std::vector<uint8_t> bits;
    bool Ink(int x, int y) const { return bits[size_t(y) * stride + x / 8] & (0x80 >> (x % 8)); }
    void Set(int x, int y) { bits[size_t(y) * stride + x / 8] |= uint8_t(0x80 >> (x % 8)); }
};

// Text metrics in whole pixels: height = ascent + descent, the cell a line of text takes.
struct FontMetrics {
    int height = 0;
    int ascent = 0;
    int descent = 0;
    int maxCharWidth = 0;
};

// Renders single characters of one face at one size.
class GlyphRenderer {
public:
    // Throws FontError when the face cannot be loaded, or when its line metrics are out of
    // proportion to its em square (a cell more than kMaxCellPerEm ems high).
    explicit GlyphRenderer(const FontFace& face);
    static constexpr int kMaxCellPerEm = 8;
    ~GlyphRenderer();
    GlyphRenderer(const GlyphRenderer&) = delete;
    GlyphRenderer& operator=(const GlyphRenderer&) = delete;

    // Size by the em square in pixels (a font "height" given as character height).
    void SetEmPixels(int pixels);
    // Size by the cell (ascent + descent) in pixels (a font height given as cell height).
    void SetCellPixels(int pixels);

    FontMetrics Metrics() const;
    // Advance width in pixels of the character (one UTF-8 character); a character the face
    // lacks measures as the face's missing-glyph mark, as it is drawn.
    int Advance(const std::string& utf8Char);
    // True when the face has a glyph of its own for the code point.
    bool HasChar(char32_t codePoint) const;
    // Draws the character with its cell's top-left corner at (x, y): baseline at y + ascent.
    // Ink outside the bitmap is cut off.
    void Draw(const std::string& utf8Char, MonoBitmap& into, int x, int y);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The first character of a UTF-8 text as a code point (U+FFFD for a broken sequence, 0 for "").
char32_t FirstCodePoint(const std::string& utf8);

}  // namespace platform

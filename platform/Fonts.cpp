/*
 * Finds installed fonts through fontconfig and draws single characters with FreeType as one-bit
 * bitmaps. Each lookup builds a fontconfig pattern, runs it through SortedFaces (best match first)
 * or ListFaces (plain listing) under one global mutex, and turns the patterns it accepts into
 * FontFace values with FaceOf. GlyphRenderer opens one face by file and index and refuses faces
 * whose line or width is out of proportion to their em. Its metrics are set only by SetEmPixels or
 * SetCellPixels, and Draw places glyphs vertically by the ascent those set.
 */
#include "platform/Fonts.h"

#include "platform/CodePage.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <strings.h>
#include <tuple>

namespace platform {

namespace {

// Serializes every fontconfig call made here; callbacks of ListFaces and SortedFaces run with it
// held.
std::mutex g_fcMutex;

// Gives the first value only, copied out because the string belongs to the pattern; empty when the
// object is absent.
std::string PatternText(FcPattern* p, const char* object) {
    FcChar8* s = nullptr;
    if (FcPatternGetString(p, object, 0, &s) == FcResultMatch && s) return reinterpret_cast<const char*>(s);
    return {};
}

int PatternInt(FcPattern* p, const char* object, int fallback) {
    int v = 0;
    return FcPatternGetInteger(p, object, 0, &v) == FcResultMatch ? v : fallback;
}

// Case-insensitive, so a family asked for as "dejavu sans" matches "DejaVu Sans".
bool SameText(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// Style names that FindFont takes as the plain face of a family when no style is asked for.
bool IsRegularStyle(const std::string& style) {
    for (const char* s : {"Regular", "Book", "Normal", "Roman", "Medium"})
        if (SameText(style, s)) return true;
    return false;
}

// Lists the faces that match the pattern, with the objects asked for.
template <class Fn>
void ListFaces(FcPattern* pattern, FcObjectSet* objects, Fn each) {
    // Held through the whole loop, callbacks included: a callback that lists or sorts again would
    // block forever, since std::mutex is not recursive.
    std::lock_guard<std::mutex> lock(g_fcMutex);
    FcConfig* config = FcConfigGetCurrent();
    // With no configuration and a failed FcInit nothing is listed and the callback never runs.
    if (!config && !FcInit()) return;
    // Only the objects in the set are filled in, so FaceOf leaves the other fields empty or at
    // their fallbacks.
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    if (!set) return;
    for (int i = 0; i < set->nfont; ++i) each(set->fonts[i]);
    FcFontSetDestroy(set);
}

// Reads values from index 0 until the first miss, so a face with several family names yields all
// of them in order.
std::vector<std::string> PatternTexts(FcPattern* p, const char* object) {
    std::vector<std::string> texts;
    FcChar8* s = nullptr;
    for (int i = 0; FcPatternGetString(p, object, i, &s) == FcResultMatch; ++i)
        if (s) texts.emplace_back(reinterpret_cast<const char*>(s));
    return texts;
}

// Dual, mono and charcell spacing count as fixed pitch; a face without a spacing counts as
// proportional.
FontFace FaceOf(FcPattern* p) {
    FontFace f;
    f.names = PatternTexts(p, FC_FAMILY);
    if (!f.names.empty()) f.family = f.names.front();
    f.style = PatternText(p, FC_STYLE);
    f.file = PatternText(p, FC_FILE);
    f.index = PatternInt(p, FC_INDEX, 0);
    f.format = PatternText(p, FC_FONTFORMAT);
    f.fixedPitch = PatternInt(p, FC_SPACING, FC_PROPORTIONAL) >= FC_DUAL;
    f.foundry = PatternText(p, FC_FOUNDRY);
    return f;
}

// A face counts as scalable only when its pattern says so outright.
bool IsScalable(FcPattern* p) {
    FcBool scalable = FcFalse;
    return FcPatternGetBool(p, FC_SCALABLE, 0, &scalable) == FcResultMatch && scalable;
}

// Trailing blanks of a foundry are part of the name in the font but not always in the toolkit's.
std::string TrimRight(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The generic families of fontconfig and the names the GUI toolkit lists for three of them.
std::string GenericFamily(const std::string& name) {
    // Maps the toolkit's spellings to fontconfig's generic names; any other generic name is
    // returned in its listed lower case form, and empty means an ordinary family name.
    static const std::pair<const char*, const char*> kToolkit[] = {
        {"Sans Serif", "sans-serif"}, {"Serif", "serif"}, {"Monospace", "monospace"}};
    for (auto [toolkit, generic] : kToolkit)
        if (SameText(name, toolkit)) return generic;
    for (const char* generic : {"sans-serif", "serif", "monospace", "sans", "mono", "system-ui", "cursive",
                                "fantasy", "emoji", "math"})
        if (SameText(name, generic)) return generic;
    return {};
}

// Every installed scalable face in fontconfig's order of preference for the pattern; `take`
// returns true to stop at a face.
template <class Fn>
void SortedFaces(FcPattern* pattern, Fn take) {
    std::lock_guard<std::mutex> lock(g_fcMutex);
    FcConfig* config = FcConfigGetCurrent();
    if (!config && !FcInit()) return;
    // This only steers the sort; bitmap faces can still come back, so each prepared face is
    // checked again in the loop.
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Configuration and default substitution must precede FcFontSort, so generic names expand to
    // real families and unset properties get defaults.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // With trimming off the set holds every font in order of closeness, not only those of the
    // family asked for; callers filter by name themselves.
    FcFontSet* set = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    if (!set) return;
    for (int i = 0; i < set->nfont; ++i) {
        // Merges the request into the font so the result carries the font's file and index; each
        // one is destroyed before the next.
        FcPattern* font = FcFontRenderPrepare(nullptr, pattern, set->fonts[i]);
        if (!font) continue;
        // take is asked only about scalable faces that have a file.
        const bool stop = IsScalable(font) && !PatternText(font, FC_FILE).empty() && take(font);
        FcPatternDestroy(font);
        if (stop) break;
    }
    FcFontSetDestroy(set);
}

// Uses its own FreeType library. A face is fixed when FreeType flags it so, or when every
// printable ASCII character from 0x21 to 0x7E exists and has one unscaled advance; a missing
// glyph, a failed advance or no Unicode map makes it proportional.
bool MeasuredFixedPitch(const FontFace& face) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library)) return false;
    FT_Face ft = nullptr;
    bool fixed = false;
    if (FT_New_Face(library, face.file.c_str(), face.index, &ft) == 0) {
        fixed = FT_IS_FIXED_WIDTH(ft);
        if (!fixed && FT_Select_Charmap(ft, FT_ENCODING_UNICODE) == 0) {
            fixed = true;
            // -1 marks that no advance has been read yet.
            FT_Fixed first = -1;
            for (FT_ULong c = 0x21; c < 0x7F && fixed; ++c) {
                const FT_UInt index = FT_Get_Char_Index(ft, c);
                FT_Fixed advance = 0;
                if (!index || FT_Get_Advance(ft, index, FT_LOAD_NO_SCALE, &advance)) fixed = false;
                else if (first < 0) first = advance;
                else if (advance != first) fixed = false;
            }
        }
        FT_Done_Face(ft);
    }
    FT_Done_FreeType(library);
    return fixed;
}

// IsFixedPitch with the fontconfig lock held by the caller or not needed; measured faces are
// remembered by file and index.
bool IsFixedPitchUnlocked(const FontFace& face) {
    // Fontconfig's word is taken first; only faces it calls proportional are measured.
    if (face.fixedPitch) return true;
    static std::mutex cacheMutex;
    // Never cleared: a face's result stays for the process's life.
    static std::map<std::pair<std::string, int>, bool> cache;
    std::lock_guard<std::mutex> lock(cacheMutex);
    const auto key = std::make_pair(face.file, face.index);
    auto it = cache.find(key);
    // Measures while holding the cache lock, so concurrent callers wait for the first measurement
    // of a face.
    if (it == cache.end()) it = cache.emplace(key, MeasuredFixedPitch(face)).first;
    return it->second;
}

FcPattern* FamilyPattern(const std::string& family) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    return pattern;
}

}  // namespace

// Splits the "Family [Foundry]" form at the last " [": "Mono [xyz]" gives open 4, family "Mono"
// and foundry "xyz" (from 6, 10 - 4 - 3 = 3 bytes). A name not ending in ']' is all family.
void SplitFoundry(const std::string& name, std::string& family, std::string& foundry) {
    family = name;
    foundry.clear();
    const size_t open = name.rfind(" [");
    if (open == std::string::npos || name.empty() || name.back() != ']') return;
    family = name.substr(0, open);
    foundry = name.substr(open + 2, name.size() - open - 3);
}

// A generic name takes fontconfig's first sorted face; an ordinary family must be one of the
// face's own names, with the foundry too when given, so an absent family yields no face instead of
// a substitute.
std::optional<FontFace> ResolveFont(const FontQuery& query) {
    std::string family, foundry;
    SplitFoundry(query.family, family, foundry);
    const std::string generic = GenericFamily(family);
    FcPattern* pattern = FamilyPattern(generic.empty() ? family : generic);
    if (!foundry.empty()) FcPatternAddString(pattern, FC_FOUNDRY, reinterpret_cast<const FcChar8*>(foundry.c_str()));
    if (!query.style.empty())
        FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(query.style.c_str()));
    // A weight of 0 or less means 400, the OpenType regular, converted to fontconfig's scale.
    FcPatternAddDouble(pattern, FC_WEIGHT, FcWeightFromOpenTypeDouble(query.weight > 0 ? query.weight : 400));
    FcPatternAddInteger(pattern, FC_SLANT, query.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    if (query.width > 0) FcPatternAddInteger(pattern, FC_WIDTH, query.width);
    std::optional<FontFace> found;
    SortedFaces(pattern, [&](FcPattern* font) {
        FontFace face = FaceOf(font);
        if (generic.empty()) {
            auto name = std::find_if(face.names.begin(), face.names.end(),
                                     [&](const std::string& n) { return SameText(n, family); });
            if (name == face.names.end()) return false;
            if (!foundry.empty() && !SameText(TrimRight(face.foundry), TrimRight(foundry))) return false;
            face.family = *name;  // the name asked for: a face's second name ("DejaVu Sans Condensed")
        }
        found = std::move(face);
        return true;
    });
    FcPatternDestroy(pattern);
    return found;
}

// Takes no fontconfig lock: measuring uses FreeType only.
bool IsFixedPitch(const FontFace& face) { return IsFixedPitchUnlocked(face); }

// No name check, so the best match may be another family standing in for the one asked for.
std::optional<FontFace> MatchFont(const std::string& family) {
    FcPattern* pattern = FamilyPattern(family);
    std::optional<FontFace> found;
    SortedFaces(pattern, [&](FcPattern* font) {
        found = FaceOf(font);
        return true;
    });
    FcPatternDestroy(pattern);
    return found;
}

// The preferred family only steers the order; a face is accepted when it covers the language fully
// (FcLangEqual) and, with fixedPitchOnly, is fixed by fontconfig or by measurement, which then
// runs under the fontconfig lock.
std::optional<FontFace> FontForLanguage(const std::string& preferred, const std::string& language,
                                        bool fixedPitchOnly) {
    FcPattern* pattern = FamilyPattern(preferred);
    FcLangSet* wanted = FcLangSetCreate();
    FcLangSetAdd(wanted, reinterpret_cast<const FcChar8*>(language.c_str()));
    FcPatternAddLangSet(pattern, FC_LANG, wanted);
    FcLangSetDestroy(wanted);
    std::optional<FontFace> found;
    SortedFaces(pattern, [&](FcPattern* font) {
        FcLangSet* langs = nullptr;
        if (FcPatternGetLangSet(font, FC_LANG, 0, &langs) != FcResultMatch || !langs ||
            FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>(language.c_str())) != FcLangEqual)
            return false;
        FontFace face = FaceOf(font);
        if (fixedPitchOnly && !IsFixedPitchUnlocked(face)) return false;
        found = std::move(face);
        return true;
    });
    FcPatternDestroy(pattern);
    return found;
}

// Faces without a family or a file are dropped; the sort by family, style, file and index makes
// the list's order the same on each call.
std::vector<FontFace> InstalledFonts() {
    std::vector<FontFace> faces;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcObjectSet* objects =
        FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_FILE, FC_INDEX, FC_FONTFORMAT, FC_SPACING, FC_FOUNDRY, nullptr);
    ListFaces(pattern, objects, [&](FcPattern* p) {
        FontFace f = FaceOf(p);
        if (!f.family.empty() && !f.file.empty()) faces.push_back(std::move(f));
    });
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    std::sort(faces.begin(), faces.end(), [](const FontFace& a, const FontFace& b) {
        return std::tie(a.family, a.style, a.file, a.index) < std::tie(b.family, b.style, b.file, b.index);
    });
    return faces;
}

// Lists every installed face on each call. With a style, the first case-insensitive match wins;
// without one, the first regular-styled face in sorted order, else the family's first face.
std::optional<FontFace> FindFont(const std::string& family, const std::string& style) {
    std::optional<FontFace> first, regular;
    for (const FontFace& f : InstalledFonts()) {
        if (!SameText(f.family, family)) continue;
        if (!style.empty()) {
            if (SameText(f.style, style)) return f;
            continue;
        }
        if (!first) first = f;
        if (!regular && IsRegularStyle(f.style)) regular = f;
    }
    return regular ? regular : first;
}

// Lists the faces with this file and index; true when any of them covers the language fully.
bool FontSupportsLanguage(const FontFace& face, const std::string& language) {
    bool supported = false;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(face.file.c_str()));
    FcPatternAddInteger(pattern, FC_INDEX, face.index);
    FcObjectSet* objects = FcObjectSetBuild(FC_LANG, nullptr);
    ListFaces(pattern, objects, [&](FcPattern* p) {
        FcLangSet* langs = nullptr;
        if (FcPatternGetLangSet(p, FC_LANG, 0, &langs) == FcResultMatch && langs &&
            FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>(language.c_str())) == FcLangEqual)
            supported = true;
    });
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return supported;
}

// Decodes only the first UTF-8 character: empty gives 0, a bad lead byte, a bad continuation or a
// cut sequence gives U+FFFD. "é" (C3 A9): len 2, 0xC3 & 0x1F = 3, then (3 << 6) | 0x29 = 0xE9.
char32_t FirstCodePoint(const std::string& utf8) {
    if (utf8.empty()) return 0;
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    size_t n = utf8.size();
    unsigned char c = s[0];
    if (c < 0x80) return c;
    int len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
    if (len == 0 || size_t(len) > n) return 0xFFFD;
    char32_t cp = c & (0xFF >> (len + 1));
    for (int i = 1; i < len; ++i) {
        if ((s[i] & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (s[i] & 0x3F);
    }
    return cp;
}

// Owns the library and face freed by the destructor.
struct GlyphRenderer::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    FontMetrics metrics;
    std::string name;

    // The cell's ascent and descent in font units: the Windows metrics of the OS/2 table
    // where the face has one, else the face's own.
    void CellUnits(double& ascent, double& descent) const {
        // FreeType's descender is negative, so it is negated to give a positive descent.
        auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
            ascent = os2->usWinAscent;
            descent = os2->usWinDescent;
        } else {
            ascent = face->ascender;
            descent = -face->descender;
        }
    }

    void SetPpem(int ppem) {
        // Sizes below 1 become 1.
        if (ppem < 1) ppem = 1;
        if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(ppem))) throw FontError("Cannot size the font " + name);
        double a = 0, d = 0;
        CellUnits(a, d);
        // units_per_EM is above zero here because the constructor refused faces without it. With
        // 2048 units, ascent 1900, descent 500 and ppem 16: ascent 14.84 rounds to 15, descent
        // 3.91 to 4, height 19.
        double scale = double(ppem) / face->units_per_EM;
        metrics.ascent = int(std::lround(a * scale));
        metrics.descent = int(std::lround(d * scale));
        metrics.height = metrics.ascent + metrics.descent;
        // max_advance is in 26.6 fixed point; adding 32 before the shift rounds to whole pixels.
        metrics.maxCharWidth = int((face->size->metrics.max_advance + 32) >> 6);
    }

    // A face whose line is many ems high (or whose em is empty) would make every cell of a
    // builder that many times larger than the size asked for: refused before anything is drawn.
    void CheckProportions() const {
        double a = 0, d = 0;
        CellUnits(a, d);
        const double em = face->units_per_EM;
        if (em > 0 && a + d <= kMaxCellPerEm * em && face->max_advance_width <= 16 * em) return;
        throw FontError("The font \"" + FromUtf8(name, GuiCodePage()) + "\" cannot be used: its line height (" +
                        std::to_string(int64_t(a + d)) + " units) or character width (" +
                        std::to_string(int64_t(face->max_advance_width)) + " units) is out of proportion to its size (" +
                        std::to_string(int64_t(em)) + " units)");
    }

    // Only the first character of the string is looked up; index 0 means the face lacks it.
    FT_UInt Index(const std::string& utf8Char) const { return FT_Get_Char_Index(face, FirstCodePoint(utf8Char)); }

    // Mono hinting and monochrome rendering give one bit per pixel, the only format Draw accepts.
    bool Load(FT_UInt index, bool render) {
        FT_Int32 flags = FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME;
        if (render) flags |= FT_LOAD_RENDER;
        return FT_Load_Glyph(face, index, flags) == 0;
    }
};

// A throwing constructor runs no destructor, so each failure frees what was made before it throws;
// faces that are not scalable are refused.
GlyphRenderer::GlyphRenderer(const FontFace& face) : impl_(std::make_unique<Impl>()) {
    impl_->name = face.family;
    if (FT_Init_FreeType(&impl_->library)) throw FontError("Cannot start the font engine");
    if (FT_New_Face(impl_->library, face.file.c_str(), face.index, &impl_->face) || !FT_IS_SCALABLE(impl_->face)) {
        if (impl_->face) FT_Done_Face(impl_->face);
        FT_Done_FreeType(impl_->library);
        throw FontError("Cannot open the font file " + face.file);
    }
    // Selecting the Unicode map lets lookups use code points directly.
    FT_Select_Charmap(impl_->face, FT_ENCODING_UNICODE);
    try {
        impl_->CheckProportions();
    } catch (...) {
        FT_Done_Face(impl_->face);
        FT_Done_FreeType(impl_->library);
        throw;
    }
}

bool GlyphRenderer::HasChar(char32_t codePoint) const { return FT_Get_Char_Index(impl_->face, codePoint) != 0; }

GlyphRenderer::~GlyphRenderer() {
    FT_Done_Face(impl_->face);
    FT_Done_FreeType(impl_->library);
}

void GlyphRenderer::SetEmPixels(int pixels) { impl_->SetPpem(pixels); }

void GlyphRenderer::SetCellPixels(int pixels) {
    double a = 0, d = 0;
    impl_->CellUnits(a, d);
    // Chooses the em so the line spans the pixels asked for: 20 pixels with 2048 units and 2400 of
    // ascent plus descent give 17.07, rounded to 17; SetPpem then gives ascent 16 and descent 4,
    // height 20.
    int ppem = a + d > 0 ? int(std::lround(pixels * double(impl_->face->units_per_EM) / (a + d))) : pixels;
    impl_->SetPpem(ppem);
}

FontMetrics GlyphRenderer::Metrics() const { return impl_->metrics; }

int GlyphRenderer::Advance(const std::string& utf8Char) {
    // A character whose glyph cannot be loaded measures 0.
    if (!impl_->Load(impl_->Index(utf8Char), false)) return 0;
    const int64_t advance = (int64_t(impl_->face->glyph->advance.x) + 32) >> 6;
    // The face's own widest advance may be false: each character is held to the same bound.
    const int64_t ppem = impl_->face->size->metrics.x_ppem;
    // Bound of 16 ems in pixels, the same ratio CheckProportions applies to the face's stated
    // widest advance.
    if (advance > 16 * std::max<int64_t>(ppem, 1))
        throw FontError("The font \"" + FromUtf8(impl_->name, GuiCodePage()) + "\" cannot be used: a character " +
                        std::to_string(advance) + " pixels wide at " + std::to_string(ppem) + " pixels is out of proportion");
    return int(advance);
}

// x is the pen's left edge and y the top of the cell; the baseline lies at y plus the ascent.
// Pixels outside the bitmap are clipped and only set bits reach Set, so Draw never clears what is
// already there.
void GlyphRenderer::Draw(const std::string& utf8Char, MonoBitmap& into, int x, int y) {
    if (!impl_->Load(impl_->Index(utf8Char), true)) return;
    FT_GlyphSlot g = impl_->face->glyph;
    const FT_Bitmap& b = g->bitmap;
    // Any other pixel mode draws nothing.
    if (b.pixel_mode != FT_PIXEL_MODE_MONO) return;
    int left = x + g->bitmap_left;
    int top = y + impl_->metrics.ascent - g->bitmap_top;
    for (unsigned row = 0; row < b.rows; ++row) {
        int py = top + int(row);
        if (py < 0 || py >= into.height) continue;
        // The pitch may be negative for a bottom-up bitmap; ptrdiff_t keeps the row offset signed.
        const unsigned char* src = b.buffer + ptrdiff_t(row) * b.pitch;
        for (unsigned col = 0; col < b.width; ++col) {
            int px = left + int(col);
            if (px < 0 || px >= into.width) continue;
            // Bits run from the most significant bit of each byte: column 9 is bit 0x40 of byte 1.
            if (src[col / 8] & (0x80 >> (col % 8))) into.Set(px, py);
        }
    }
}

}  // namespace platform

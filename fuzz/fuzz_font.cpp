// Font files: a face loaded from the file, sized by em and by cell, and the soft font download
// file built from it.
#include "fuzz/FuzzSupport.h"
#include "pages/loader/fonts/FontFiles.h"
#include "pages/loader/fonts/SoftFont.h"
#include "platform/Fonts.h"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzing::ScratchFile file("fuzz.ttf");
    platform::FontFace face;
    face.family = "Fuzz";
    face.file = file.Write(fuzzing::Bytes(data, size));
    fonts::TrueTypeHeader('A', fonts::NameFromPath(face.file), size, false);
    try {
        platform::GlyphRenderer font(face);
        font.SetCellPixels(24);
        font.Metrics();
        font.SetEmPixels(16);
        fonts::BuildSoftFontFile('A', font, "Fuzz", "CP1252");
    } catch (const std::runtime_error&) {
        // FontError, and the refusals of fonts the builders cannot use.
    }
    return 0;
}

// A language file: every text of every page read with its default.
#include "fuzz/FuzzSupport.h"
#include "printer/IniFile.h"
#include "shell/cLanguage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzing::ScratchFile file("fuzz.lng");
    const IniFile ini(file.Write(fuzzing::Bytes(data, size)));
    cLanguage language;
    language.ReadLanguageFile(ini);
    return 0;
}

// The settings record loaded from a settings file or recipe.
#include "fuzz/FuzzSupport.h"
#include "printer/ConversionError.h"
#include "printer/cGlobalInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzing::ScratchFile file("fuzz.rcp");
    cGlobalInfo info;
    try {
        info.LoadConfigFile(file.Write(fuzzing::Bytes(data, size)));
    } catch (const ConversionError&) {
    }
    return 0;
}

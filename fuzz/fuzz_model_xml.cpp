// The PrinterModel.xml look-up: the model (before the first 0x1F) in the file (the rest).
#include "fuzz/FuzzSupport.h"
#include "printer/Identification.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzing::ScratchFile file("PrinterModel.xml");
    const std::vector<std::string> parts = fuzzing::Parts(fuzzing::Bytes(data, size), 2);
    const std::string resolution = LookupResolutionInFile(file.Write(parts[1]), parts[0]);
    if (resolution.size() > 3) __builtin_trap();
    return 0;
}

// USB-disk source files: one file read by each writer of the USB-disk family, and the images
// they would save.
#include "fuzz/FuzzSupport.h"
#include "pages/loader/udisk/UDiskFonts.h"
#include "pages/loader/udisk/UDiskObjects.h"
#include "printer/ConversionError.h"

#include <memory>

namespace {
template <class Writer> void Write(const std::string& source, bool csv) {
    try {
        Writer writer(source, "OBJ");
        writer.FileImage();
        if (csv)
            for (const char* delimiter : {",", ";", " ", "\t"}) writer.CsvFileImage(delimiter);
    } catch (const UDiskError&) {
    } catch (const ConversionError&) {
        // A number field of the source that is no number: the page's handler reports it.
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzing::ScratchFile file("fuzz.src");
    const std::string& source = file.Write(fuzzing::Bytes(data, size));
    Write<clsUDiskLabel>(source, false);
    Write<clsUDiskTxt>(source, false);
    Write<clsUDiskBmp>(source, false);
    Write<clsUDiskDBF>(source, true);
    Write<clsUDiskTTF>(source, false);
    Write<clsUDiskSoftFont>(source, false);
    Write<clsUDiskAsiaFont>(source, false);
    return 0;
}

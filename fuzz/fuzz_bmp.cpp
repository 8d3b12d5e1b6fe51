// BMP pictures as the loader reads them for graphics downloads, and the 1-bit file written.
#include "fuzz/FuzzSupport.h"
#include "pages/loader/MonoBitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const mono::Bitmap bitmap = mono::FromBmpBytes(fuzzing::Bytes(data, size));
        mono::ToBmpBytes(bitmap);
    } catch (const mono::PictureError&) {
    }
    return 0;
}

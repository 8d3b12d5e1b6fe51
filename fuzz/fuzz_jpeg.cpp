// JPEG pictures as the loader reads them for graphics downloads.
#include "fuzz/FuzzSupport.h"
#include "pages/loader/MonoBitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const mono::Bitmap bitmap = mono::FromJpegBytes(fuzzing::Bytes(data, size));
        mono::ToBmpBytes(bitmap);
    } catch (const mono::PictureError&) {
    }
    return 0;
}

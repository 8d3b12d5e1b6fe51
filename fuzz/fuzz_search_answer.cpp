// The network search answer, the COM list's friendly names, and the search's reading of an
// identification reply.
#include "fuzz/FuzzSupport.h"
#include "printer/Discovery.h"
#include "printer/PrinterSearch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string port;
    ParseSearchAnswerPort(reinterpret_cast<const char*>(data), size, port);
    const std::string text = fuzzing::Bytes(data, size);
    ComEntryFromFriendlyName(text);
    std::string model, firmware;
    ParseIdentReply(text, model, firmware);
    IsFloatText(text);
    return 0;
}

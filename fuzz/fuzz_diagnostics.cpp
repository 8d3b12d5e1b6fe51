// The diagnostics page's replies: status, media report, sensing, communication test, port
// description.
#include "fuzz/FuzzSupport.h"
#include "pages/doctor/DoctorReplies.h"

// Feeds one input to every diagnostics reply reader; only crashes count, and results are not
// checked.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string reply = fuzzing::Bytes(data, size);
    // One derived status code drives both status-line readers, so both printer languages build
    // their lines from the same code.
    const std::string code = doctor::StatusCodeOfReply(reply);
    doctor::StatusLine("KEPL", code);
    doctor::StatusLine("KZPL", code);
    doctor::MediaReport(reply);
    for (const char* sensor : {"^G0", "^G1", "^G2"})
        doctor::SensingModeLine(sensor, reply);
    doctor::CommTestPasses(reply);
    // Only that the split returns is tested; the two out-parameters are not checked.
    std::string first, second;
    doctor::SplitPortDescription(reply, first, second);
    return 0;
}

// Identification replies: the EEPROM, LCD-type and identification answers of one exchange over
// the scripted port (parts separated by 0x1F), and the readers that take one reply.
#include "fuzz/FuzzSupport.h"
#include "pages/doctor/DoctorReplies.h"
#include "printer/ConversionError.h"
#include "printer/Identification.h"
#include "printer/PrinterSearch.h"
#include "printer/TGlobalData.h"
#include "printer/VorlaPrinter.h"
#include "tests/support/FakePort.h"
#include "tests/support/TestClock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input = fuzzing::Bytes(data, size);
    const std::vector<std::string> replies = fuzzing::Parts(input, 3);

    try {
        ResolutionFromEepromReply(replies[0]);
    } catch (const ConversionError&) {
    }
    std::string model, firmware;
    ParseFirmwareReply(input, model, firmware);
    FirmwareText(input, firmware);
    doctor::FirmwareFromIdentReply(input);
    GlobalData.EmulationFromFirmware(replies[2]);

    testsupport::TestClock clock;
    testsupport::FakePort port;
    port.OnWrite([&replies](testsupport::FakePort& p, const std::string& written) {
        if (written == std::string(kEepromQueryCommand) + "\r\n") p.Reply(replies[0]);
        else if (written == std::string(kLcdTypeQueryCommand) + "\r\n") p.Reply(replies[1]);
        else if (written == std::string(kIdentifyCommand) + "\r\n") p.Reply(replies[2]);
    });
    VorlaPrinter printer;
    IdentifyHooks hooks;
    if (!printer.OpenPortByName("COM3")) __builtin_trap();
    try {
        IdentifyPrinterExchange(printer, hooks);
    } catch (const ConversionError&) {
    }
    if (port.OpenCount() != 0) __builtin_trap();   // the port is closed on every way out
    return 0;
}

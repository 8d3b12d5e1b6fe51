#pragma once
// Identifying a printer over its open port: resolution (EEPROM query), LCD type and the
// identification reply ("~B"), with the model-to-resolution look-up in PrinterModel.xml.
// GUI-free: the main window passes hooks for its LCD-language list and status bar.
#include "printer/TextTrim.h"

#include <string>
#include <vector>

class VorlaPrinter;

// The commands of the exchange, as handed to VorlaPrinter::SendCommand (which adds CR LF).
extern const char* const kEepromQueryCommand;     // "\r\n~~INTERNALCOMMANDM5,24\r\n"
extern const char* const kLcdTypeQueryCommand;    // "\r\n^XSET,LCDTYPE,\r\n~B\r\n"
extern const char* const kIdentifyCommand;        // "\r\n~B\r\n"

// Dots-per-inch text for the print-head width the printer reports at EEPROM address 24;
// empty for a value the table does not know.
std::string ResolutionFromEeprom(int value);

// Resolution found in a reply to the EEPROM query: empty when the reply has no "EEPROM[24]=";
// otherwise the table entry of the trimmed number after it. Throws ConversionError when that
// text is not an integer.
std::string ResolutionFromEepromReply(const std::string& reply);

// Resolution text of the model from PrinterModel.xml in the current working folder; empty when
// the file or the model is missing. The line holding the model in double quotes must be followed
// by a line holding "<Resolution>"; the result is the three characters after it. A file above the
// model file's size limit is not read; a message that names it and the limit goes to the user
// (platform::Tell), once for each state of the file.
std::string LookupResolution(const std::string& model);
// The same look-up in the given file.
std::string LookupResolutionInFile(const std::string& xmlPath, const std::string& model);

// The LCD languages offered for a printer that reports an LCD type (12 texts, in order).
const std::vector<std::string>& LcdLanguages();


// What the identification tells the window it runs for. Defaults do nothing.
class IdentifyHooks {
public:
    virtual ~IdentifyHooks() = default;
    // The printer reported an LCD type: the LCD-language list gets these items (cleared first).
    virtual void FillLcdLanguages(const std::vector<std::string>& languages) {}
    // The printer was identified: show it in the status bar.
    virtual void UpdateStatusBar(VorlaPrinter& printer) {}
    // The reply matched no known form: first panel "Disconnected", panels 2-4 empty.
    virtual void ShowDisconnected() {}
};

// The EEPROM query on the open port: sends it, reads one reply and returns the resolution
// found (ResolutionFromEepromReply; may throw ConversionError). Leaves the port open.
std::string QueryEepromResolution(VorlaPrinter& printer);

// The LCD-type query on the open port: LcdType := 0, then 1 when the first line of the answer
// is exactly "LCD Type[1]" and more lines follow. Returns LcdType. Leaves the port open.
bool QueryLcdType(VorlaPrinter& printer);

// The whole identification on the printer whose port the caller opened: the EEPROM query, the
// LCD-type query and the identification query, in that order. Sets LcdType, Resolution,
// IdentText, BootMode and the current emulation (GlobalData). True when the identification reply
// came in the boot-loader or the native form. The port is closed on every way out, including a
// ConversionError of the EEPROM reply, which propagates.
bool IdentifyPrinterExchange(VorlaPrinter& printer, IdentifyHooks& hooks);

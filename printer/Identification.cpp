/*
 * Runs the identification exchange with a printer over a port the caller has already opened, and
 * interprets the replies. IdentifyPrinterExchange sends the EEPROM query, the LCD-type query and
 * the identify command in that order, and a scope guard closes the port before any parsing starts.
 * The identify reply is read either in the boot-loader form, which carries a firmware line, or as
 * a model and firmware pair. The model names the PrinterModel.xml entry that supplies a resolution
 * when the EEPROM gave none. Results go to the VorlaPrinter, to GlobalData's emulation and to the
 * caller's hooks.
 */
#include "printer/Identification.h"

#include "printer/ConversionError.h"
#include "printer/TGlobalData.h"
#include "printer/VorlaPrinter.h"
#include "printer/cFunc.h"

#include "platform/Asker.h"
#include "platform/FileRead.h"

#include <filesystem>
#include <mutex>

const char* const kEepromQueryCommand = "\r\n~~INTERNALCOMMANDM5,24\r\n";
const char* const kLcdTypeQueryCommand = "\r\n^XSET,LCDTYPE,\r\n~B\r\n";
const char* const kIdentifyCommand = "\r\n~B\r\n";

namespace {

const char* const kEepromMarker = "EEPROM[24]=";
const char* const kLcdTypeLine = "LCD Type[1]";
const char* const kFirmwareMarker = "F/W :";
const char* const kResolutionTag = "<Resolution>";

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Closes the printer's port when the exchange leaves, whichever way it leaves.
class PortCloser {
public:
    explicit PortCloser(VorlaPrinter& printer) : printer_(printer) {}
    // Closes the port only if Close() has not already done so, so the port is never closed twice.
    ~PortCloser() {
        if (!closed_) printer_.ClosePort();
    }
    void Close() {
        printer_.ClosePort();
        closed_ = true;
    }
private:
    VorlaPrinter& printer_;
    bool closed_ = false;
};

// A model file above its limit is refused with a message that names it, once for each state of
// the file: the look-up runs for every printer identified.
void TellModelFileRefused(const std::string& path, const std::string& message) {
    static std::mutex mutex;
    static std::string told;
    std::error_code ec;
    // The error_code overloads do not throw, so a missing file still yields error values and a
    // state string.
    const auto size = std::filesystem::file_size(path, ec);
    const auto time = std::filesystem::last_write_time(path, ec).time_since_epoch().count();
    // Path, size and write time are combined, and only the last refused state is kept. A file that
    // changes, or a second refused path, is therefore reported again.
    const std::string state = path + '\n' + std::to_string(size) + '\n' + std::to_string(time);
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (state == told) return;
        told = state;
    }
    // The message is shown outside the lock, so showing it does not hold the mutex.
    platform::Tell(message);
}

}  // namespace

std::string ResolutionFromEeprom(int value) {
    switch (value) {
        case 84: case 156: case 324: return "300";
        case 104: case 108: case 216: return "203";
        case 312: return "600";
        default: return {};
    }
}

std::string ResolutionFromEepromReply(const std::string& reply) {
    size_t at = reply.find(kEepromMarker);
    if (at == std::string::npos) return {};
    // Everything after the marker must trim to a single integer, otherwise StrToInt throws. For
    // example, "EEPROM[24]=312" gives "600".
    return ResolutionFromEeprom(StrToInt(TrimText(reply.substr(at + std::string(kEepromMarker).size()))));
}

std::string LookupResolutionInFile(const std::string& xmlPath, const std::string& model) {
    // A regular file of bounded size only: a FIFO or a device with the name reads as no file.
    std::string text;
    const platform::FileReadResult read = platform::ReadFileOfKind(xmlPath, platform::FileKind::PrinterModels, text);
    if (read.Status == platform::ReadStatus::TooLarge) TellModelFileRefused(xmlPath, read.Message);
    if (!read.ok()) return {};
    // The quotes stop model "X1" from matching a line that holds "X10".
    const std::string pattern = "\"" + model + "\"";
    std::string line;
    size_t at = 0;
    // Lines end in CR LF, LF or CR alone.
    auto nextLine = [&](std::string& out) {
        out.clear();
        if (at >= text.size()) return false;
        const size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos) {
            out = text.substr(at);
            at = text.size();
            return true;
        }
        out = text.substr(at, end - at);
        // A CR LF pair is consumed as one break, so it does not produce an extra empty line.
        at = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
        return true;
    };
    while (nextLine(line)) {
        // Only the first line naming the model is used. If the line after it lacks the tag, the
        // search ends empty instead of going on.
        if (!Contains(line, pattern)) continue;
        std::string next;
        if (!nextLine(next)) return {};
        size_t tag = next.find(kResolutionTag);
        if (tag == std::string::npos) return {};
        // Takes the three characters after the tag, or fewer if the line ends sooner:
        // "<Resolution>203</Resolution>" gives "203".
        return next.substr(tag + std::string(kResolutionTag).size(), 3);
    }
    return {};
}

// The file name is relative, so it resolves against the process's current working directory.
std::string LookupResolution(const std::string& model) { return LookupResolutionInFile("PrinterModel.xml", model); }

const std::vector<std::string>& LcdLanguages() {
    static const std::vector<std::string> languages = {
        "English", "German", "French", "Spanish", "Italian", "Simplified Chinese",
        "Traditonal Chinese", "Turkish", "Polish", "Russian", "Japanese", "Korean"};
    return languages;
}

std::string QueryEepromResolution(VorlaPrinter& printer) {
    printer.SendCommand(kEepromQueryCommand);
    return ResolutionFromEepromReply(printer.ReadReply());
}

bool QueryLcdType(VorlaPrinter& printer) {
    // LcdType is cleared first, so a reply in any other form leaves it false.
    printer.LcdType = false;
    printer.SendCommand(kLcdTypeQueryCommand);
    std::vector<std::string> lines;
    int count = cFunc::SplitText("\r\n", TrimText(printer.ReadUntil(1000, "F/W")), lines);
    if (count > 1 && lines[0] == kLcdTypeLine) printer.LcdType = true;
    return printer.LcdType;
}

bool IdentifyPrinterExchange(VorlaPrinter& printer, IdentifyHooks& hooks) {
    // The guard covers the queries, so an exception such as the EEPROM reply's ConversionError
    // still closes the port.
    PortCloser closer(printer);
    std::string resolution = QueryEepromResolution(printer);
    if (QueryLcdType(printer)) hooks.FillLcdLanguages(LcdLanguages());

    printer.SendCommand(kIdentifyCommand);
    const std::string reply = printer.ReadReply();
    // The port is closed before any parsing and before the hooks run; after this the guard does
    // nothing.
    closer.Close();

    // The boot-loader form is tried first, so a reply holding both texts never reaches the native
    // form below.
    if (Contains(reply, "BOOT") && Contains(reply, "F/W")) {
        std::string text = reply;
        size_t fw = reply.find(kFirmwareMarker);
        if (fw != std::string::npos) {
            std::string after = reply.substr(fw + std::string(kFirmwareMarker).size());
            if (!after.empty()) after.pop_back();   // the reply's last character
            text = TrimText(after);
            size_t blank = text.find(' ');
            // Without a blank in the firmware text no model is read, and printer.Resolution keeps
            // its old value even if the EEPROM gave one.
            if (blank != std::string::npos) {
                std::string model = TrimText(text.substr(0, blank + 1));
                if (resolution.empty()) resolution = LookupResolution(model);
                printer.Resolution = resolution;
            }
        }
        // Line breaks become blanks so that IdentText and the emulation text are one line. Without
        // "F/W :" this text is the whole reply.
        for (char& c : text)
            if (c == '\r' || c == '\n') c = ' ';
        text = TrimText(text);
        GlobalData.EmulationFromFirmware(text);
        printer.IdentText = text;
        printer.BootMode = true;
        hooks.UpdateStatusBar(printer);
        return true;
    }

    const std::string trimmed = TrimText(reply);
    std::vector<std::string> parts;
    // The native form is exactly two parts: model, then firmware. For example, "M1 V2" looks up
    // "M1" and passes "V2" to EmulationFromFirmware.
    if (cFunc::SplitText(" ", trimmed, parts) == 2) {
        if (resolution.empty()) resolution = LookupResolution(parts[0]);
        GlobalData.EmulationFromFirmware(parts[1]);
        printer.Resolution = resolution;
        printer.IdentText = trimmed;
        printer.BootMode = false;
        hooks.UpdateStatusBar(printer);
        return true;
    }

    // Any other reply leaves Resolution, IdentText and BootMode as they were.
    hooks.ShowDisconnected();
    return false;
}

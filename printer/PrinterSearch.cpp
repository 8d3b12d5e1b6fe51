/*
 * Finds printers on USB, COM ports, the printer driver list and the network, and reports each
 * printer that answers as one comma-joined row. For each candidate, a probe opens the port, may
 * query the EEPROM for the resolution, sends the identify command and parses the reply into
 * FoundModel and FoundFirmware. When the EEPROM gives no resolution, it comes from a lookup by
 * model. The hooks show the status lines, the lists and the rows while the search runs. The stop
 * flag is checked between steps, and guard objects restore the printer's state and close ports
 * even when a step throws.
 */
#include "printer/PrinterSearch.h"

#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "printer/ConversionError.h"
#include "printer/Identification.h"
#include "printer/VorlaPrinter.h"
#include "printer/cFunc.h"

namespace {

const char* const kFirmwareMarker = "F/W :";
const char* const kEepromMarker = "EEPROM[24]=";
const char* const kMakerName = "Vorla";

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Closes the port when a probe leaves by an error (a probe closes it itself otherwise).
struct PortCloseOnExit {
    VorlaPrinter& printer;
    ~PortCloseOnExit() { printer.ClosePort(); }
};

// The printer does not record its opens as the current printer while a search runs; it does
// again afterwards, also when the search ends by an error. Meanwhile its port's waits let the
// window handle its events and end once the user leaves the search.
struct NotRecordingAsCurrent {
    NotRecordingAsCurrent(VorlaPrinter& p, const std::atomic<bool>& leave) : printer(p) {
        printer.RecordAsCurrent = false;
        printer.Port.StopRequest = &leave;
        printer.Port.PumpWhileWaiting = true;
    }
    ~NotRecordingAsCurrent() {
        printer.RecordAsCurrent = true;
        printer.Port.StopRequest = nullptr;
        printer.Port.PumpWhileWaiting = false;
    }
    VorlaPrinter& printer;
};

// Fields are joined as they are, without quoting. For example, {"COM","M1","","9600"} gives
// "COM,M1,,9600".
std::string JoinRow(const std::vector<std::string>& fields) {
    std::string row;
    for (size_t i = 0; i < fields.size(); ++i) row += (i ? "," : "") + fields[i];
    return row;
}

}  // namespace

// Rates are tried in this order, and the first rate at which a printer answers ends the search on
// that port.
const std::vector<int>& ProbeBaudRates() {
    static const std::vector<int> rates = {9600, 19200, 115200, 38400, 57600, 4800};
    return rates;
}

// All rows have six columns: interface, model, resolution, USB text or baud, IP address, and port.
// A USB row leaves the IP column empty.
std::string UsbSearchRow(const std::string& model, const std::string& resolution,
                         const std::string& usbText, const std::string& portNumber) {
    return JoinRow({"USB", model, resolution, usbText, "", portNumber});
}

std::string ComSearchRow(const std::string& model, const std::string& resolution, int baud,
                         const std::string& portName) {
    return JoinRow({"COM", model, resolution, std::to_string(baud), "", portName});
}

// A network row leaves the fourth column empty and puts the address and port last.
std::string NetworkSearchRow(const std::string& model, const std::string& resolution,
                             const std::string& ip, const std::string& port) {
    return JoinRow({"Network", model, resolution, "", ip, port});
}

std::string NetworkTimeoutRow(const std::string& ip, const std::string& port) {
    return NetworkSearchRow("Timeout", "Timeout", ip, port);
}

// Takes the text after the first "F/W :", drops the reply's final character and trims the rest
// with TrimText. For example, "BOOT F/W : M1 1.2\r" gives "M1 1.2". Without the marker it returns
// false and leaves the text empty.
bool FirmwareText(const std::string& reply, std::string& text) {
    text.clear();
    size_t at = reply.find(kFirmwareMarker);
    if (at == std::string::npos) return false;
    std::string after = reply.substr(at + std::string(kFirmwareMarker).size());
    if (!after.empty()) after.pop_back();   // the reply's last character
    text = TrimText(after);
    return true;
}

// Splits at the first blank, so "M1 1.2" gives model "M1" and firmware "1.2". A text with no blank
// returns false, and both outputs stay cleared.
bool ParseFirmwareReply(const std::string& reply, std::string& model, std::string& firmware) {
    model.clear();
    firmware.clear();
    std::string text;
    if (!FirmwareText(reply, text)) return false;
    size_t blank = text.find(' ');
    if (blank == std::string::npos) return false;
    model = TrimText(text.substr(0, blank));
    firmware = TrimText(text.substr(blank + 1));
    return true;
}

// A reply holding both "BOOT" and "F/W" is read in the firmware format. Any other reply must split
// into exactly two blank-separated parts after trimming.
bool ParseIdentReply(const std::string& reply, std::string& model, std::string& firmware) {
    model.clear();
    firmware.clear();
    if (Contains(reply, "BOOT") && Contains(reply, "F/W")) return ParseFirmwareReply(reply, model, firmware);
    std::vector<std::string> parts;
    if (cFunc::SplitText(" ", TrimText(reply), parts) != 2) return false;
    model = parts[0];
    firmware = parts[1];
    return true;
}

// Accepts blanks, an optional sign, then digits with an optional fraction, at least one digit
// overall, an optional exponent that needs a digit, and trailing blanks. " -2.5E+3 ", ".5" and
// "5." pass, while ".", "1e" and "1x" fail. Only the space character counts as a blank.
bool IsFloatText(const std::string& text) {
    size_t i = 0, n = text.size();
    while (i < n && text[i] == ' ') ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = 0;
    while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        size_t exponent = 0;
        while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++exponent;
        if (exponent == 0) return false;
    }
    while (i < n && text[i] == ' ') ++i;
    return i == n;
}

PrinterSearch::PrinterSearch(VorlaPrinter& printer, PrinterSearchHooks& hooks)
    : printer_(printer), hooks_(hooks) {}

// Lets the window process its events, then waits 50 ms so the status lines can show while the
// search continues.
void PrinterSearch::Pump() {
    platform::ProcessEvents();
    platform::SleepMs(50);
}

// Every attempt starts from nothing, so a row never shows a value of another printer.
void PrinterSearch::StartAttempt() {
    FoundFirmware.clear();
    FoundModel.clear();
    FoundResolution.clear();
}

// A number after the marker that is not an integer counts as a value the table does not know,
// so one printer's odd answer does not end the whole search.
void PrinterSearch::QueryEepromInto() {
    printer_.SendCommand(kEepromQueryCommand);
    const std::string reply = printer_.ReadReply();
    if (!Contains(reply, kEepromMarker)) return;
    try {
        FoundResolution = ResolutionFromEepromReply(reply);
    } catch (const ConversionError&) {
        FoundResolution.clear();
    }
}

// Choice 1 searches COM ports and 2 the network. Choice 3 searches USB, COM, drivers and the
// network in that order. Any other value searches USB and then drivers. Each later step is skipped
// once the stop flag is set.
std::vector<std::string> PrinterSearch::Search(int interfaceChoice, const std::atomic<bool>* stop) {
    std::vector<std::string> rows;
    struct StopFor {
        PrinterSearch& search;
        // On every exit, stop_ goes back to the member flag, so Stopped() no longer reads the
        // caller's atomic after Search returns.
        ~StopFor() { search.stop_ = &search.never_; }
    } stopFor{*this};
    stop_ = stop ? stop : &never_;
    {
        // The guard hands the same flag to the port's waits. Its scope ends before the rows are
        // returned, so the printer records opens as current again first.
        NotRecordingAsCurrent quiet(printer_, *stop_);
        switch (interfaceChoice) {
        case 1:
            SearchCom(rows);
            break;
        case 2:
            SearchNetwork(rows);
            break;
        case 3:
            SearchUsb(rows);
            if (!Stopped()) SearchCom(rows);
            if (!Stopped()) SearchDriver();
            if (!Stopped()) SearchNetwork(rows);
            break;
        default:
            SearchUsb(rows);
            if (!Stopped()) SearchDriver();
            break;
        }
        // These status lines are shown even when the search was stopped.
        hooks_.ShowStatus(0, "    Search completed");
        hooks_.ShowStatus(1, "");
        Pump();
    }
    return rows;
}

// The EEPROM query comes first because it fills FoundResolution. A stop after it returns false,
// and the closer closes the port.
bool PrinterSearch::ProbeUsb() {
    PortCloseOnExit closer{printer_};
    QueryEepromInto();
    if (Stopped()) return false;
    printer_.SendCommand(kIdentifyCommand);
    const std::string reply = printer_.ReadReply();
    // The port is closed before parsing. The closer then closes it once more on return.
    printer_.ClosePort();
    if (!ParseIdentReply(reply, FoundModel, FoundFirmware)) return false;
    if (FoundResolution.empty()) FoundResolution = LookupResolution(FoundModel);
    return true;
}

// Waits for the identify reply in two steps: up to 9000 for "Code Page:", then up to 1000 for the
// line end. This probe sets no resolution, so FoundResolution keeps whatever the attempt set
// before it.
bool PrinterSearch::ProbeCom() {
    PortCloseOnExit closer{printer_};
    printer_.SendCommand(kIdentifyCommand);
    std::string reply = printer_.ReadUntil(9000, "Code Page:");
    reply += printer_.ReadUntil(1000, "\r\n");
    printer_.ClosePort();
    return ParseIdentReply(reply, FoundModel, FoundFirmware);
}

void PrinterSearch::SearchUsb(std::vector<std::string>& rows) {
    hooks_.ShowStatus(0, "    Search USB Printer");
    hooks_.ClearList(SearchList::Usb);
    bool listed = false;
    for (const std::string& name : printer_.GetUsbPrinterList()) {
        if (Stopped()) break;
        hooks_.ShowStatus(1, "    Check " + name);
        Pump();
        if (Stopped()) break;
        StartAttempt();
        printer_.OpenUsbPort(name);
        // The port number is read while the port is still open, because ProbeUsb closes it.
        const std::string portNumber = printer_.GetUsbPortNumberText();
        // A printer that fails to answer, or a stop during its probe, adds neither a list entry
        // nor a row.
        if (!ProbeUsb() || Stopped()) continue;
        hooks_.AddToList(SearchList::Usb, name);
        listed = true;
        rows.push_back(UsbSearchRow(FoundModel, FoundResolution, name, portNumber));
        hooks_.ShowRows(rows);
    }
    if (listed) hooks_.SelectFirst(SearchList::Usb);
}

// Every port name goes into the COM list and ComPorts, whether or not a printer answers on it. A
// selected rate that is not a number raises ConversionError out of Search, and the guards still
// restore the printer's state.
void PrinterSearch::SearchCom(std::vector<std::string>& rows) {
    hooks_.ShowStatus(0, "    Search COM Printer");
    hooks_.ClearList(SearchList::Com);
    const std::vector<std::string> names = printer_.GetComPortList();
    printer_.ComPorts.clear();
    for (const std::string& name : names) {
        hooks_.AddToList(SearchList::Com, name);
        printer_.ComPorts.push_back(name);
        const bool autoBaud = hooks_.AutoBaudRate();
        const std::vector<int> bauds = autoBaud ? ProbeBaudRates()
                                                : std::vector<int>{StrToInt(hooks_.SelectedBaudRate())};
        for (size_t i = 0; i < bauds.size() && !Stopped(); ++i) {
            const int baud = bauds[i];
            StartAttempt();
            // Under auto rate, from the second rate on, an EEPROM and identify probe at that rate
            // sets FoundResolution, and ProbeCom then overwrites the model and firmware. At the
            // first rate, or with a single selected rate, this probe does not run and the row's
            // resolution stays empty.
            if (autoBaud && i > 0) {
                // Only for the resolution, which this attempt's row keeps.
                printer_.OpenPortByName(name);
                printer_.SetBaudRate(baud);
                ProbeUsb();
                if (Stopped()) break;
            }
            hooks_.ShowStatus(1, "    Check " + name + ", Baudrate : " + std::to_string(baud));
            Pump();
            if (Stopped()) break;
            printer_.OpenPortByName(name);
            printer_.SetBaudRate(baud);
            if (!ProbeCom() || Stopped()) continue;
            rows.push_back(ComSearchRow(FoundModel, FoundResolution, baud, name));
            hooks_.ShowRows(rows);
            break;
        }
    }
    // The first entry is selected whenever any port exists, even if no printer answered.
    if (!names.empty()) hooks_.SelectFirst(SearchList::Com);
}

// Only fills the driver list with the printers the driver list returns for the maker name. It adds
// no rows.
void PrinterSearch::SearchDriver() {
    hooks_.ClearList(SearchList::Driver);
    const std::vector<std::string> names = printer_.GetDriverPrinterList(kMakerName);
    for (const std::string& name : names) hooks_.AddToList(SearchList::Driver, name);
    if (!names.empty()) hooks_.SelectFirst(SearchList::Driver);
}

// Does nothing while Initialising is set. Each entry is read as "ip,port", and a missing field
// reads as empty.
void PrinterSearch::SearchNetwork(std::vector<std::string>& rows) {
    if (Initialising) return;
    hooks_.ShowStatus(0, "    Search Network Printer");
    hooks_.ShowStatus(1, "    UDP Broadcast...");
    Pump();
    for (const std::string& entry : printer_.GetNetworkPrinterList()) {
        if (Stopped()) break;
        std::vector<std::string> parts;
        cFunc::SplitText(",", entry, parts);
        const std::string ip = parts.empty() ? std::string() : parts[0];
        const std::string port = parts.size() > 1 ? parts[1] : std::string();
        hooks_.ShowStatus(1, "    Check " + ip + " : " + port);
        Pump();
        if (Stopped()) break;
        StartAttempt();
        // The list holds only answers whose port line is a number; anything else is skipped.
        int portNumber = 0;
        try {
            portNumber = StrToInt(port);
        } catch (const ConversionError&) {
            continue;
        }
        bool accepted;
        {
            // The block scopes the closer, so a break from inside it still closes the port.
            PortCloseOnExit closer{printer_};
            printer_.OpenNetworkPort(ip, portNumber);
            QueryEepromInto();
            if (Stopped()) break;
            printer_.SendCommand(kIdentifyCommand);
            // Unlike USB and COM, only a reply in the firmware format (with "F/W :") is accepted
            // here.
            const std::string reply = printer_.ReadUntil(5000, "F/W");
            printer_.ClosePort();
            accepted = ParseFirmwareReply(reply, FoundModel, FoundFirmware);
        }
        if (Stopped()) break;
        if (accepted) {
            if (FoundResolution.empty()) FoundResolution = LookupResolution(FoundModel);
            rows.push_back(NetworkSearchRow(FoundModel, FoundResolution, ip, port));
        } else {
            rows.push_back(NetworkTimeoutRow(ip, port));
        }
        hooks_.ShowRows(rows);
    }
}

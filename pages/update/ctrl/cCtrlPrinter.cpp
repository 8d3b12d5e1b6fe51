/*
 * Finds printers over USB, COM and the network through one shared printer object, identifies each
 * from its replies and keeps them in Printers. Update runs then start one worker per selected
 * entry. In each search a candidate's port is opened, IdentifyPrinter reads and parses the replies
 * and closes the port, and AppendIdentified copies the result from the shared object into a new
 * entry, so these steps must follow each other with nothing in between. Kind records which worker
 * list the last run filled, and the stop, progress and finished queries read only that list.
 */
#include "pages/update/ctrl/cCtrlPrinter.h"

#include "printer/ConversionError.h"
#include "printer/Identification.h"
#include "printer/VorlaPrinter.h"
#include "printer/cFunc.h"

#include <future>

namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Turns each CR and LF into a blank before trimming, so "A\r\nB" becomes "A  B" rather than
// running the words together.
std::string BlankLineBreaks(std::string text) {
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    return TrimText(text);
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement that contains the searched text
    // is not matched again; "a\r\nb" with CRLF replaced by a blank gives "a b".
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The text after the first marker, less the last character of the whole text, trimmed.
std::string RestAfter(const std::string& text, const std::string& marker) {
    std::string rest = text.substr(text.find(marker) + marker.size());
    if (!rest.empty()) rest.pop_back();
    return TrimText(rest);
}

// Closes the printer's port however the identification ends, so that a conversion error does
// not leave a USB printer open (the device admits one open at a time).
class ClosePortOnExit {
public:
    explicit ClosePortOnExit(VorlaPrinter& printer) : printer_(printer) {}
    ~ClosePortOnExit() { printer_.ClosePort(); }
    ClosePortOnExit(const ClosePortOnExit&) = delete;
    ClosePortOnExit& operator=(const ClosePortOnExit&) = delete;
private:
    VorlaPrinter& printer_;
};

const char* const kFirmwareMarker = "F/W :";
const char* const kModelMarker = "Model :";

}  // namespace

cCtrlPrinter::cCtrlPrinter() = default;

// Clears the selection and releases every worker, workers ahead of the start signals the LCD
// graphic workers were handed.
cCtrlPrinter::~cCtrlPrinter() { ResetUpdate(); }

// A function-local static, built on first call and shared by every controller, so all searches and
// identifications go through the same object.
VorlaPrinter& cCtrlPrinter::UnitPrinter() {
    static VorlaPrinter printer;
    return printer;
}

// ---- searches ----

void cCtrlPrinter::AppendIdentified(strConnPara entry) {
    // Must run right after a successful IdentifyPrinter, because the shared printer still holds
    // that identification and any later identification overwrites it.
    const VorlaPrinter& p = UnitPrinter();
    entry.BootMode = p.BootMode;
    entry.LcdType = p.LcdType;
    entry.Resolution = p.Resolution;
    entry.Emulation = p.Emulation;
    entry.Model = p.Model;
    entry.FwVersion = p.FwVersion;
    Printers.push_back(std::move(entry));
}

// Matches only within the same interface; a COM entry matches on its name alone, so the same port
// searched at another baud rate is still skipped.
bool cCtrlPrinter::IsListed(const strConnPara& entry) const {
    for (const strConnPara& p : Printers) {
        if (p.Interface != entry.Interface) continue;
        if (entry.Interface == "USB" && p.UsbPath == entry.UsbPath) return true;
        if (entry.Interface == "COM" && p.ComName == entry.ComName) return true;
        if (entry.Interface == "NET" && p.IpAddress == entry.IpAddress && p.NetPort == entry.NetPort) return true;
    }
    return false;
}

void cCtrlPrinter::SearchUsb() {
    VorlaPrinter& p = UnitPrinter();
    p.RecordAsCurrent = false;
    for (const std::string& text : p.GetUsbPrinterList()) {
        // Checked before each candidate, so a stop request ends the search between printers, not
        // during an identification.
        if (p.Port.Stopping()) break;
        if (IsListed(strConnPara("USB", text, 0))) continue;
        p.OpenUsbPort(text);
        // A port that does not identify is skipped; IdentifyPrinter has closed it either way.
        if (!IdentifyPrinter("USB")) continue;
        strConnPara entry("USB", text, 0);
        entry.UsbPortNumber = p.GetUsbPortNumberText();
        AppendIdentified(std::move(entry));
    }
}

void cCtrlPrinter::SearchCom(int baudRate) {
    VorlaPrinter& p = UnitPrinter();
    // The controller's opens never make a printer the current one, whichever search runs first.
    p.RecordAsCurrent = false;
    for (const std::string& name : p.GetComPortList()) {
        if (p.Port.Stopping()) break;
        if (IsListed(strConnPara("COM", name, baudRate))) continue;
        p.OpenPortByName(name);
        p.SetBaudRate(baudRate);
        if (IdentifyPrinter("COM")) AppendIdentified(strConnPara("COM", name, baudRate));
    }
}

void cCtrlPrinter::SearchNetwork() {
    VorlaPrinter& p = UnitPrinter();
    p.RecordAsCurrent = false;
    for (const std::string& text : p.GetNetworkPrinterList()) {
        if (p.Port.Stopping()) break;
        std::vector<std::string> pieces;
        // Each list text is split at commas into address and port; a missing piece leaves an empty
        // text for that part.
        SplitText(text, ",", pieces);
        const std::string address = pieces.empty() ? std::string() : pieces[0];
        const int port = StrToInt(pieces.size() > 1 ? pieces[1] : std::string());
        // A printer that answers the broadcast several times (or an answer repeated on the
        // wire) is identified and listed once.
        if (IsListed(strConnPara("NET", address, port))) continue;
        p.OpenNetworkPort(address, port);
        if (IdentifyPrinter("NET")) AppendIdentified(strConnPara("NET", address, port));
    }
}

void cCtrlPrinter::SearchAll(int baudRate) {
    SearchUsb();
    SearchCom(baudRate);
    SearchNetwork();
}

// Drops the workers as well, since their ListIndex values refer to positions in the list being
// cleared.
void cCtrlPrinter::ClearFoundPrinters() {
    Printers.clear();
    FwThreads.clear();
    FileThreads.clear();
    LcdFwThreads.clear();
    LcdGraphicThreads.clear();
}

// ---- identification ----

std::string cCtrlPrinter::LookupResolution(const std::string& model) { return ::LookupResolution(model); }

void cCtrlPrinter::EmulationFromFirmware(const std::string& text) {
    // The letter two places before the first dot picks the emulation: for "1G0.10" the dot is at 3
    // and text[1] is 'G', giving KVPL. A text without a dot, or with it at position 0 or 1, leaves
    // Emulation unchanged.
    const size_t dot = text.find('.');
    if (dot == std::string::npos || dot < 2) return;
    switch (text[dot - 2]) {
    case 'G': UnitPrinter().Emulation = "KVPL"; break;
    case 'E': UnitPrinter().Emulation = "KEPL"; break;
    case 'Z': UnitPrinter().Emulation = "KZPL"; break;
    default: UnitPrinter().Emulation = "Auto"; break;   // "V" and every other letter
    }
}

int cCtrlPrinter::SplitText(const std::string& text, const std::string& delimiter, std::vector<std::string>& parts) {
    return cFunc::SplitText(delimiter, text, parts);
}

bool cCtrlPrinter::IdentifyPrinter(const std::string& interfaceText) {
    VorlaPrinter& p = UnitPrinter();
    ClosePortOnExit closer(p);

    // The EEPROM reply comes first; with TolerateBadEeprom a ConversionError leaves resolution
    // empty so the model lookup supplies it, otherwise the error propagates and ClosePortOnExit
    // still closes the port.
    p.SendCommand(kEepromQueryCommand);
    std::string resolution;
    try {
        resolution = ResolutionFromEepromReply(p.ReadReply());
    } catch (const ConversionError&) {
        if (!TolerateBadEeprom) throw;
    }

    QueryLcdType(p);

    p.SendCommand(kIdentifyCommand);
    std::string text;
    // Network and USB replies may arrive in pieces, so up to six reads are joined until either
    // marker shows; a COM reply is taken in one read.
    if (interfaceText == "NET" || interfaceText == "USB") {
        for (int i = 0; i < 6; ++i) {
            text += p.ReadReply();
            if (Contains(text, kFirmwareMarker) || Contains(text, kModelMarker)) break;
        }
    } else {
        text = p.ReadReply();
    }
    // Closed before parsing; the guard closes it again on return.
    p.ClosePort();

    // A boot-mode reply holds BOOT and a marker; the text after the marker, less its final
    // character, carries the identity.
    if (Contains(text, "BOOT") && (Contains(text, kFirmwareMarker) || Contains(text, kModelMarker))) {
        std::string rest;
        // With both markers the firmware form is used: it carries model and version.
        if (Contains(text, kFirmwareMarker)) {
            rest = RestAfter(text, kFirmwareMarker);
            // Model is what precedes the first blank and FwVersion the rest with CRLF pairs turned
            // into blanks; without a blank both keep their earlier values.
            const size_t blank = rest.find(' ');
            if (blank != std::string::npos) {
                p.Model = TrimText(rest.substr(0, blank + 1));
                p.FwVersion = ReplaceAll(rest.substr(blank + 1), "\r\n", " ");
                // The EEPROM resolution wins; the model table is consulted only when it was empty
                // or unreadable.
                if (resolution.empty()) resolution = LookupResolution(p.Model);
                p.Resolution = resolution;
            }
            EmulationFromFirmware(BlankLineBreaks(rest));
        } else {
            rest = RestAfter(text, kModelMarker);
            p.Model = rest;
            p.FwVersion = "N/A";
            if (resolution.empty()) resolution = LookupResolution(p.Model);
            p.Resolution = resolution;
        }
        p.IdentText = BlankLineBreaks(rest);
        p.BootMode = true;
        return true;
    }

    // Outside boot mode the reply is model and version: "T4 1G0.10" gives Model T4, FwVersion
    // 1G0.10 and emulation KVPL.
    const std::string trimmed = TrimText(text);
    std::vector<std::string> pieces;
    const int count = SplitText(trimmed, " ", pieces);
    if (count == 2) {
        EmulationFromFirmware(pieces[1]);
        p.Model = pieces[0];
        p.FwVersion = pieces[1];
        if (resolution.empty()) resolution = LookupResolution(p.Model);
        p.Resolution = resolution;
        p.IdentText = trimmed;
        p.BootMode = false;
        return true;
    }
    // A three-word reply counts only when its first word is Kelvamark; the model keeps two words
    // and the resolution is fixed, not looked up.
    if (count == 3 && pieces[0] == "Kelvamark") {
        p.Model = pieces[0] + " " + pieces[1];
        p.FwVersion = pieces[2];
        p.Resolution = "300";
        p.IdentText = trimmed;
        p.BootMode = false;
        return true;
    }
    // Any other reply identifies nothing; only IdentText is cleared, the other fields keep the
    // last identification.
    p.IdentText.clear();
    return false;
}

// ---- runs ----

void cCtrlPrinter::AddSelected(int32_t index) { Selection.push_back(index); }

int32_t cCtrlPrinter::SelectedCount() const { return static_cast<int32_t>(Selection.size()); }

// False for n past the selection or for a stored index outside Printers; with Selection {0, 5} and
// three printers, n = 1 fails, though index is already set to 5.
bool cCtrlPrinter::SelectedPrinter(size_t n, strConnPara& entry, int32_t& index) const {
    if (n >= Selection.size()) return false;
    index = Selection[n];
    if (index < 0 || static_cast<size_t>(index) >= Printers.size()) return false;
    entry = Printers[static_cast<size_t>(index)];
    return true;
}

template <class Worker, class... Extra>
void cCtrlPrinter::StartWorker(size_t n, std::vector<std::unique_ptr<Worker>>& list, Extra... extra) {
    strConnPara entry;
    int32_t index = 0;
    // Workers get the address of the Stream member, not its value; a selection naming no listed
    // printer gets no worker, so a list can be shorter than Selection.
    if (SelectedPrinter(n, entry, index)) list.push_back(std::make_unique<Worker>(&Stream, entry, index, extra...));
}

uint16_t cCtrlPrinter::RunImageCrc() {
    // Cached per stream pointer: recomputed after a reset or when Stream points elsewhere; with no
    // stream the CRC is that of an empty image.
    if (!runCrc_ || runCrcStream_ != Stream) {
        static const TMemoryStream kNoImage;
        runCrc_ = ImageCrc16(Stream ? *Stream : kNoImage);
        runCrcStream_ = Stream;
    }
    return *runCrc_;
}

// The firmware runs compute the image's CRC once and hand it to every worker. A firmware
// worker needs it only after the image, so it is worked out while the workers send.
void cCtrlPrinter::StartFirmwareUpdate() {
    // Kind is set before the empty check so the queries read FwThreads even when no worker starts.
    Kind = 1;
    if (Selection.empty()) return;
    runCrc_.reset();
    const TMemoryStream* image = Stream;
    // The task captures the stream pointer as it is now and computes on its own thread; every
    // worker shares the one future and waits on it only when it needs the CRC. The stream must
    // outlive the task.
    const std::shared_future<uint16_t> crc =
        std::async(std::launch::async, [image] { return ImageCrc16(image ? *image : std::string_view()); }).share();
    for (size_t n = 0; n < Selection.size(); ++n) StartWorker(n, FwThreads, crc);
}

void cCtrlPrinter::StartLcdFirmwareUpdate() {
    Kind = 2;
    if (Selection.empty()) return;
    // Reset so a new run recomputes even for the same stream; StartLcdFirmwareUpdateOne skips the
    // reset and reuses the run's value.
    runCrc_.reset();
    const uint16_t crc = RunImageCrc();
    for (size_t n = 0; n < Selection.size(); ++n) StartWorker(n, LcdFwThreads, std::optional<uint16_t>(crc));
}

void cCtrlPrinter::StartLcdFirmwareUpdateOne(int32_t n) {
    Kind = 2;
    if (n >= 0) StartWorker(static_cast<size_t>(n), LcdFwThreads, std::optional<uint16_t>(RunImageCrc()));
}

void cCtrlPrinter::StartLcdGraphicWorker(size_t n) {
    strConnPara entry;
    int32_t index = 0;
    if (!SelectedPrinter(n, entry, index)) return;
    // Each graphic worker adds its own start signal to the shared list and receives the whole
    // list, including the signals of workers started before it.
    StartSignals.push_back(std::make_shared<StartSignal>());
    LcdGraphicThreads.push_back(std::make_unique<ThreadUpdateLcdGraphic>(StartSignals, &Stream, entry, index));
}

void cCtrlPrinter::StartLcdGraphicUpdate() {
    Kind = 3;
    for (size_t n = 0; n < Selection.size(); ++n) StartLcdGraphicWorker(n);
}

void cCtrlPrinter::StartLcdGraphicUpdateOne(int32_t n) {
    Kind = 3;
    if (n >= 0) StartLcdGraphicWorker(static_cast<size_t>(n));
}

void cCtrlPrinter::StartFileUpdate() {
    Kind = 4;
    for (size_t n = 0; n < Selection.size(); ++n) StartWorker(n, FileThreads);
}

// Kind picks the list: 1 firmware, 2 LCD firmware, 3 LCD graphic, 4 file. Any other value gives
// none, so StopUpdate does nothing, AllUpdatesFinished is true and every progress text is "--".
std::vector<ThreadUpdateWorker*> cCtrlPrinter::CurrentWorkers() const {
    std::vector<ThreadUpdateWorker*> workers;
    auto collect = [&](const auto& list) {
        for (const auto& w : list) workers.push_back(w.get());
    };
    switch (Kind) {
    case 1: collect(FwThreads); break;
    case 2: collect(LcdFwThreads); break;
    case 3: collect(LcdGraphicThreads); break;
    case 4: collect(FileThreads); break;
    default: break;
    }
    return workers;
}

void cCtrlPrinter::StopUpdate(int32_t index) {
    for (ThreadUpdateWorker* w : CurrentWorkers()) {
        // -1 asks every worker of the run to stop; another index stops only the first worker with
        // that ListIndex. Neither waits for the worker to end.
        if (index == -1) {
            w->Terminate();
        } else if (w->ListIndex == index) {
            w->Terminate();
            return;
        }
    }
}

bool cCtrlPrinter::AllUpdatesFinished() const {
    for (ThreadUpdateWorker* w : CurrentWorkers())
        if (!w->Done) return false;
    return true;
}

std::string cCtrlPrinter::UpdateProgressText(int32_t index) const {
    for (ThreadUpdateWorker* w : CurrentWorkers()) {
        if (w->ListIndex != index) continue;
        // A worker asked to stop shows "Stop" from the request on, not only once it has ended,
        // so a stopped row does not fall back to a percentage in between.
        const bool ended = w->Done || w->Terminated();
        const std::string text = std::to_string(w->Percent()) + "%";
        // A terminated worker at 42 % shows "Stop", one that ended at 100 % keeps "100%", and one
        // still running shows "42%".
        return ended && text != "100%" ? "Stop" : text;
    }
    return "--";
}

// Keeps Printers and Kind; the cached CRC and its stream are forgotten so the next run recomputes.
void cCtrlPrinter::ResetUpdate() {
    Selection.clear();
    FwThreads.clear();
    LcdFwThreads.clear();
    FileThreads.clear();
    LcdGraphicThreads.clear();
    StartSignals.clear();
    runCrc_.reset();
    runCrcStream_ = nullptr;
}

#pragma once
// The port-setting dialog's printer search: probes the printers on the USB printer interfaces,
// the COM ports and the network, lists the spooler queues of the maker, and builds one row per
// printer that answers. GUI-free: the dialog shows progress, rows and lists through hooks.
#include <atomic>
#include <string>
#include <vector>

class VorlaPrinter;

// Baud rates of a COM search with automatic switching, in the order tried.
const std::vector<int>& ProbeBaudRates();

// The rows of the printer grid: six fields joined by commas, neither quoted nor escaped
// (interface, model, DPI, USB text or baud rate, IP address, port).
std::string UsbSearchRow(const std::string& model, const std::string& resolution,
                         const std::string& usbText, const std::string& portNumber);
std::string ComSearchRow(const std::string& model, const std::string& resolution, int baud,
                         const std::string& portName);
std::string NetworkSearchRow(const std::string& model, const std::string& resolution,
                             const std::string& ip, const std::string& port);
// A network printer that answered the broadcast but not the identification.
std::string NetworkTimeoutRow(const std::string& ip, const std::string& port);

// The text after the first "F/W :" of a reply, less the reply's last character, trimmed.
// False when the reply has no "F/W :".
bool FirmwareText(const std::string& reply, std::string& text);
// Model and firmware of an identification reply in the "F/W :" form: the text after the first
// "F/W :", less the reply's last character, trimmed, split at its first blank. False (both
// emptied) when there is no "F/W :" or no blank after it.
bool ParseFirmwareReply(const std::string& reply, std::string& model, std::string& firmware);
// The search's reading of an identification reply: the "F/W :" form when the reply holds
// "BOOT" and "F/W", otherwise exactly two blank-separated words (empty words count).
bool ParseIdentReply(const std::string& reply, std::string& model, std::string& firmware);

// True when the text reads as a floating-point number: optional blanks, sign, digits with an
// optional decimal point, optional exponent, optional blanks.
bool IsFloatText(const std::string& text);

// The lists of the dialog that a search fills.
enum class SearchList { Usb, Com, Driver };

// What the search tells the window it runs for, and the controls it reads. Defaults do nothing.
class PrinterSearchHooks {
public:
    virtual ~PrinterSearchHooks() = default;
    // Status bar: panel 0 the phase, panel 1 the item being probed.
    virtual void ShowStatus(int panel, const std::string& text) {}
    // The whole row list, to be shown in the grid.
    virtual void ShowRows(const std::vector<std::string>& rows) {}
    virtual void ClearList(SearchList list) {}
    virtual void AddToList(SearchList list, const std::string& item) {}
    virtual void SelectFirst(SearchList list) {}
    // The COM search's settings: automatic baud switching, else the chosen baud rate's text.
    virtual bool AutoBaudRate() { return false; }
    virtual std::string SelectedBaudRate() { return "9600"; }
};

class PrinterSearch {
public:
    PrinterSearch(VorlaPrinter& printer, PrinterSearchHooks& hooks);

    // 1 COM only; 2 network only; 3 USB, COM, spooler queues and network; any other value USB
    // and spooler queues. The printer does not record its opens as the current printer while
    // the search runs. A search ends early, with the rows found so far, once `stop` is set
    // (the user left it from the window's events, which the search lets run): the read in
    // progress stops and the port is closed. Returns the row list.
    std::vector<std::string> Search(int interfaceChoice, const std::atomic<bool>* stop = nullptr);
    void SearchUsb(std::vector<std::string>& rows);
    void SearchCom(std::vector<std::string>& rows);
    void SearchDriver();
    void SearchNetwork(std::vector<std::string>& rows);

    // Probe the printer whose port the caller opened; both close the port. True when a model
    // and a firmware version were read.
    bool ProbeUsb();
    bool ProbeCom();

    // Results of the latest probe attempt.
    std::string FoundFirmware;
    std::string FoundModel;
    std::string FoundResolution;
    // While set, the network search does nothing (the dialog is still opening).
    bool Initialising = false;

private:
    void StartAttempt();
    void Pump();
    void QueryEepromInto();

    VorlaPrinter& printer_;
    PrinterSearchHooks& hooks_;
    bool Stopped() const { return stop_->load(); }
    const std::atomic<bool> never_{false};
    const std::atomic<bool>* stop_ = &never_;
};

#pragma once
// The update controller: finds and identifies printers on USB, COM ports and the network,
// keeps the list the update page shows, and drives update runs with one transfer worker per
// selected printer. Main thread only; the workers run on their own threads.
#include "pages/update/ctrl/StartSignal.h"
#include "pages/update/ctrl/ThreadUpdateFW.h"
#include "pages/update/ctrl/ThreadUpdateLcd.h"
#include "printer/strConnPara.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class VorlaPrinter;

class cCtrlPrinter {
public:
    cCtrlPrinter();
    ~cCtrlPrinter();
    cCtrlPrinter(const cCtrlPrinter&) = delete;
    cCtrlPrinter& operator=(const cCtrlPrinter&) = delete;

    // The controller's own printer object (its unit's); never used by a worker.
    static VorlaPrinter& UnitPrinter();

    // Searches: identify and append; they never clear the list. A printer is listed once per
    // interface and address (USB text, COM name, network address and port): further answers
    // of a listed printer are skipped without an exchange, so no run sends it two streams.
    void SearchUsb();
    void SearchCom(int baudRate);
    void SearchNetwork();
    void SearchAll(int baudRate);
    void ClearFoundPrinters();

    // Identifies the printer whose port is open on UnitPrinter(); the port is closed on every
    // way out. Throws ConversionError for an EEPROM reply whose number is not an integer,
    // unless TolerateBadEeprom is set (then that resolution counts as empty).
    bool IdentifyPrinter(const std::string& interfaceText);
    static std::string LookupResolution(const std::string& model);
    void EmulationFromFirmware(const std::string& text);
    static int SplitText(const std::string& text, const std::string& delimiter, std::vector<std::string>& parts);

    // Runs.
    void AddSelected(int32_t index);
    int32_t SelectedCount() const;
    void StartFirmwareUpdate();
    void StartLcdFirmwareUpdate();
    void StartLcdFirmwareUpdateOne(int32_t n);
    void StartLcdGraphicUpdate();
    void StartLcdGraphicUpdateOne(int32_t n);
    void StartFileUpdate();
    void StopUpdate(int32_t index);
    bool AllUpdatesFinished() const;
    // "<percent>%", "Stop" for a worker that ended or was asked to stop below 100 %, "--" without one.
    std::string UpdateProgressText(int32_t index) const;
    void ResetUpdate();

    // Fields, in order.
    int32_t Kind = 0;
    std::vector<int32_t> Selection;
    const TMemoryStream* Stream = nullptr;   // not owned
    StartSignalList StartSignals;
    std::vector<strConnPara> Printers;
    std::vector<std::unique_ptr<ThreadUpdateFW>> FwThreads;
    std::vector<std::unique_ptr<ThreadUpdateFile>> FileThreads;
    std::vector<std::unique_ptr<ThreadUpdateLcdFW>> LcdFwThreads;
    std::vector<std::unique_ptr<ThreadUpdateLcdGraphic>> LcdGraphicThreads;

    // Set around the start-up search of the page, whose errors must not stop the program.
    bool TolerateBadEeprom = false;

private:
    // The workers of the current kind, in list order.
    std::vector<ThreadUpdateWorker*> CurrentWorkers() const;
    void AppendIdentified(strConnPara entry);
    // Whether a printer at the entry's interface and address is listed already.
    bool IsListed(const strConnPara& entry) const;
    // The CRC of the run's image, computed once for the run (kept until ResetUpdate).
    uint16_t RunImageCrc();
    // The printer-list entry of the n-th selection; false for an index outside the list.
    bool SelectedPrinter(size_t n, strConnPara& entry, int32_t& index) const;
    // Starts the worker for the n-th selection (when it names a listed printer).
    template <class Worker, class... Extra>
    void StartWorker(size_t n, std::vector<std::unique_ptr<Worker>>& list, Extra... extra);
    void StartLcdGraphicWorker(size_t n);

    std::optional<uint16_t> runCrc_;
    const TMemoryStream* runCrcStream_ = nullptr;
};

#pragma once
// The update page: a grid of the printers found on USB, COM ports and the network, one tick
// box per printer, and five file rows (printer firmware, LCD firmware, LCD graphics, setting
// file, object download) whose "Update" sends the file to every ticked printer at once.
#include "platform/FileRead.h"
#include "pages/update/ctrl/cCtrlPrinter.h"
#include "gui/LanguageTextHolder.h"
#include "gui/FileDialogs.h"

#include <QFrame>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class VorlaPrinter;
class ExchangeGuard;
struct TExchangeUsable;

class TXeUpdateFrame : public QFrame, public TLanguageTextHolder {
    Q_OBJECT
public:
    explicit TXeUpdateFrame(QWidget* parent = nullptr);
    ~TXeUpdateFrame() override;

    // The page unit's own printer object; the page works through its controller's.
    static VorlaPrinter& UnitPrinter();

    void SetLanguageText(const std::string& member, int entry, const std::string& text) override;
    std::string LanguageText(const std::string& member, int entry) const override;

    // Controls.
    QGroupBox* Grp_PrinterList = nullptr;
    QTableWidget* Grid_Printer = nullptr;
    QPushButton* Btn_SearchAll = nullptr;
    QPushButton* Btn_USB = nullptr;
    QPushButton* Btn_Net = nullptr;
    QPushButton* Btn_COM = nullptr;
    QPushButton* Btn_SelectAll = nullptr;
    QPushButton* Btn_UnselectAll = nullptr;
    QLabel* Lbl_BaudRate = nullptr;
    QComboBox* Cbo_BaudRate = nullptr;
    QLabel* Lbl_FW = nullptr;
    QLineEdit* Ed_FW = nullptr;
    QPushButton* Btn_FW = nullptr;
    QPushButton* Btn_FW_Update = nullptr;
    QLabel* Lbl_LcdFW = nullptr;
    QLineEdit* Ed_LcdFW = nullptr;
    QPushButton* Btn_LcdFW = nullptr;
    QPushButton* Btn_LcdFW_Update = nullptr;
    QLabel* Lbl_LcdGraphic = nullptr;
    QLineEdit* Ed_LcdGraphic = nullptr;
    QPushButton* Btn_LcdGraphic = nullptr;
    QPushButton* Btn_LcdGraphic_Update = nullptr;
    QLabel* Lbl_SettingFile = nullptr;
    QLineEdit* Ed_SettingFile = nullptr;
    QPushButton* Btn_SettingFile = nullptr;
    QPushButton* Btn_SettingFile_Update = nullptr;
    QLabel* Lbl_ObjDownload = nullptr;
    QLineEdit* Ed_ObjDownload = nullptr;
    QPushButton* Btn_ObjDownload = nullptr;
    QPushButton* Btn_ObjDownload_Update = nullptr;
    QPushButton* Btn_Stop = nullptr;
    QComboBox* CbbNetAdapter = nullptr;
    TLazyFileDialog mOpenDialog{this, "mOpenDialog", QFileDialog::AcceptOpen, QFileDialog::ExistingFile};

    // Own fields.
    bool Busy = false;
    cCtrlPrinter Controller;
    std::vector<QPushButton*> DetailButtons;
    std::vector<QPushButton*> StopButtons;
    std::vector<QCheckBox*> CheckBoxes;
    // Set while a run polls its workers; Stop of the page acts only then.
    std::shared_ptr<StartSignal> UpdateWaitEvent;
    std::string Msg_NotLcdFW = "This is not a LCD F/W file";
    std::string Msg_NotLcdGraphic = "This is not a LCD Graphics file";
    std::string Msg_FileNotExist = "file does not exist.";

    // Runs (page kinds 1-5: printer firmware, LCD firmware, LCD graphics, setting file,
    // object download).
    void RunUpdate(int kind);
    void RunLcdFirmwareUpdateSequential();
    void RunLcdGraphicUpdateSequential();
    bool CanUpdateLcdInParallel() const;

    void SetControlsEnabled(bool enabled);
    void InitPrinterGrid();
    void FillPrinterGrid();
    void RebuildRowControls();
    void ShowStatusColumns();
    void HideStatusColumns();
    void ShowRowInStatusBar(int index);
    void FillNetAdapterCombo();
    bool PickFile(const std::string& filter, QLineEdit* edit);
    // The Status cell of grid row r (1-based, as the printer list's index + 1).
    std::string StatusText(int row) const;
    // Places the row controls and colours the Status cells as the grid's cell drawing does.
    void Grid_PrinterDrawCell();

    // Lays the page out for its size and captions: the printer list and the file fields take
    // what the page has beyond its design size, the file-row labels are as wide as their
    // longest caption needs (wrapping beyond a limit), and the grid's columns fill its width.
    void LayOutPage();
    void FitGridColumns();

public slots:
    void Btn_FWClick();
    void Btn_LcdFWClick();
    void Btn_LcdGraphicClick();
    void Btn_SettingFileClick();
    void Btn_ObjDownloadClick();
    void Btn_FW_UpdateClick();
    void Btn_LcdFW_UpdateClick();
    void Btn_LcdGraphic_UpdateClick();
    void Btn_SettingFile_UpdateClick();
    void Btn_ObjDownload_UpdateClick();
    void Btn_SearchAllClick();
    void Btn_USBClick();
    void Btn_COMClick();
    void Btn_NetClick();
    void Grid_PrinterClick(int row, int column);
    void Btn_StopClick();
    void CbbNetAdapterChange(int index);
    void Btn_SelectAllClick();
    void Btn_UnselectAllClick();
    void DetailButtonMouseDown(int row);
    void StopButtonMouseDown(int row);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <class Search> void RunSearch(Search search);
    void StartRun(int kind);
    void RunSequential(int kind);
    // The controls a run leaves usable, and the run's wait for its workers.
    TExchangeUsable UsableDuringRun();
    void PollRun(int passes, const ExchangeGuard& guard);
    // Ticked rows' printers (LCD-type printers left out for LCD runs) into the selection.
    void SelectPrinters(bool skipLcdType);
    void LoadStream(const std::string& path, platform::FileKind fileKind = platform::FileKind::Firmware);
    void EndRun();
    void SetStatusText(int row, const std::string& text);
    bool Ticked(int row) const;
    void UpdateFromRow(int kind, QLabel* label, QLineEdit* edit);
    void CheckLcdFile(QLineEdit* edit, const char* mark, const std::string& message);

    bool searching_ = false;
    std::unique_ptr<TMemoryStream> stream_;
    int fittedViewportWidth_ = -1;   // the grid width the columns were last fitted to
};

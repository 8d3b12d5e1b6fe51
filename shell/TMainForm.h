#pragma once
// The main window of all four tools: menus, status bar, the four pages, and the services
// the pages rely on (menus on/off, status bar, network adapter list, USB plug-in handling).
#include "printer/VorlaPrinter.h"
#include "platform/UsbHotplug.h"
#include "printer/cFunc.h"
#include "printer/cGlobalInfo.h"
#include "shell/cLanguage.h"
#include "gui/MainFormServices.h"
#include "gui/FileDialogs.h"

#include <QMainWindow>

#include <deque>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QSocketNotifier;
class TStatusPanels;
class TXeDoctorFrame;
class TXeConfigFrame;
class TXeLoaderFrame;
class TXeUpdateFrame;
class TForm_Version;

// The tool a program is; fixed by each program's entry when it is built.
enum class TTool { Update, Config, Loader, Doctor };

// "V1.007", shown after the code name in the caption.
extern std::string AppVersion;
// The main window's own printer connection (plug-in handling, identification).
extern VorlaPrinter UnitPrinter;

class TMainForm : public QMainWindow, public TMainFormServices {
    Q_OBJECT
public:
    explicit TMainForm(TTool tool, QWidget* owner = nullptr);
    ~TMainForm() override;

    // Services to the pages.
    void EnableMenus(bool enable) override;
    void UpdateStatusBar(VorlaPrinter* printer);
    void RefreshAdapterList() override;
    bool IdentifyPrinter();
    // Opens and identifies the present USB printers until one answers (all tools but
    // MorvinUpdate, at start).
    void AutoConnectUsb();
    static int SplitText(const std::string& delimiter, const std::string& text,
                         std::vector<std::string>& parts);
    static std::string LookupResolution(const std::string& model);
    // The port-activity line of a reply ("PORT State L S E U B" and the line after it) into the
    // configuration page's port combos and the settings record.
    void ParsePortState(const std::string& reply);

    // Client area (below the menu bar, status bar included), as the window's design sizes it.
    int ClientWidth() const;
    int ClientHeight() const;
    void SetClientSize(int width, int height);

    // One USB printer class notice ("add"/"remove"), as the hot-plug monitor delivers it.
    void HandleUsbNotice(const platform::UsbNotice& notice);
    // The USB printer text of an interface path: description, "#" and the serial (the part
    // between the path's second and third "#"), cut to 49 characters.
    static std::string UsbPrinterName(const std::string& interfacePath, const std::string& description);
    platform::UsbHotplug* Hotplug() const { return hotplug_.get(); }

    TTool Tool() const { return tool_; }

    // Published members.
    QMenuBar* MyMainMenu = nullptr;
    QAction* mi_File = nullptr;
    QAction* mi_Port = nullptr;
    QAction* mi_Lang = nullptr;
    QAction* mi_Help = nullptr;
    QAction* mi_Open = nullptr;
    QAction* mi_Save = nullptr;
    // MyStatusBar: from TMainFormServices.
    TLazyFileDialog mOpenDialog{this, "mOpenDialog", QFileDialog::AcceptOpen};
    TLazyFileDialog mSaveDialog{this, "mSaveDialog", QFileDialog::AcceptSave};
    QAction* mi_Customize = nullptr;
    QAction* mi_LegalNotice = nullptr;

    // Own members.
    cGlobalInfo GlobalInfo;
    cLanguage Language;
    cFunc Func;
    TXeDoctorFrame* DoctorFrame = nullptr;
    TXeConfigFrame* ConfigFrame = nullptr;
    TXeLoaderFrame* LoaderFrame = nullptr;
    TXeUpdateFrame* UpdateFrame = nullptr;
    TForm_Version* VersionForm = nullptr;
    std::vector<QAction*> LanguageMenuItems;
    // AdapterList and SelectedAdapter: from TMainFormServices.
    void SetSelectedAdapter(const std::string& adapter) override;

    // The settings record (DataInfo) into the configuration page's controls, and back.
    void DataInfoToControls();
    void ControlsToDataInfo();
    // PortSetting.ini beside the program to and from the port dialog's Ed_IP and SpinEd_NetPort.
    void LoadPortSetting(QWidget* dialog);
    void SavePortSetting(QWidget* dialog);

    // Language menu and texts: loads the language files, builds the menu under mi_Lang,
    // checks and applies the start language (the last one named "English", else the first).
    void BuildLanguageMenu();
    // Copies the texts of language `index` into the tool's menus, page controls and page texts.
    void ApplyLanguage(int index);

public slots:
    void mi_LegalNoticeClick();
    void mi_OpenClick();
    void mi_SaveClick();
    void mi_HelpClick();
    // Runs the port-setting dialog (TMainFormPort.cpp).
    void mi_PortClick();
    void mi_LangItemClick(QAction* item);
    // Custom command buttons of the diagnostics page from Customize.ini; with edit, the
    // Customize dialog edits the file and the buttons are loaded again (CustomButtons.cpp).
    void LoadCustomButtons(bool edit);
    void mi_CustomizeClick();
    // MorvinUpdate: the loader page's download list into an object-download command file
    // (TMainFormCombine.cpp).
    void Btn_CombineClick(QObject* sender);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateMenus();
    void CreatePages();
    void RunToolBlock();
    // The start-up blocks of MorvinConfig, MorvinLoader and MorvinDoctor (Startup*.cpp).
    void RunConfigBlock();
    void RunLoaderBlock();
    void RunDoctorBlock();
    // MorvinConfig's status bar also adapts the configuration page to the printer shown.
    void AdjustConfigPage(const VorlaPrinter& printer);
    void RegisterUsbNotices();
    void ReadUsbNotices();
    void DrainDeferred();
    void ScheduleDrain();
    void OnUsbArrival(const std::string& interfacePath, const std::string& description);
    void OnUsbRemoval(const std::string& interfacePath, const std::string& description);
    void ProcessUsbNotice(const platform::UsbNotice& notice);

    TTool tool_;
    QWidget* clientArea_ = nullptr;
    std::unique_ptr<platform::UsbHotplug> hotplug_;
    QSocketNotifier* hotplugNotifier_ = nullptr;
    std::deque<platform::UsbNotice> deferred_;
    bool closePending_ = false;
    bool draining_ = false;
    // Set while the window identifies a printer (at start or when one is plugged in).
    bool identifying_ = false;
    bool drainScheduled_ = false;
};

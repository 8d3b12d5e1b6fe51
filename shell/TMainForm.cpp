#include "shell/TMainForm.h"

#include "pages/config/TXeConfigFrame.h"
#include "pages/doctor/TXeDoctorFrame.h"
#include "pages/loader/TXeLoaderFrame.h"
#include "pages/update/TXeUpdateFrame.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "platform/NetAdapters.h"
#include "platform/UsbPrinters.h"
#include "printer/Identification.h"
#include "printer/SelectedAdapter.h"
#include "printer/TextTrim.h"
#include "gui/Application.h"
#include "gui/ExchangeGuard.h"
#include "gui/GuiText.h"
#include "gui/MessageBox.h"
#include "gui/StatusPanels.h"
#include "shell/TForm_Version.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSocketNotifier>
#include <QTabWidget>
#include <QTimer>

std::string AppVersion = "V1.007";
VorlaPrinter UnitPrinter;

namespace {

const char* const kDesignCaption = "Tabrino Utility For Vorla Printer";
const char* const kDisconnected = "Disconnected";
const char* const kVendorTag = "VID_7A2C";

// What the identification tells the main window: LCD languages go to the configuration
// page, the result to the status bar.
class TWindowIdentifyHooks : public IdentifyHooks {
public:
    explicit TWindowIdentifyHooks(TMainForm& form) : form_(form) {}
    void FillLcdLanguages(const std::vector<std::string>& languages) override {
        QComboBox* box = form_.ConfigFrame ? form_.ConfigFrame->Cbo_LcdLang : nullptr;
        if (!box) return;
        QSignalBlocker quiet(box);
        box->clear();
        for (const std::string& language : languages) box->addItem(ToQ(language));
    }
    void UpdateStatusBar(VorlaPrinter& printer) override { form_.UpdateStatusBar(&printer); }
    void ShowDisconnected() override { form_.MyStatusBar->SetPanels({kDisconnected, "", "", ""}); }

private:
    TMainForm& form_;
};

// The client area: every page fills it, as pages aligned to the whole client area do.
class TPageHost : public QWidget {
public:
    explicit TPageHost(QWidget* parent) : QWidget(parent) { setObjectName("ClientArea"); }

protected:
    void resizeEvent(QResizeEvent*) override {
        for (QFrame* page : findChildren<QFrame*>(QString(), Qt::FindDirectChildrenOnly))
            page->setGeometry(rect());
    }
};

void HideIfPresent(QObject* parent, const char* name) {
    if (auto* w = parent->findChild<QWidget*>(name)) w->hide();
}

}  // namespace

TMainForm::TMainForm(TTool tool, QWidget* owner) : QMainWindow(owner), tool_(tool) {
    MainForm = this;

    // The form as designed.
    setObjectName("MainForm");
    setWindowTitle(kDesignCaption);
    QFont font("Arial");
    font.setPixelSize(13);
    font.setBold(true);
    setFont(font);
    CreateMenus();
    MyStatusBar = new TStatusPanels({120, 100, 260, 50}, this);
    MyStatusBar->setObjectName("MyStatusBar");
    MyStatusBar->setFixedHeight(30);
    MyStatusBar->Panel(0)->setAlignment(Qt::AlignCenter);
    MyStatusBar->SetPanelText(0, kDisconnected);
    setStatusBar(MyStatusBar);
    clientArea_ = new TPageHost(this);
    setCentralWidget(clientArea_);
    SetClientSize(784, 562);

    // Members, version, pages.
    LanguageMenuItems.clear();
    AdapterList.clear();
    SelectedAdapter.clear();
    AppVersion = "V1.007";
    VersionForm = new TForm_Version(this);
    CreatePages();
    mi_LegalNotice->setVisible(false);
    HideIfPresent(DoctorFrame, "Btn_IgnoreBAS");
    HideIfPresent(DoctorFrame, "Btn_DumpToFile");

    RunToolBlock();

    setWindowTitle(windowTitle() + "  " + ToQ(AppVersion));
    SetSelectedAdapter(kDefaultAdapter);
    if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    RegisterUsbNotices();
}

TMainForm::~TMainForm() {
    for (auto it = LanguageMenuItems.rbegin(); it != LanguageMenuItems.rend(); ++it) delete *it;
    LanguageMenuItems.clear();
    WgSocket::Cleanup();
    delete VersionForm;
    VersionForm = nullptr;
    delete DoctorFrame;
    delete ConfigFrame;
    delete LoaderFrame;
    delete UpdateFrame;
    DoctorFrame = nullptr;
    ConfigFrame = nullptr;
    LoaderFrame = nullptr;
    UpdateFrame = nullptr;
    if (MainForm == this) MainForm = nullptr;
}

void TMainForm::CreateMenus() {
    MyMainMenu = new QMenuBar(this);
    MyMainMenu->setObjectName("MyMainMenu");
    setMenuBar(MyMainMenu);

    auto* fileMenu = new QMenu("&File", MyMainMenu);
    fileMenu->setObjectName("mi_File");
    mi_File = MyMainMenu->addMenu(fileMenu);
    mi_Open = fileMenu->addAction("&Open");
    mi_Save = fileMenu->addAction("Save");
    mi_Port = MyMainMenu->addAction("Port");
    mi_Customize = MyMainMenu->addAction("Customize");
    auto* langMenu = new QMenu("Language", MyMainMenu);
    langMenu->setObjectName("mi_Lang");
    mi_Lang = MyMainMenu->addMenu(langMenu);
    mi_Help = MyMainMenu->addAction("Help");
    mi_LegalNotice = MyMainMenu->addAction("Legal Notice");

    mi_File->setObjectName("mi_File");
    mi_Open->setObjectName("mi_Open");
    mi_Save->setObjectName("mi_Save");
    mi_Port->setObjectName("mi_Port");
    mi_Customize->setObjectName("mi_Customize");
    mi_Lang->setObjectName("mi_Lang");
    mi_Help->setObjectName("mi_Help");
    mi_LegalNotice->setObjectName("mi_LegalNotice");
    connect(mi_LegalNotice, &QAction::triggered, this, &TMainForm::mi_LegalNoticeClick);
    connect(mi_Open, &QAction::triggered, this, &TMainForm::mi_OpenClick);
    connect(mi_Save, &QAction::triggered, this, &TMainForm::mi_SaveClick);
    connect(mi_Help, &QAction::triggered, this, &TMainForm::mi_HelpClick);
    connect(mi_Port, &QAction::triggered, this, &TMainForm::mi_PortClick);
    connect(mi_Customize, &QAction::triggered, this, &TMainForm::mi_CustomizeClick);
}

void TMainForm::CreatePages() {
    DoctorFrame = new TXeDoctorFrame(clientArea_);
    ConfigFrame = new TXeConfigFrame(clientArea_);
    LoaderFrame = new TXeLoaderFrame(clientArea_);
    UpdateFrame = new TXeUpdateFrame(clientArea_);
    for (QFrame* page : {static_cast<QFrame*>(DoctorFrame), static_cast<QFrame*>(ConfigFrame),
                         static_cast<QFrame*>(LoaderFrame), static_cast<QFrame*>(UpdateFrame)}) {
        // Opaque, so that a page in front hides the one behind it.
        page->setAutoFillBackground(true);
        page->setGeometry(clientArea_->rect());
        page->hide();
    }
}

void TMainForm::RunToolBlock() {
    switch (tool_) {
    case TTool::Update: {
        mi_Customize->setVisible(false);
        mi_File->setVisible(false);
        mi_Port->setVisible(false);
        UpdateFrame->show();
        setWindowTitle(windowTitle().replace(kDesignCaption, "MorvinUpdate"));
        SetClientSize(760, 520);
        // The loader page behind the update page composes the object-download command file.
        LoaderFrame->show();
        // Btn_Combine sits in the button row beside Btn_Download, so hiding Btn_Download puts
        // it at Btn_Download's place.
        if (auto* combine = LoaderFrame->findChild<QAbstractButton*>("Btn_Combine")) {
            combine->show();
            connect(combine, &QAbstractButton::clicked, this, [this, combine] { Btn_CombineClick(combine); });
        }
        if (auto* exitButton = LoaderFrame->findChild<QWidget*>("Btn_Exit")) exitButton->show();
        HideIfPresent(LoaderFrame, "Btn_Download");
        HideIfPresent(LoaderFrame, "Grp_FileAccessSetup");
        // The USB flash drive group belongs to the file management the composer does not offer;
        // in the designed page the placed page control covers it.
        HideIfPresent(LoaderFrame, "Grp_AutoFileCopy");
        if (auto* pages = LoaderFrame->findChild<QTabWidget*>("PageCtrl_Main")) {
            if (auto* tab = pages->findChild<QWidget*>("Tab_Download")) pages->setCurrentWidget(tab);
            if (auto* tab = pages->findChild<QWidget*>("Tab_FileManage"))
                pages->setTabVisible(pages->indexOf(tab), false);
            // Placed by hand from here on: the page's own layout would undo the placement.
            if (QLayout* layout = LoaderFrame->layout()) {
                layout->activate();
                layout->removeWidget(pages);
            }
            pages->setGeometry(pages->x(), 8, ClientWidth() - 16, ClientHeight() - 42);
        }
        LoaderFrame->lower();
        BuildLanguageMenu();
        break;
    }
    case TTool::Config:
        RunConfigBlock();
        break;
    case TTool::Loader:
        RunLoaderBlock();
        break;
    case TTool::Doctor:
        RunDoctorBlock();
        break;
    }
}

int TMainForm::ClientWidth() const { return width(); }

int TMainForm::ClientHeight() const {
    return height() - (MyMainMenu ? MyMainMenu->heightForWidth(width()) : 0);
}

void TMainForm::SetClientSize(int width, int height) {
    int menu = MyMainMenu ? MyMainMenu->heightForWidth(width) : 0;
    resize(width, height + menu);
}

void TMainForm::mi_LegalNoticeClick() {}

void TMainForm::EnableMenus(bool enable) {
    // An exchange that ends inside another leaves the menus off until the outermost ends.
    if (enable && ExchangeGuard::Running()) return;
    for (QAction* item : {mi_File, mi_Port, mi_Lang, mi_Help, mi_Open, mi_Save, mi_Customize})
        item->setEnabled(enable);
}

void TMainForm::UpdateStatusBar(VorlaPrinter* printer) {
    const std::string description = printer ? printer->GetPortDescription() : std::string();
    if (TrimText(description).empty()) {
        MyStatusBar->SetPanels({kDisconnected, "", "", ""});
        return;
    }
    std::string type = printer->GetPortType();
    if (type == "USB") type += printer->GetUsbPortNumberText();
    MyStatusBar->SetPanels({"Connected", "    " + type, "    " + description, "    " + printer->IdentText});
    if (tool_ == TTool::Config) AdjustConfigPage(*printer);
    {
        TExchangeScope busy;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    platform::SleepMs(50);
}

void TMainForm::SetSelectedAdapter(const std::string& adapter) {
    SelectedAdapter = adapter;
    ::SetSelectedAdapter(adapter);
}

void TMainForm::RefreshAdapterList() {
    AdapterList.clear();
    AdapterList.push_back(kDefaultAdapter);
    for (const platform::NetAdapter& adapter : platform::ListNetAdapters())
        AdapterList.push_back(adapter.Address);
}

int TMainForm::SplitText(const std::string& delimiter, const std::string& text,
                         std::vector<std::string>& parts) {
    return cFunc::SplitText(delimiter, text, parts);
}

std::string TMainForm::LookupResolution(const std::string& model) { return ::LookupResolution(model); }

bool TMainForm::IdentifyPrinter() {
    // The user's input waits; the identification runs to its end, also when the window is
    // closed meanwhile (the close follows it), so its port is not the guard's to stop.
    ExchangeGuard guard(identifying_, nullptr);
    if (!guard.Acquired()) return false;
    TWindowIdentifyHooks hooks(*this);
    return IdentifyPrinterExchange(UnitPrinter, hooks);
}

std::string TMainForm::UsbPrinterName(const std::string& interfacePath, const std::string& description) {
    std::string serial;
    size_t second = interfacePath.find('#');
    if (second != std::string::npos) second = interfacePath.find('#', second + 1);
    if (second != std::string::npos) {
        size_t third = interfacePath.find('#', second + 1);
        serial = interfacePath.substr(second + 1, third == std::string::npos ? std::string::npos
                                                                             : third - second - 1);
    }
    return (description + "#" + serial).substr(0, 49);
}

void TMainForm::RegisterUsbNotices() {
    hotplug_ = std::make_unique<platform::UsbHotplug>(true);
    if (!hotplug_->Listening()) ShowBox(TBoxKind::Plain, ApplicationTitle(), "Error");
    if (hotplug_->Fd() < 0) return;
    hotplugNotifier_ = new QSocketNotifier(hotplug_->Fd(), QSocketNotifier::Read, this);
    connect(hotplugNotifier_, &QSocketNotifier::activated, this, &TMainForm::ReadUsbNotices);
}

void TMainForm::ReadUsbNotices() {
    platform::UsbNotice notice;
    while (hotplug_->ReadNotice(notice)) HandleUsbNotice(notice);
}

void TMainForm::HandleUsbNotice(const platform::UsbNotice& notice) {
    deferred_.push_back(notice);
    DrainDeferred();
}

// Notices and a close request that arrive while an exchange waits in a nested loop are
// kept and handled, in order, once the exchange is over.
void TMainForm::DrainDeferred() {
    if (InsideExchange() || draining_) {
        ScheduleDrain();
        return;
    }
    draining_ = true;
    try {
        while (!deferred_.empty()) {
            platform::UsbNotice notice = std::move(deferred_.front());
            deferred_.pop_front();
            ProcessUsbNotice(notice);
        }
    } catch (...) {
        // The error ends this notice's handling (the catcher shows it); the rest follow.
        draining_ = false;
        ScheduleDrain();
        throw;
    }
    draining_ = false;
    if (closePending_) {
        closePending_ = false;
        close();
    }
}

void TMainForm::ScheduleDrain() {
    if (drainScheduled_) return;
    drainScheduled_ = true;
    QTimer::singleShot(20, this, [this] {
        drainScheduled_ = false;
        DrainDeferred();
    });
}

void TMainForm::ProcessUsbNotice(const platform::UsbNotice& notice) {
    std::string path, description;
    if (!platform::UsbPrinterForSysPath(notice.SysPath, path, description)) return;
    if (notice.Action == "add") {
        OnUsbArrival(path, description);
    } else if (notice.Action == "remove") {
        OnUsbRemoval(path, description);
    }
}

// A maker's printer plugged in while nothing is shown as connected: open and identify it.
void TMainForm::OnUsbArrival(const std::string& interfacePath, const std::string& description) {
    if (MyStatusBar->PanelText(0) != kDisconnected) return;
    if (interfacePath.find(kVendorTag) == std::string::npos) return;
    TExchangeScope busy;
    UnitPrinter.OpenUsbPort(UsbPrinterName(interfacePath, description));
    IdentifyPrinter();
}

// The USB printer shown as connected was pulled: show the disconnected state. The printer
// object is left as it is.
void TMainForm::OnUsbRemoval(const std::string& interfacePath, const std::string& description) {
    if (MyStatusBar->PanelText(0) != "Connected") return;
    if (MyStatusBar->PanelText(1).find("USB") == std::string::npos) return;
    if (interfacePath.find(kVendorTag) == std::string::npos) return;
    if (TrimText(MyStatusBar->PanelText(2)) == TrimText(UsbPrinterName(interfacePath, description)))
        MyStatusBar->SetPanels({kDisconnected, "", "", ""});
}

// Closing the window during an exchange leaves the exchange as Stop does (the exchange guard
// sees the close); the window closes as soon as it has ended.
void TMainForm::closeEvent(QCloseEvent* event) {
    if (InsideExchange() || draining_) {
        closePending_ = true;
        event->ignore();
        DrainDeferred();
        return;
    }
    // A dump capture ends while the window still shows, so that a failure's box can name its file.
    if (DoctorFrame) DoctorFrame->EndCaptureAtClose();
    event->accept();
}

void TMainForm::ParsePortState(const std::string& reply) {
    if (ConfigFrame) ConfigFrame->ParsePortState(reply, DataInfo.PntIO);
}

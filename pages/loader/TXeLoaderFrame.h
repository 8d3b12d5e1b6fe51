#pragma once
// The loader page: the printer's memory directory, and the download list with its downloads
// of labels, graphics, texts, databases, fonts and other files to the printer.
#include "pages/loader/DownloadCommands.h"
#include "platform/FileRead.h"
#include "gui/LanguageTextHolder.h"
#include "gui/FileDialogs.h"

#include <QFrame>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QDialog;
class QFontDialog;
class QGroupBox;
class QLabel;
class QComboBox;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class VorlaPrinter;

class TXeLoaderFrame : public QFrame, public TLanguageTextHolder {
    Q_OBJECT
public:
    explicit TXeLoaderFrame(QWidget* parent = nullptr);
    ~TXeLoaderFrame() override;

    // The unit's own printer object, shared by every instance of the page; every exchange
    // reopens the current printer on it and closes the port afterwards.
    static VorlaPrinter& UnitPrinter();

    // The download list, shared by every instance of the page: one entry per index.
    static std::vector<std::string> DownloadTypes;
    static std::vector<std::string> DownloadNames;
    static std::vector<std::string> DownloadFiles;
    static std::vector<std::string> DownloadExtras;
    static std::vector<int64_t> DownloadSizes;

    // Page copies of the language texts: LoaderTexts[i] is slot 117 + i, CommonTexts[i] slot 1 + i.
    std::vector<std::string> LoaderTexts;
    std::vector<std::string> CommonTexts;
    void SetLanguageText(const std::string& member, int entry, const std::string& text) override;
    std::string LanguageText(const std::string& member, int entry) const override;

    // --- Printer memory directory ---
    void SetBusy(bool enable);
    void RefreshPrinterDirectory();
    static std::string FormatDirectoryLine(const std::string& line, const std::string& token);
    void DeleteSelectedPrinterObjects();
    // True while the page talks to the printer.
    bool IsBusy() const { return busy_; }

    // --- Download list ---
    void InitDownloadGrid();
    void FillDownloadGrid();
    // Size of the file in bytes; throws the class library's file error when it cannot be read.
    static int GetFileSizeBytes(const std::string& path, platform::FileKind kind = platform::FileKind::Download);
    static std::string ObjectNameFromFile(const std::string& path);
    void AddDownloadEntry(const std::string& type, const std::string& name, const std::string& path,
                          const std::string& extra, int64_t size);
    void RemoveDownloadEntry(int index);
    void ClearDownloadList();
    std::string PickFontId(const std::string& prefix, int root);

    // --- Downloads ---
    // Sends one file's bytes (read once, with its header); false when the printer could not be
    // opened or stopped taking data.
    bool SendFileToPrinter(const std::string& bytes);
    // Converts a picture (.bmp, .jpg, .jpeg) to a 1-bit bitmap saved as "999.bmp" in the work
    // folder; returns that file's path, and the bitmap's bytes in *bitmapBytes when asked.
    static std::string ConvertPictureToWorkBitmap(const std::string& picturePath, std::string* bitmapBytes = nullptr);
    // "Temp" in the program's folder, created when missing ("Cannot creat " + folder otherwise).
    static std::string WorkFolder();
    void WriteDownloadListToFile(const std::string& path);

    // --- USB flash drive target (its own source file) ---
    void ApplyAccessTarget();
    void RefreshUsbDriveView();
    void DeleteSelectedUsbFile();
    void DeleteAllUsbFiles();
    void CreateUsbFolderLayout();
    // Writes entry `index` of the download list to the drive (every type but "ANY").
    void WriteEntryToUsb(int index);

    // The "Font" button runs the font builders (fonts::LoaderFontButton); tests may install
    // another handler. Without one the button is disabled.
    using TFontButtonHandler = std::function<void(TXeLoaderFrame& page)>;
    static void SetFontButtonHandler(TFontButtonHandler handler);

    // Modal dialogs of the page (delimiter, font ID, size warning) run through here; tests
    // install a hook that answers in place of the user (QDialog::Accepted or Rejected).
    using TDialogHook = std::function<int(QDialog& dialog)>;
    static void SetDialogHook(TDialogHook hook);
    static int RunDialog(QDialog& dialog);

public slots:
    void Btn_DelClick();
    void Btn_DelAllClick();
    void Btn_RefreshClick();
    void Btn_FWClick();
    void BitBtn_ImgClick();
    void BitBtn_CmdClick();
    void BitBtn_AnyClick();
    void BitBtn_TxtClick();
    void BitBtn_DBFClick();
    void BitBtn_FontClick();
    void Btn_DelObjectClick();
    void Btn_ClearAllClick();
    void Btn_ExitClick();
    void Btn_DownloadClick();
    void RBtn_ByPrinterClick();
    void RBtn_ByUSBClick();
    void DriveCboChange();
    void Btn_DiskRefreshClick();
    void Btn_EnableAutoFileCopyClick();
    void Btn_DisableAutoFileCopyClick();

public:
    // Components.
    QTabWidget* PageCtrl_Main = nullptr;
    QWidget* Tab_FileManage = nullptr;
    QWidget* Tab_Download = nullptr;
    QTreeWidget* TreeView1 = nullptr;
    QPushButton* Btn_Del = nullptr;
    QPushButton* Btn_DelAll = nullptr;
    QPushButton* Btn_Refresh = nullptr;
    QPushButton* Btn_FW = nullptr;
    QPushButton* BitBtn_Img = nullptr;
    QPushButton* BitBtn_Font = nullptr;
    QPushButton* BitBtn_Cmd = nullptr;
    QPushButton* BitBtn_DBF = nullptr;
    QPushButton* BitBtn_Any = nullptr;
    QPushButton* BitBtn_Txt = nullptr;
    QTableWidget* Grid_Download = nullptr;
    QPushButton* Btn_Download = nullptr;
    QPushButton* Btn_DelObject = nullptr;
    QPushButton* Btn_ClearAll = nullptr;
    QPushButton* Btn_Combine = nullptr;
    QPushButton* Btn_Exit = nullptr;
    QGroupBox* Grp_FileAccessSetup = nullptr;
    QRadioButton* RBtn_ByPrinter = nullptr;
    QRadioButton* RBtn_ByUSB = nullptr;
    QLabel* Lbl_UsbPath = nullptr;
    QComboBox* DriveCbo = nullptr;
    QPushButton* Btn_DiskRefresh = nullptr;
    QGroupBox* Grp_AutoFileCopy = nullptr;
    QLabel* Lbl_AutoFileCopyText = nullptr;
    QPushButton* Btn_EnableAutoFileCopy = nullptr;
    QPushButton* Btn_DisableAutoFileCopy = nullptr;
    TLazyFileDialog mOpenDialog{this, "mOpenDialog", QFileDialog::AcceptOpen};
    TLazyFileDialog mSaveDialog{this, "mSaveDialog", QFileDialog::AcceptSave};
    QFontDialog* mFontDialog = nullptr;

    // Root node number `root` of the tree (0 "Label" ... 8 "Memory").
    QTreeWidgetItem* TreeRoot(int root) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The Original File column gives way when the grid is narrower than its columns, so Size
    // stays in view (translated button captions take more of the tab's width).
    void FitDownloadColumns();
    void BuildFileManageTab();
    void BuildDownloadTab();
    void InitUsbTarget();
    // Runs the open dialog with the filter; false when cancelled.
    bool ChooseFile(const std::string& filter, std::string& path);
    void AddChosenFile(const std::string& filter, const std::string& type);
    // Sends one entry's commands and file to the printer; false when the printer could not
    // be opened.
    bool DownloadEntryToPrinter(int index);
    // Reads one entry's data once and builds its commands from it (printer and command file
    // alike); false when the entry is left out: a type not downloaded, a text file whose size
    // the field cannot carry, or one that changed since it was listed (said in a message).
    bool ReadDownloadEntry(int index, std::vector<loaderdl::Step>& steps, std::string& data);
    std::string PageText(int entry, const char* fallback) const;
    std::string CommonText(int entry, const char* fallback) const;

    bool busy_ = false;
};

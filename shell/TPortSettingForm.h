#pragma once
// The modal "Port Setting" dialog: searches printers into its grid and lists, lets the user pick
// an interface and, on OK, opens it on the dialog's own printer object (which records it as the
// current printer), asks the printer for its identification and stores the result.
#include "printer/PrinterSearch.h"
#include "printer/VorlaPrinter.h"
#include "gui/WidgetParts.h"

#include <QDialog>
#include <QSpinBox>

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPainter;
class QPushButton;
class QLabel;
class QRadioButton;
class QTableWidget;
class TStatusPanels;

// A spin edit that lets any text be typed, so its change handler decides what a text means;
// a number out of range is clamped on Enter or when the field loses the focus.
class TCSpinEdit : public widgets::TSpinEdit {
    Q_OBJECT
public:
    explicit TCSpinEdit(QWidget* parent) : TSpinEdit(parent) {}
    int Tag = 0;
    QString Text() const;
    void SetText(const QString& text);
    QLineEdit* Edit() const { return lineEdit(); }

protected:
    QValidator::State validate(QString& input, int& pos) const override;
};

class TPortSettingForm : public QDialog, private PrinterSearchHooks {
    Q_OBJECT
public:
    explicit TPortSettingForm(QWidget* owner);
    ~TPortSettingForm() override;

    // The dialog's printer: lives for the whole run, so its connection, identification and COM
    // names carry over from one use of the dialog to the next.
    static VorlaPrinter UnitPrinter;

    // Components.
    QGroupBox* Grp_PrinterList = nullptr;
    QTableWidget* Grid_Printer = nullptr;
    QGroupBox* Grp_Communication = nullptr;
    QRadioButton* RBtn_USB = nullptr;
    QComboBox* Cbo_USB = nullptr;
    QRadioButton* RBtn_COM = nullptr;
    QComboBox* Cbo_COM = nullptr;
    QLabel* Lbl_Baud = nullptr;
    QComboBox* Cbo_BaudRate = nullptr;
    QCheckBox* Chk_AutoBaudRate = nullptr;
    QRadioButton* RBtn_LPT = nullptr;
    QComboBox* Cbo_LPT = nullptr;
    QRadioButton* RBtn_Driver = nullptr;
    QComboBox* Cbo_Driver = nullptr;
    QRadioButton* RBtn_NET = nullptr;
    QLineEdit* Ed_IP = nullptr;
    QLabel* Lbl_NetPort = nullptr;
    TCSpinEdit* SpinEd_NetPort = nullptr;
    QComboBox* Cbo_SearchInterface = nullptr;
    QPushButton* Btn_Search = nullptr;
    QComboBox* CbbNetAdapter = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;
    TStatusPanels* MyStatusBar = nullptr;

    // Fields. The probe results and the opening flag live in the search, which sets them.
    PrinterSearch Searcher;
    bool& Initialising;
    std::string& FoundFirmware;
    std::string& FoundModel;
    std::string& FoundResolution;
    std::string CurrentPortType;
    std::string CurrentPortDescription;

    // Operations.
    void FormCreate();
    void FormShow();
    void InitGrid();
    void FillAdapterList();
    void FillComList();
    void Search(int interfaceChoice);
    void FillGrid(const std::vector<std::string>& rows);
    void EnableControls(bool enable);
    void ApplyGridSelection();
    static int SplitText(const std::string& delimiter, const std::string& text, std::vector<std::string>& parts);
    static std::string LookupResolution(const std::string& model);
    static bool IsNumeric(const std::string& text);
    // One cell of the grid as 8-bit text (column, row as the grid counts them; row 0 the header).
    std::string Cell(int column, int row) const;
    // The grid's rows as the list counts them: row 0 is the header row, data rows from 1.
    int GridRowCount() const;
    int CurrentGridRow() const;   // 0 when no data row is current
    void SetCurrentGridRow(int row, int column);
    void Grid_PrinterDrawCell(QPainter& painter, int column, int row, const QRect& rect, bool selected);

public slots:
    void Btn_SearchClick();
    void Btn_OKClick();
    void Grid_PrinterClick();
    void RBtn_InterfaceClick();
    void SpinEd_NetPortChange();
    void CbbNetAdapterChange();

    // Cancel and the close box: a running search is left, and the dialog closes once it ends.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // What the search shows and reads.
    void ShowStatus(int panel, const std::string& text) override;
    void ShowRows(const std::vector<std::string>& rows) override;
    void ClearList(SearchList list) override;
    void AddToList(SearchList list, const std::string& item) override;
    void SelectFirst(SearchList list) override;
    bool AutoBaudRate() override;
    std::string SelectedBaudRate() override;

    QComboBox* ListBox(SearchList list) const;
    void SetCell(int column, int row, const std::string& text);
    std::string ResolutionOfChoice(const std::string& model) const;
    void BuildForm();

    bool shown_ = false;
    bool searching_ = false;
    // Set while a search or the OK exchange runs: their reads pump the event loop, and a
    // second OK or a Search must not start on top of them.
    bool busy_ = false;
    bool closePending_ = false;
};

#pragma once
// The configuration page: reads the printer's settings into its controls ("Get") and writes
// the ticked ones back in one block framed by the emulation commands ("Set"). The interface
// tab and the sensing menu hold their controls here; their exchanges live with them.
#include <QFrame>

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTimeEdit;
class QWidget;
class VorlaPrinter;

// Decimal text of a value: minus sign for negative values, no leading zeros.
std::string IntToText(int value);

class TXeConfigFrame : public QFrame {
    Q_OBJECT
public:
    explicit TXeConfigFrame(QWidget* parent = nullptr);

    // The page's own printer object; every exchange reopens the current printer on it.
    static VorlaPrinter& UnitPrinter();

    void CheckPrintingBoxes(bool ticked);
    void CheckDeviceBoxes(bool ticked);
    void EnableButtons(bool enabled);
    static int SplitText(const std::string& delimiter, const std::string& text,
                         std::vector<std::string>& parts);

    // Reply readers of "Get". The net-configuration, language and keyboard readers throw
    // ConversionError on a value that is not an integer.
    void ParseConfigReply(const std::string& reply);
    void ParseNetConfigReply(const std::string& reply);
    void ParseLanguageReply(const std::string& reply);
    void ParseKeyboardReply(const std::string& reply);

    // Asks the open printer for its firmware text; returns the current emulation name.
    std::string QueryEmulation();
    // The settings block of "Set" from the ticked rows, ending with the return command of
    // the given emulation (without the outer CR LF frame that the send adds).
    std::string BuildSettingsBlock(const std::string& emulation) const;
    static std::string EmulationReturnCommand(const std::string& emulation);

    // True while an exchange of the "Printer Configuration" tab runs.
    bool IsBusy() const { return busy_; }

public slots:
    void Btn_DefaultClick();
    void Btn_SelectAllClick();
    void Btn_UnselectAllClick();
    void Btn_Get_ConfigClick();
    void Btn_Set_ConfigClick();
    void SpinEd_PerCutChange();
    void Cbo_StripperChange();

public:
    // Components, by tab.
    QTabWidget* PageCtrl_Main = nullptr;
    QWidget* Tab_Config = nullptr;
    QWidget* Tab_IO = nullptr;
    QWidget* Tab_Misc = nullptr;

    QLineEdit* Ed_PrinterModel = nullptr;
    QLineEdit* Ed_Resolution = nullptr;

    QCheckBox* Chk_Darkness = nullptr;
    QLabel* Lbl_Darkness = nullptr;
    QComboBox* Cbo_Darkness = nullptr;
    QCheckBox* Chk_Speed = nullptr;
    QLabel* Lbl_Speed = nullptr;
    QComboBox* Cbo_Speed = nullptr;
    QCheckBox* Chk_Stripper = nullptr;
    QLabel* Lbl_Stripper = nullptr;
    QComboBox* Cbo_Stripper = nullptr;
    QCheckBox* Chk_PerCut = nullptr;
    QLabel* Lbl_PerCut = nullptr;
    QSpinBox* SpinEd_PerCut = nullptr;
    QCheckBox* Chk_PrintingMode = nullptr;
    QLabel* Lbl_PrintingMode = nullptr;
    QComboBox* Cbo_PrintingMode = nullptr;
    QCheckBox* Chk_StopPos = nullptr;
    QLabel* Lbl_StopPos = nullptr;
    QSpinBox* SpinEd_StopPos = nullptr;
    QCheckBox* Chk_AutoSensorMode = nullptr;
    QLabel* Lbl_AutoSensorMode = nullptr;
    QComboBox* Cbo_AutoSensorMode = nullptr;
    QCheckBox* Chk_Codepage = nullptr;
    QLabel* Lbl_Codepage = nullptr;
    QComboBox* Cbo_Codepage = nullptr;
    QCheckBox* Chk_XOffset = nullptr;
    QLabel* Lbl_XOffset = nullptr;
    QSpinBox* SpinEd_XOffset = nullptr;
    QCheckBox* Chk_YOffset = nullptr;
    QLabel* Lbl_YOffset = nullptr;
    QSpinBox* SpinEd_YOffset = nullptr;
    QCheckBox* Chk_Width = nullptr;
    QLabel* Lbl_Width = nullptr;
    QSpinBox* SpinEd_Width = nullptr;
    QCheckBox* Chk_Length = nullptr;
    QLabel* Lbl_Length = nullptr;
    QSpinBox* SpinEd_Length = nullptr;
    QCheckBox* Chk_Gap = nullptr;
    QLabel* Lbl_Gap = nullptr;
    QSpinBox* SpinEd_Gap = nullptr;
    QCheckBox* Chk_LcdLang = nullptr;
    QLabel* Lbl_LcdLang = nullptr;
    QComboBox* Cbo_LcdLang = nullptr;
    QCheckBox* Chk_Keyboard = nullptr;
    QLabel* Lbl_Keyboard = nullptr;
    QComboBox* Cbo_Keyboard = nullptr;
    QCheckBox* Chk_Buzzer = nullptr;
    QLabel* Lbl_Buzzer = nullptr;
    QComboBox* Cbo_Buzzer = nullptr;
    QCheckBox* Chk_SmartBack = nullptr;
    QLabel* Lbl_SmartBack = nullptr;
    QComboBox* Cbo_SmartBack = nullptr;
    QCheckBox* Chk_TopOfForm = nullptr;
    QLabel* Lbl_TopOfForm = nullptr;
    QComboBox* Cbo_TopOfForm = nullptr;
    QCheckBox* Chk_Simulation = nullptr;
    QLabel* Lbl_Simulation = nullptr;
    QComboBox* Cbo_Simulation = nullptr;
    QCheckBox* Chk_RTC = nullptr;
    QLabel* Lbl_RTC = nullptr;
    QRadioButton* RBtn_RtcByPC = nullptr;
    QRadioButton* RBtn_RtcByUser = nullptr;
    QDateEdit* DateTimePicker_Date = nullptr;
    QTimeEdit* DateTimePicker_Time = nullptr;
    QCheckBox* Chk_LcdPwd = nullptr;
    QLabel* Lbl_LcdPwd = nullptr;
    QComboBox* Cbo_LcdPwd = nullptr;
    QLineEdit* Ed_LcdPwd = nullptr;

    QPushButton* Btn_SelectAll = nullptr;
    QPushButton* Btn_UnselectAll = nullptr;
    QPushButton* Btn_Default = nullptr;
    QPushButton* Btn_Get_Config = nullptr;
    QPushButton* Btn_Set_Config = nullptr;

    QTabWidget* PageCtrl_IO = nullptr;
    QWidget* Tab_Com = nullptr;
    QWidget* Tab_Net = nullptr;
    QWidget* Tab_WiFi = nullptr;
    QWidget* Tab_BT = nullptr;
    QWidget* Tab_PortActive = nullptr;
    QPushButton* Btn_Get_IO = nullptr;
    QPushButton* Btn_Set_IO = nullptr;

    QPushButton* Btn_AutoSensing = nullptr;
    QMenu* Menu_sensing = nullptr;

    // Own fields.
    std::string CompletionText;
    std::string TypedStopPosText;
    std::string TypedXOffsetText;
    std::string TypedYOffsetText;

private:
    void BuildConfigTab();
    void BuildIoTab();
    void BuildMiscTab();
    std::vector<QCheckBox*> PrintingBoxes() const;
    std::vector<QCheckBox*> DeviceBoxes() const;
    std::string RtcValue() const;
    void ReadOffset(const std::string& command, QSpinBox* spin);
    void Message(const std::string& text);

    bool busy_ = false;
};

#pragma once
// The configuration page: reads the printer's settings into its controls ("Get") and writes
// the ticked ones back in one block framed by the emulation commands ("Set"). The interface
// tab reads and writes the settings of the interface whose sub-page shows
// (TXeConfigFrameIO.cpp); the small control rules and the sensing menu are in
// TXeConfigFrameControls.cpp.
#include <QFrame>

#include <string>
#include <vector>

class QAction;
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
struct stPntIO;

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

    // What "Set" shows instead of the completion text when the printer is not reached.
    static const char* const kUnreachableText;
    static const char* const kNotSentText;

    // True while an exchange of the page runs.
    bool IsBusy() const { return busy_; }

    // Interface tab. A text the class library's floating-point conversion accepts (blanks
    // around it allowed); the guard before integer conversions, so "1.5" passes it.
    static bool IsNumeric(const std::string& text);
    // Four dot-separated parts, each numeric and 0 .. 255 as an integer; a part that is
    // numeric but no integer ("1e2") throws ConversionError.
    static bool IsValidIpAddress(const std::string& text);
    // Exactly four printable ASCII characters, blank included.
    static bool IsValidPinCode(const std::string& text);
    // A WEP key's size and type as its length tells them.
    static void SetWepKeyFormat(QComboBox* sizeBox, QComboBox* typeBox, const std::string& key);
    // The line after "PORT State L S E U B\r\n": each 0/1 sets the next port combo (LPT, COM,
    // Ethernet, USB, Bluetooth) and the record's matching port-activity value.
    void ParsePortState(const std::string& reply, stPntIO& record);
    // The command of "Set" for the visible interface sub-page; false with the message for the
    // user when an entry is wrong. Secrets are in the block: it goes to the printer only.
    bool BuildIoBlock(std::string& block, std::string& message) const;

public slots:
    void Btn_DefaultClick();
    void Btn_SelectAllClick();
    void Btn_UnselectAllClick();
    void Btn_Get_ConfigClick();
    void Btn_Set_ConfigClick();
    void SpinEd_PerCutChange();
    void Cbo_StripperChange();
    void Btn_Get_IOClick();
    void Btn_Set_IOClick();
    void Cbo_SecurityChange();
    void Btn_AutoSensingClick();
    void MItm_SensingNoneClick();
    void MItm_SensingOnClick();
    void MItm_SensingCloseClick();
    void MItm_SensingAllClick();
    // Enter in the tear-off and offset spin edits: the press stores the typed text, the
    // release makes it the value (clamped; 0 when it is no integer).
    void SpinEd_StopPosKeyPress(char key);
    void SpinEd_XOffsetKeyPress(char key);
    void SpinEd_YOffsetKeyPress(char key);
    void SpinEd_StopPosKeyUp(int key);
    void SpinEd_XOffsetKeyUp(int key);
    void SpinEd_YOffsetKeyUp(int key);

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

    QLabel* Lbl_Baudrate = nullptr;
    QComboBox* Cbo_Baudrate = nullptr;
    QLabel* Lbl_Parity = nullptr;
    QComboBox* Cbo_Parity = nullptr;
    QLabel* Lbl_DataBits = nullptr;
    QComboBox* Cbo_DataBits = nullptr;
    QLabel* Lbl_StopBits = nullptr;
    QComboBox* Cbo_StopBits = nullptr;

    QLabel* Lbl_Alias = nullptr;
    QLineEdit* Ed_Alias = nullptr;
    QLabel* Lbl_NetPort = nullptr;
    QSpinBox* SpinEd_NetPort = nullptr;
    QRadioButton* RBtn_DHCP = nullptr;
    QRadioButton* RBtn_StaticIP = nullptr;
    QLabel* Lbl_IP = nullptr;
    QLineEdit* Ed_IP = nullptr;
    QLabel* Lbl_SubMask = nullptr;
    QLineEdit* Ed_SubMask = nullptr;
    QLabel* Lbl_Gateway = nullptr;
    QLineEdit* Ed_Gateway = nullptr;

    QLabel* Lbl_ModuleActive = nullptr;
    QComboBox* Cbo_ModuleActive = nullptr;
    QLabel* Lbl_CountryCode = nullptr;
    QComboBox* Cbo_CountryCode = nullptr;
    QLabel* Lbl_SSID = nullptr;
    QLineEdit* Ed_SSID = nullptr;
    QLabel* Lbl_Security = nullptr;
    QComboBox* Cbo_Security = nullptr;
    QLabel* Lbl_Authentication = nullptr;
    QComboBox* Cbo_Authentication = nullptr;
    QLabel* Lbl_DefaultKey = nullptr;
    QComboBox* Cbo_DefaultKey = nullptr;
    QLabel* Lbl_WepKey_1 = nullptr;
    QComboBox* Cbo_KeySize_1 = nullptr;
    QLineEdit* Ed_WepKey_1 = nullptr;
    QComboBox* Cbo_KeyType_1 = nullptr;
    QLabel* Lbl_WepKey_2 = nullptr;
    QComboBox* Cbo_KeySize_2 = nullptr;
    QLineEdit* Ed_WepKey_2 = nullptr;
    QComboBox* Cbo_KeyType_2 = nullptr;
    QLabel* Lbl_WepKey_3 = nullptr;
    QComboBox* Cbo_KeySize_3 = nullptr;
    QLineEdit* Ed_WepKey_3 = nullptr;
    QComboBox* Cbo_KeyType_3 = nullptr;
    QLabel* Lbl_WepKey_4 = nullptr;
    QComboBox* Cbo_KeySize_4 = nullptr;
    QLineEdit* Ed_WepKey_4 = nullptr;
    QComboBox* Cbo_KeyType_4 = nullptr;
    QLabel* Lbl_PSK = nullptr;
    QLineEdit* Ed_PSK = nullptr;
    QLabel* Lbl_PskEncryption = nullptr;
    QComboBox* Cbo_PskEncryption = nullptr;

    QLabel* Lbl_Name = nullptr;
    QLineEdit* Ed_Name = nullptr;
    QLabel* Lbl_PIN = nullptr;
    QCheckBox* Chk_PIN = nullptr;
    QLabel* Lbl_PinCode = nullptr;
    QLineEdit* Ed_PinCode = nullptr;
    QLabel* Lbl_DevicePower = nullptr;
    QComboBox* Cbo_DevicePower = nullptr;
    QLabel* Lbl_DeviceVisible = nullptr;
    QComboBox* Cbo_DeviceVisible = nullptr;
    QLabel* Lbl_OperationMode = nullptr;
    QComboBox* Cbo_OperationMode = nullptr;

    QLabel* Lbl_LPT = nullptr;
    QComboBox* Cbo_LPT = nullptr;
    QLabel* Lbl_COM = nullptr;
    QComboBox* Cbo_COM = nullptr;
    QLabel* Lbl_Ethernet = nullptr;
    QComboBox* Cbo_Ethernet = nullptr;
    QLabel* Lbl_USB = nullptr;
    QComboBox* Cbo_USB = nullptr;
    QLabel* Lbl_Bluetooth = nullptr;
    QComboBox* Cbo_Bluetooth = nullptr;

    QPushButton* Btn_AutoSensing = nullptr;
    QMenu* Menu_sensing = nullptr;
    QAction* MItm_SensingNone = nullptr;
    QAction* MItm_SensingOn = nullptr;
    QAction* MItm_SensingClose = nullptr;
    QAction* MItm_SensingAll = nullptr;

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
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Interface tab, one per sub-page.
    void BuildComPage();
    void BuildNetPage();
    void BuildWiFiPage();
    void BuildBtPage();
    void BuildPortActivePage();
    void GetCom(VorlaPrinter& printer);
    void GetNet(VorlaPrinter& printer);
    void GetWiFi(VorlaPrinter& printer);
    void GetBt(VorlaPrinter& printer);
    void GetPortActive(VorlaPrinter& printer);
    std::string ComBlock() const;
    bool NetBlock(std::string& block, std::string& message) const;
    bool WiFiBlock(std::string& block, std::string& message) const;
    bool BtBlock(std::string& block, std::string& message) const;
    std::string PortActiveBlock() const;
    void SendSensing(int when);
    void EnterPressed(QSpinBox* spin, std::string& typed, char key);
    void EnterReleased(QSpinBox* spin, std::string& typed, int key);

    bool busy_ = false;
};

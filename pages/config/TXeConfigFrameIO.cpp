// The "Printer I/O Setup" tab: its sub-pages, and "Get" and "Set" for the sub-page that shows.
// Each sub-page has its own commands; one press talks only about the visible one. Unlike the
// settings tab, these exchanges leave the menus and buttons as they are.
#include "pages/config/TXeConfigFrame.h"

#include "pages/config/FrameParts.h"
#include "printer/ConversionError.h"
#include "printer/VorlaPrinter.h"
#include "printer/stDataInfo.h"
#include "gui/ExchangeGuard.h"
#include "gui/GuiText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <array>
#include <cctype>

using namespace configpage;

namespace {

// Every CR and LF removed wherever they stand; blanks kept.
std::string Strip(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != '\r' && c != '\n') out += c;
    return out;
}

// "[" + the label's current caption + ending: how the tab names a wrong entry.
std::string FieldMessage(const QLabel* label, const char* ending) { return "[" + FromQ(label->text()) + ending; }

// The control's own enabled flag, whatever its parents are.
bool OwnEnabled(const QWidget* widget) { return !widget->testAttribute(Qt::WA_ForceDisabled); }

// No trimming: what the field holds, blanks included, is what a Set block sends.
std::string Text(const QLineEdit* edit) { return FromQ(edit->text()); }

// One row of a sub-page: the label in the first column, the controls after it.
void AddRow(QGridLayout* grid, QLabel* label, std::initializer_list<QWidget*> controls) {
    // The row after the last one used, so rows stack in the order AddRow is called.
    const int row = grid->rowCount();
    grid->addWidget(label, row, 0);
    // A lone text field takes the width of the key rows' size and key columns.
    if (controls.size() == 1 && qobject_cast<QLineEdit*>(*controls.begin())) {
        // Spans columns 1 and 2; every page stretches column 2, so the field grows with the tab.
        grid->addWidget(*controls.begin(), row, 1, 1, 2);
        return;
    }
    // Several controls take one column each from column 1 on; the WEP key rows fill columns 1 to
    // 3.
    int column = 1;
    for (QWidget* control : controls) grid->addWidget(control, row, column++);
}

// The grid sits at the top with a stretch below it, so rows keep their height and the spare room
// of a tall tab stays empty at the bottom. Both layouts belong to the page.
QGridLayout* PageGrid(QWidget* page) {
    auto* outer = new QVBoxLayout(page);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    outer->addLayout(grid);
    outer->addStretch(1);
    return grid;
}

// Item 0 is OFF and item 1 is ON; the Port Active page reads and sends exactly these indexes as 0
// and 1.
const QStringList kOffOn = {"OFF", "ON"};

}  // namespace

// ---------------------------------------------------------------------------------------
// Construction

void TXeConfigFrame::BuildIoTab() {
    // The Tab_ members must exist before the Build*Page calls, which each read their own tab.
    // Cbo_Security can only be connected once BuildWiFiPage has made it.
    PageCtrl_IO = new QTabWidget(Tab_IO);
    PageCtrl_IO->setObjectName("PageCtrl_IO");
    Tab_Com = MakeTab(PageCtrl_IO, "Tab_Com", "COM");
    Tab_Net = MakeTab(PageCtrl_IO, "Tab_Net", "Ethernet");
    Tab_WiFi = MakeTab(PageCtrl_IO, "Tab_WiFi", "WiFi");
    Tab_BT = MakeTab(PageCtrl_IO, "Tab_BT", "Bluetooth");
    Tab_PortActive = MakeTab(PageCtrl_IO, "Tab_PortActive", "Port Active");
    BuildComPage();
    BuildNetPage();
    BuildWiFiPage();
    BuildBtPage();
    BuildPortActivePage();

    // One pair of buttons serves all five sub-pages; the sub-page showing at the press decides
    // which commands go out.
    Btn_Get_IO = MakeButton(Tab_IO, "Btn_Get_IO", "Get");
    Btn_Set_IO = MakeButton(Tab_IO, "Btn_Set_IO", "Set");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Btn_Get_IO);
    buttons->addWidget(Btn_Set_IO);
    auto* layout = new QVBoxLayout(Tab_IO);
    // Stretch 1 gives all spare height to the sub-pages, and the leading stretch in the button row
    // pushes both buttons to the right.
    layout->addWidget(PageCtrl_IO, 1);
    layout->addLayout(buttons);

    connect(Btn_Get_IO, &QPushButton::clicked, this, &TXeConfigFrame::Btn_Get_IOClick);
    connect(Btn_Set_IO, &QPushButton::clicked, this, &TXeConfigFrame::Btn_Set_IOClick);
    // Only the user's own choice runs the handler; "Get" and the start-up call it themselves.
    connect(Cbo_Security, &QComboBox::activated, this, &TXeConfigFrame::Cbo_SecurityChange);
}

void TXeConfigFrame::BuildComPage() {
    QWidget* tab = Tab_Com;
    QGridLayout* grid = PageGrid(tab);
    Lbl_Baudrate = MakeLabel(tab, "Lbl_Baudrate", "Baud Rate");
    // The item order must match the two-letter codes in GetCom and in ComBlock's kBauds. Index 1,
    // "9600", is the fallback both of them use.
    Cbo_Baudrate = MakeCombo(tab, "Cbo_Baudrate", {"4800", "9600", "19200", "38400", "57600", "115200"});
    Lbl_Parity = MakeLabel(tab, "Lbl_Parity", "Parity");
    Cbo_Parity = MakeCombo(tab, "Cbo_Parity", {"None", "Odd", "Even"});
    Lbl_DataBits = MakeLabel(tab, "Lbl_DataBits", "Data Bits");
    Cbo_DataBits = MakeCombo(tab, "Cbo_DataBits", {"8", "7"});
    Lbl_StopBits = MakeLabel(tab, "Lbl_StopBits", "Stop Bits");
    Cbo_StopBits = MakeCombo(tab, "Cbo_StopBits", {"1", "2"});
    AddRow(grid, Lbl_Baudrate, {Cbo_Baudrate});
    AddRow(grid, Lbl_Parity, {Cbo_Parity});
    AddRow(grid, Lbl_DataBits, {Cbo_DataBits});
    AddRow(grid, Lbl_StopBits, {Cbo_StopBits});
    grid->setColumnStretch(2, 1);
}

void TXeConfigFrame::BuildNetPage() {
    QWidget* tab = Tab_Net;
    QGridLayout* grid = PageGrid(tab);
    Lbl_Alias = MakeLabel(tab, "Lbl_Alias", "Alias Name (1 ~ 16)");
    Ed_Alias = MakeEdit(tab, "Ed_Alias", 16);
    Lbl_NetPort = MakeLabel(tab, "Lbl_NetPort", "Port (500~65535)");
    SpinEd_NetPort = MakeSpin(tab, "SpinEd_NetPort", 500, 65535);
    SpinEd_NetPort->setValue(9100);
    // Radio buttons exclude each other among siblings of one parent, so DHCP and Static IP need no
    // button group.
    RBtn_DHCP = new QRadioButton("Get IP from DHCP server", tab);
    RBtn_DHCP->setObjectName("RBtn_DHCP");
    RBtn_DHCP->setChecked(true);
    RBtn_StaticIP = new QRadioButton("Static IP (User Define)", tab);
    RBtn_StaticIP->setObjectName("RBtn_StaticIP");
    Lbl_IP = MakeLabel(tab, "Lbl_IP", "IP Address");
    Ed_IP = MakeEdit(tab, "Ed_IP", 15);
    Lbl_SubMask = MakeLabel(tab, "Lbl_SubMask", "Subnet Mask");
    Ed_SubMask = MakeEdit(tab, "Ed_SubMask", 15);
    Lbl_Gateway = MakeLabel(tab, "Lbl_Gateway", "Default Gateway");
    Ed_Gateway = MakeEdit(tab, "Ed_Gateway", 15);
    AddRow(grid, Lbl_Alias, {Ed_Alias});
    AddRow(grid, Lbl_NetPort, {SpinEd_NetPort});
    const int radioRow = grid->rowCount();
    // Each radio spans the label and field columns on a row of its own.
    grid->addWidget(RBtn_DHCP, radioRow, 0, 1, 2);
    grid->addWidget(RBtn_StaticIP, radioRow + 1, 0, 1, 2);
    AddRow(grid, Lbl_IP, {Ed_IP});
    AddRow(grid, Lbl_SubMask, {Ed_SubMask});
    AddRow(grid, Lbl_Gateway, {Ed_Gateway});
    grid->setColumnStretch(2, 1);
}

void TXeConfigFrame::BuildWiFiPage() {
    QWidget* tab = Tab_WiFi;
    QGridLayout* grid = PageGrid(tab);
    Lbl_ModuleActive = MakeLabel(tab, "Lbl_ModuleActive", "Module Active");
    Cbo_ModuleActive = MakeCombo(tab, "Cbo_ModuleActive", {"Disable", "Enable"});
    Lbl_CountryCode = MakeLabel(tab, "Lbl_CountryCode", "Country Code");
    Cbo_CountryCode = MakeCombo(tab, "Cbo_CountryCode", {"USA (FCC)", "EU (ETSI)"});
    Lbl_SSID = MakeLabel(tab, "Lbl_SSID", "Service Set Identifier (SSID)");
    Ed_SSID = MakeEdit(tab, "Ed_SSID", 32);
    Lbl_Security = MakeLabel(tab, "Lbl_Security", "Security");
    // GetWiFi replaces these items from the module's version, and WiFiBlock turns the index into
    // the printer's security number. That is why the order None, WEP, WPA-PSK, WPA2-PSK must hold.
    Cbo_Security = MakeCombo(tab, "Cbo_Security", {"None", "WEP", "WPA-PSK", "WPA2-PSK"});
    Lbl_Authentication = MakeLabel(tab, "Lbl_Authentication", "Network Authentication");
    Cbo_Authentication = MakeCombo(tab, "Cbo_Authentication", {"Open System", "Shared Key"});
    Lbl_DefaultKey = MakeLabel(tab, "Lbl_DefaultKey", "Default Key");
    Cbo_DefaultKey = MakeCombo(tab, "Cbo_DefaultKey", {"1", "2", "3", "4"});
    AddRow(grid, Lbl_ModuleActive, {Cbo_ModuleActive});
    AddRow(grid, Lbl_CountryCode, {Cbo_CountryCode});
    AddRow(grid, Lbl_SSID, {Ed_SSID});
    AddRow(grid, Lbl_Security, {Cbo_Security});
    AddRow(grid, Lbl_Authentication, {Cbo_Authentication});
    AddRow(grid, Lbl_DefaultKey, {Cbo_DefaultKey});

    // Members are references to the frame's own pointers, so assigning through a Key sets
    // Lbl_WepKey_n and the rest directly.
    struct Key {
        QLabel*& label;
        QComboBox*& size;
        QLineEdit*& edit;
        QComboBox*& type;
    };
    // Binds the four groups of member pointers; the loop below fills them, and none may be used
    // before that.
    const std::array<Key, 4> keys = {Key{Lbl_WepKey_1, Cbo_KeySize_1, Ed_WepKey_1, Cbo_KeyType_1},
                                     Key{Lbl_WepKey_2, Cbo_KeySize_2, Ed_WepKey_2, Cbo_KeyType_2},
                                     Key{Lbl_WepKey_3, Cbo_KeySize_3, Ed_WepKey_3, Cbo_KeyType_3},
                                     Key{Lbl_WepKey_4, Cbo_KeySize_4, Ed_WepKey_4, Cbo_KeyType_4}};
    for (size_t i = 0; i < keys.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        keys[i].label = MakeLabel(tab, ("Lbl_WepKey_" + n).c_str(), ("WEP Key #" + n).c_str());
        // Index 0 is Disable, 1 is 40 bits and 2 is 104 bits, as SetWepKeyFormat chooses them from
        // a key's length.
        keys[i].size = MakeCombo(tab, ("Cbo_KeySize_" + n).c_str(), {"Disable", "40 Bits", "104 Bits"});
        keys[i].edit = MakeEdit(tab, ("Ed_WepKey_" + n).c_str());
        // Index 0 is HEX and 1 is ASCII, matching SetWepKeyFormat.
        keys[i].type = MakeCombo(tab, ("Cbo_KeyType_" + n).c_str(), {"HEX", "ASCII"});
        AddRow(grid, keys[i].label, {keys[i].size, keys[i].edit, keys[i].type});
    }
    Lbl_PSK = MakeLabel(tab, "Lbl_PSK", "Pre-Share Key");
    Ed_PSK = MakeEdit(tab, "Ed_PSK", 63);
    Lbl_PskEncryption = MakeLabel(tab, "Lbl_PskEncryption", "Pre-Share Key Encryption");
    Cbo_PskEncryption = MakeCombo(tab, "Cbo_PskEncryption", {"TKIP", "AES"});
    AddRow(grid, Lbl_PSK, {Ed_PSK});
    AddRow(grid, Lbl_PskEncryption, {Cbo_PskEncryption});
    // Hidden, yet GetWiFi still selects an item here from WGETPSKEM; WiFiBlock sends nothing for
    // it.
    Lbl_PskEncryption->setVisible(false);
    Cbo_PskEncryption->setVisible(false);
    grid->setColumnStretch(2, 1);
}

void TXeConfigFrame::BuildBtPage() {
    QWidget* tab = Tab_BT;
    QGridLayout* grid = PageGrid(tab);
    Lbl_Name = MakeLabel(tab, "Lbl_Name", "Name");
    Ed_Name = MakeEdit(tab, "Ed_Name");
    Lbl_PIN = MakeLabel(tab, "Lbl_PIN", "Enable/Disable Pin Code Pairing");
    // A checked box means pin pairing is on. BtBlock sends that as BSSP,0, and GetBt checks the
    // box when the printer answers 0.
    Chk_PIN = new QCheckBox(tab);
    Chk_PIN->setObjectName("Chk_PIN");
    Lbl_PinCode = MakeLabel(tab, "Lbl_PinCode", "Pin Code");
    Ed_PinCode = MakeEdit(tab, "Ed_PinCode", 4);
    // Kept for the settings files; no command reads or writes them.
    Lbl_DevicePower = MakeLabel(tab, "Lbl_DevicePower", "Device Power");
    Cbo_DevicePower = MakeCombo(tab, "Cbo_DevicePower", kOffOn);
    Lbl_DeviceVisible = MakeLabel(tab, "Lbl_DeviceVisible", "Device Visible");
    Cbo_DeviceVisible = MakeCombo(tab, "Cbo_DeviceVisible", kOffOn);
    Lbl_OperationMode = MakeLabel(tab, "Lbl_OperationMode", "Operation Mode");
    Cbo_OperationMode = MakeCombo(tab, "Cbo_OperationMode", {"SPP", "HID"});
    AddRow(grid, Lbl_Name, {Ed_Name});
    AddRow(grid, Lbl_PIN, {Chk_PIN});
    AddRow(grid, Lbl_PinCode, {Ed_PinCode});
    AddRow(grid, Lbl_DevicePower, {Cbo_DevicePower});
    AddRow(grid, Lbl_DeviceVisible, {Cbo_DeviceVisible});
    AddRow(grid, Lbl_OperationMode, {Cbo_OperationMode});
    // Only hidden; the rows keep their place in the grid.
    for (QWidget* w : std::initializer_list<QWidget*>{Lbl_DevicePower, Cbo_DevicePower, Lbl_DeviceVisible,
                                                      Cbo_DeviceVisible, Lbl_OperationMode, Cbo_OperationMode})
        w->setVisible(false);
    grid->setColumnStretch(2, 1);
}

void TXeConfigFrame::BuildPortActivePage() {
    QWidget* tab = Tab_PortActive;
    QGridLayout* grid = PageGrid(tab);
    // Takes the member pointers by reference so each call stores the new label and combo in the
    // frame.
    auto row = [&](QLabel*& label, const char* labelName, const char* caption, QComboBox*& combo,
                   const char* comboName) {
        label = MakeLabel(tab, labelName, caption);
        combo = MakeCombo(tab, comboName, kOffOn);
        MakeEditable(combo);
        // Typing never adds an item, so the list stays OFF and ON and the index keeps meaning 0 or
        // 1.
        combo->setInsertPolicy(QComboBox::NoInsert);
        AddRow(grid, label, {combo});
    };
    row(Lbl_LPT, "Lbl_LPT", "LPT", Cbo_LPT, "Cbo_LPT");
    row(Lbl_COM, "Lbl_COM", "COM", Cbo_COM, "Cbo_COM");
    row(Lbl_Ethernet, "Lbl_Ethernet", "Ethernet", Cbo_Ethernet, "Cbo_Ethernet");
    row(Lbl_USB, "Lbl_USB", "USB", Cbo_USB, "Cbo_USB");
    row(Lbl_Bluetooth, "Lbl_Bluetooth", "Bluetooth", Cbo_Bluetooth, "Cbo_Bluetooth");
    grid->setColumnStretch(2, 1);
}

// ---------------------------------------------------------------------------------------
// Checks

bool TXeConfigFrame::IsNumeric(const std::string& text) {
    // Accepts optional blanks, one sign, digits with an optional fraction, an optional exponent
    // with at least one digit, then optional blanks. So " 12 ", "+.5" and "1.5e3" pass, while "",
    // ".", "1e" and "12a" fail.
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && text[i] == ' ') ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = 0;
    while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
    }
    // Digits on either side of the point count together, so "5." and ".5" pass but a lone "." does
    // not.
    if (digits == 0) return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        size_t exponent = 0;
        while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++exponent;
        if (exponent == 0) return false;
    }
    while (i < n && text[i] == ' ') ++i;
    return i == n;
}

bool TXeConfigFrame::IsValidIpAddress(const std::string& text) {
    std::vector<std::string> parts;
    if (SplitText(".", text, parts) != 4) return false;
    for (const std::string& part : parts) {
        if (!IsNumeric(part)) return false;
        const int value = StrToInt(part);
        if (value < 0 || value > 255) return false;
    }
    return true;
}

// Exactly four printable ASCII characters, not only digits: "ab#1" passes, while "123" and a
// string with a tab fail.
bool TXeConfigFrame::IsValidPinCode(const std::string& text) {
    if (text.size() != 4) return false;
    for (char c : text) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 32 || code > 126) return false;
    }
    return true;
}

// The key's length decides both boxes. 10 HEX digits are 40 bits at 4 bits each, and 5 ASCII
// characters are 40 bits at 8 each. Likewise 26 HEX or 13 ASCII give 104 bits. Any other length, 0
// included, shows Disable and HEX. These are the lengths WiFiBlock accepts.
void TXeConfigFrame::SetWepKeyFormat(QComboBox* sizeBox, QComboBox* typeBox, const std::string& key) {
    int size = 0;   // "Disable"
    int type = 0;   // "HEX"
    switch (key.size()) {
    case 5: size = 1, type = 1; break;
    case 10: size = 1; break;
    case 13: size = 2, type = 1; break;
    case 26: size = 2; break;
    default: break;
    }
    SelectIndex(sizeBox, size);
    SelectIndex(typeBox, type);
}

// ---------------------------------------------------------------------------------------
// Get

void TXeConfigFrame::Btn_Get_IOClick() {
    // If the guard is not acquired the press does nothing at all.
    VorlaPrinter& printer = UnitPrinter();
    ExchangeGuard guard(busy_, printer, nullptr);
    if (!guard.Acquired()) return;
    // Without a printer nothing could be read: the entries stay as they are rather than
    // being emptied by replies that never came.
    if (printer.ReopenLastPort() != 1) return;

    // Only the visible sub-page is read; the other sub-pages keep what they show.
    QWidget* page = PageCtrl_IO->currentWidget();
    if (page == Tab_Com)
        GetCom(printer);
    else if (page == Tab_Net)
        GetNet(printer);
    else if (page == Tab_WiFi)
        GetWiFi(printer);
    else if (page == Tab_BT)
        GetBt(printer);
    else if (page == Tab_PortActive)
        GetPortActive(printer);
    // The guard closes the port on every way out, a conversion error included.
}

// Reads the whole settings reply, then only the "Serial port:" line changes the COM combos.
void TXeConfigFrame::GetCom(VorlaPrinter& printer) {
    static const char* const kMarker = "Serial port:";
    printer.SendCommand("\r\n^XGET,CONFIG\r\n");
    std::string text = printer.ReadUntilIdle(ReplyKind::Settings);
    // When the first read lacks the marker, one more read is tried before giving up.
    if (text.find(kMarker) == std::string::npos) text = printer.ReadUntilIdle(ReplyKind::Settings);
    // The port is closed before parsing, so nothing more is read while the combos are set.
    printer.ClosePort();

    std::vector<std::string> lines;
    SplitText("\r\n", text, lines);
    for (const std::string& line : lines) {
        const size_t at = line.find(kMarker);
        if (at == std::string::npos) continue;
        // The values begin one blank after the colon.
        const size_t from = at + std::char_traits<char>::length(kMarker) + 1;
        std::vector<std::string> values;
        // A line that ends at the colon gives no values, and every combo stays as it was.
        SplitText(",", TrimText(from < line.size() ? line.substr(from) : std::string()), values);
        // Each value picks an item by its exact text; an unknown one picks the default.
        auto pick = [&values](size_t position, QComboBox* combo, std::initializer_list<const char*> codes,
                              int fallback) {
            // A reply with fewer values than combos leaves the rest unchanged.
            if (position >= values.size()) return;
            int index = fallback;
            int n = 0;
            for (const char* code : codes) {
                if (values[position] == code) index = n;
                ++n;
            }
            combo->setCurrentIndex(index);
        };
        // Each code is the first two digits of its rate, so "11" picks 115200. An unknown code
        // falls back to 9600.
        pick(0, Cbo_Baudrate, {"48", "96", "19", "38", "57", "11"}, 1);
        pick(1, Cbo_Parity, {"N", "O", "E"}, 0);
        pick(2, Cbo_DataBits, {"8", "7"}, 0);
        pick(3, Cbo_StopBits, {"1", "2"}, 0);
        // Only the first line holding the marker is used; with no such line, nothing changes.
        return;
    }
}

// ALIAS is sent without a value here, and its trimmed reply is taken as the alias.
void TXeConfigFrame::GetNet(VorlaPrinter& printer) {
    printer.SendCommand("\r\n^XSET,ALIAS\r\n");
    Ed_Alias->setText(ToQ(TrimText(printer.ReadReply())));

    printer.SendCommand("\r\n^NS\r\n");
    const std::string reply = printer.ReadReply();
    printer.ClosePort();
    // With no reply, the mode, addresses and port stay as they were, though the alias has already
    // been set.
    if (reply.empty()) return;
    // Mode, address, mask, gateway, four empty fields, port.
    std::vector<std::string> values;
    SplitText(",", TrimText(reply), values);
    if (values.empty()) return;
    (values[0] == "D" ? RBtn_DHCP : RBtn_StaticIP)->setChecked(true);
    QLineEdit* const fields[] = {Ed_IP, Ed_SubMask, Ed_Gateway};
    // values[1] to values[3] go to IP, mask and gateway, as far as the reply holds them.
    for (size_t i = 0; i < 3 && i + 1 < values.size(); ++i) fields[i]->setText(ToQ(values[i + 1]));
    // The port is the line's last value; a line too short to hold one after the three
    // addresses leaves the port as it is rather than reading an address as a port.
    if (values.size() >= 5) SpinEd_NetPort->setValue(StrToInt(values.back()));
}

void TXeConfigFrame::GetWiFi(VorlaPrinter& printer) {
    auto ask = [&printer](const std::string& command) {
        printer.SendCommand(command);
        return printer.ReadReply();
    };
    // A numeric answer picks the item of that number (none when there is no such item).
    auto selectAnswer = [&ask](const std::string& command, QComboBox* combo) {
        const std::string answer = TrimText(ask(command));
        if (IsNumeric(answer)) SelectIndex(combo, StrToInt(answer));
    };

    // The module's version decides which security modes it offers.
    const std::string version = TrimText(ask("\r\n^NW,WVERSION\r\n"));
    // The list is rebuilt before the security answer is read, because that answer's index depends
    // on which items exist.
    Cbo_Security->clear();
    if (version.find("AXM") != std::string::npos)
        Cbo_Security->addItems({"None", "WEP", "WPA-PSK"});
    else
        Cbo_Security->addItems({"None", "WEP", "WPA-PSK", "WPA2-PSK"});
    // No item is shown until the printer's answer picks one. If the answer is not numeric, the
    // index stays -1, and WiFiBlock then sends no WSETSY.
    Cbo_Security->setCurrentIndex(-1);

    selectAnswer("\r\n^NW,WGETMAE\r\n", Cbo_ModuleActive);
    selectAnswer("\r\n^NW,WGETCYC\r\n", Cbo_CountryCode);
    // Strip keeps blanks, so an SSID with leading or trailing spaces is shown whole; TrimText
    // would cut them.
    Ed_SSID->setText(ToQ(Strip(ask("\r\n^NW,WGETSSID\r\n"))));

    // 0 none, 1 and 2 WEP, 3 WPA-PSK, 4 WPA2-PSK.
    const std::string security = TrimText(ask("\r\n^NW,WGETSY\r\n"));
    if (IsNumeric(security)) {
        int n = StrToInt(security);
        // Both WEP numbers fold onto the one WEP item: 0 to 0, 1 and 2 to 1, 3 to 2, 4 to 3.
        if (n > 1) n -= 1;
        SelectIndex(Cbo_Security, n);
        // The activated connection fires only on a user's choice, so the handler is called here to
        // follow a change made in code.
        Cbo_SecurityChange();
    }
    selectAnswer("\r\n^NW,WGETWEPAUTH\r\n", Cbo_Authentication);
    // The printer's number is the item index itself.
    selectAnswer("\r\n^NW,WGETWEPDK\r\n", Cbo_DefaultKey);

    QComboBox* const sizes[] = {Cbo_KeySize_1, Cbo_KeySize_2, Cbo_KeySize_3, Cbo_KeySize_4};
    QComboBox* const types[] = {Cbo_KeyType_1, Cbo_KeyType_2, Cbo_KeyType_3, Cbo_KeyType_4};
    QLineEdit* const keys[] = {Ed_WepKey_1, Ed_WepKey_2, Ed_WepKey_3, Ed_WepKey_4};
    // Each key is queried as WGETWEPK,1 to WGETWEPK,4. Its boxes are chosen from its length before
    // the text is shown.
    for (int n = 0; n < 4; ++n) {
        const std::string key = Strip(ask("\r\n^NW,WGETWEPK," + IntToText(n + 1) + "\r\n"));
        SetWepKeyFormat(sizes[n], types[n], key);
        keys[n]->setText(ToQ(key));
    }
    selectAnswer("\r\n^NW,WGETPSKEM\r\n", Cbo_PskEncryption);
    // Blanks are kept in the key, as with the SSID.
    Ed_PSK->setText(ToQ(Strip(ask("\r\n^NW,WGETPSKY\r\n"))));
}

void TXeConfigFrame::GetBt(VorlaPrinter& printer) {
    // Every answer loses its CR and LF but keeps blanks, so a lone blank can be told apart from an
    // empty reply.
    auto ask = [&printer](const char* command) {
        printer.SendCommand(command);
        return Strip(printer.ReadReply());
    };
    const std::string name = ask("\r\n^NW,BNICKNAME\r\n");
    // A blank or ERROR09 answer ends the read here, so the pairing box and pin code keep their old
    // values.
    if (name == " " || name.find("ERROR09") != std::string::npos) return;
    Ed_Name->setText(ToQ(name));

    const std::string pairing = ask("\r\n^NW,BSSP\r\n");
    if (pairing == " " || pairing.empty()) return;
    // The box is checked only when the answer converts to 0, matching BtBlock's BSSP,0 for a
    // checked box.
    Chk_PIN->setChecked(StrToInt(pairing) == 0);

    const std::string pin = ask("\r\n^NW,BPINCODE\r\n");
    if (pin == " ") return;
    Ed_PinCode->setText(ToQ(pin));
}

void TXeConfigFrame::GetPortActive(VorlaPrinter& printer) {
    printer.SendCommand("\r\n^XGET,CONFIG\r\n");
    // The reply is kept up to the "Code Page:" marker, which comes after the port state line that
    // ParsePortState looks for.
    const std::string text = printer.ReadUntil(5000, "Code Page:", ReplyKind::Settings);
    // Reads the rest of the reply up to its line end and drops that text.
    printer.ReadUntil(1000, "\r\n", ReplyKind::Settings);   // the rest of the reply, not needed
    printer.ClosePort();
    // Fills both the combos and the PntIO record of DataInfo from the same line.
    ParsePortState(text, DataInfo.PntIO);
}

void TXeConfigFrame::ParsePortState(const std::string& reply, stPntIO& record) {
    // The state line is the one right after this header. For "1 1 1 1 0" it sets LPT, COM,
    // Ethernet and USB to ON and Bluetooth to OFF.
    static const std::string kMarker = "PORT State L S E U B\r\n";
    const size_t at = reply.find(kMarker);
    if (at == std::string::npos) return;
    const size_t from = at + kMarker.size();
    const size_t end = reply.find("\r\n", from);
    if (end == std::string::npos) return;
    // Without a line end after the header, nothing is changed.
    const std::string line = TrimText(reply.substr(from, end - from));

    QComboBox* const combos[] = {Cbo_LPT, Cbo_COM, Cbo_Ethernet, Cbo_USB, Cbo_Bluetooth};
    int32_t* const fields[] = {&record.PortActive_LPT, &record.PortActive_COM, &record.PortActive_Ethernet,
                               &record.PortActive_USB, &record.PortActive_Bluetooth};
    size_t port = 0;
    for (char c : line) {
        if (port == 5) break;
        // Blanks and any other character are skipped, so only the first five 0s and 1s count. A
        // shorter line leaves the remaining ports and their record fields unchanged.
        if (c != '0' && c != '1') continue;
        // The record takes the combo's index after setting, so combo and record always agree.
        combos[port]->setCurrentIndex(c - '0');
        *fields[port] = combos[port]->currentIndex();
        ++port;
    }
}

// ---------------------------------------------------------------------------------------
// Set

std::string TXeConfigFrame::ComBlock() const {
    // Index to two-letter baud code, the same table GetCom reads with.
    static const char* const kBauds[] = {"48", "96", "19", "38", "57", "11"};
    const int baud = Cbo_Baudrate->currentIndex();
    const int parity = Cbo_Parity->currentIndex();
    // For indexes 5, 2, 0, 1 this gives "\r\n^Y11,E,8,2\r\n". A baud index outside 0 to 5 sends
    // "96". A parity index other than 0 or 1, -1 included, sends "E", and any data bits index but
    // 0 sends "7".
    return std::string("\r\n^Y") + (baud >= 0 && baud < 6 ? kBauds[baud] : "96") + "," +
           (parity == 0 ? "N" : parity == 1 ? "O" : "E") + "," + (Cbo_DataBits->currentIndex() == 0 ? "8" : "7") +
           "," + (Cbo_StopBits->currentIndex() == 0 ? "1" : "2") + "\r\n";
}

bool TXeConfigFrame::NetBlock(std::string& block, std::string& message) const {
    // Each failure names the field by its label's caption, for example "[IP Address] is invalid.".
    static const char* const kInvalid = "] is invalid.";
    // Every address is checked whatever the addressing mode.
    const std::string alias = Text(Ed_Alias);
    // The comma operator stores the message and then returns false; checks run in field order and
    // stop at the first wrong one. An alias of blanks only fails, but a valid alias is sent
    // untrimmed.
    if (TrimText(alias).empty()) return message = FieldMessage(Lbl_Alias, kInvalid), false;
    if (!IsValidIpAddress(Text(Ed_IP))) return message = FieldMessage(Lbl_IP, kInvalid), false;
    if (!IsValidIpAddress(Text(Ed_SubMask))) return message = FieldMessage(Lbl_SubMask, kInvalid), false;
    if (!IsValidIpAddress(Text(Ed_Gateway))) return message = FieldMessage(Lbl_Gateway, kInvalid), false;
    block = "\r\n^XSET,ALIAS," + alias + "\r\n" + "^NS" + (RBtn_DHCP->isChecked() ? "D," : "P,") + Text(Ed_IP) +
            "," + Text(Ed_SubMask) + "," + Text(Ed_Gateway) + ",,,,," +
            IntToText(SpinValue(SpinEd_NetPort)) + "\r\n";
    return true;
}

bool TXeConfigFrame::WiFiBlock(std::string& block, std::string& message) const {
    // Built in a local string; block is only assigned once every check has passed. A combo with no
    // item selected is left out, while the SSID is always sent, even when empty.
    std::string b;
    if (int i = Cbo_ModuleActive->currentIndex(); i >= 0) b += "\r\n^NW,WSETMAE," + IntToText(i) + "\r\n";
    if (int i = Cbo_CountryCode->currentIndex(); i >= 0) b += "^NW,WSETCYC," + IntToText(i) + "\r\n";
    b += "^NW,WSETSSID," + Text(Ed_SSID) + "\r\n";
    // "None" 0, "WEP" 1, "WPA-PSK" 3, "WPA2-PSK" 4.
    if (int i = Cbo_Security->currentIndex(); i >= 0) b += "^NW,WSETSY," + IntToText(i <= 1 ? i : i + 1) + "\r\n";
    // Only a control enabled in its own right is sent; a disabled parent page does not count
    // against it.
    if (int i = Cbo_Authentication->currentIndex(); i >= 0 && OwnEnabled(Cbo_Authentication))
        b += "^NW,WSETWEPAUTH," + IntToText(i) + "\r\n";
    // Item "1" has index 0 and is sent as 1.
    if (int i = Cbo_DefaultKey->currentIndex(); i >= 0 && OwnEnabled(Cbo_DefaultKey))
        b += "^NW,WSETWEPDK," + IntToText(i + 1) + "\r\n";

    const QLabel* const labels[] = {Lbl_WepKey_1, Lbl_WepKey_2, Lbl_WepKey_3, Lbl_WepKey_4};
    const QLineEdit* const keys[] = {Ed_WepKey_1, Ed_WepKey_2, Ed_WepKey_3, Ed_WepKey_4};
    for (int n = 0; n < 4; ++n) {
        // A disabled key field is skipped whole: it is neither checked nor sent.
        if (!OwnEnabled(keys[n])) continue;
        const std::string key = Text(keys[n]);
        const size_t length = key.size();
        // The accepted lengths are the ones SetWepKeyFormat recognises. Length 0 passes and sends
        // the key number with an empty value.
        if (length != 0 && length != 5 && length != 10 && length != 13 && length != 26)
            return message = FieldMessage(labels[n], "] Data Length is Invalid. \r\n(Acceptable data length are 0, 5, "
                                                     "10, 13, 26)"),
                   false;
        b += "^NW,WSETWEPK," + IntToText(n + 1) + "," + key + "\r\n";
    }
    if (OwnEnabled(Ed_PSK)) {
        const std::string psk = Text(Ed_PSK);
        // Only a length under 8 is rejected here.
        if (psk.size() < 8)
            return message = FieldMessage(Lbl_PSK, "] Data Length is Invalid. \r\n(Acceptable data length range is 8 ~ 63"),
                   false;
        b += "^NW,WSETPSKY," + psk + "\r\n";
    }
    block = b;
    return true;
}

bool TXeConfigFrame::BtBlock(std::string& block, std::string& message) const {
    const std::string name = Text(Ed_Name);
    // Only a truly empty name is refused; a name of blanks passes and is sent as it is.
    if (name.empty()) return message = FieldMessage(Lbl_Name, "] is null."), false;
    const std::string pin = Text(Ed_PinCode);
    if (!IsValidPinCode(pin)) return message = FieldMessage(Lbl_PinCode, "] is invalid."), false;
    // With name P1, the box checked and pin 1234, this gives
    // "\r\n^NW,BNICKNAME,P1\r\n\r\n^NW,BSSP,0\r\n\r\n^NW,BPINCODE,1234\r\n".
    block = "\r\n^NW,BNICKNAME," + name + "\r\n" + (Chk_PIN->isChecked() ? "\r\n^NW,BSSP,0\r\n" : "\r\n^NW,BSSP,1\r\n") +
            "\r\n^NW,BPINCODE," + pin + "\r\n";
    return true;
}

std::string TXeConfigFrame::PortActiveBlock() const {
    std::string block = "\r\n^XSET,PORTACTIVE,";
    const QComboBox* const combos[] = {Cbo_LPT, Cbo_COM, Cbo_Ethernet, Cbo_USB, Cbo_Bluetooth};
    // Each index is followed by a comma except Bluetooth's, the last. OFF, ON, ON, ON, OFF gives
    // "\r\n^XSET,PORTACTIVE,0,1,1,1,0\r\n".
    for (const QComboBox* combo : combos) block += IntToText(combo->currentIndex()) + (combo == Cbo_Bluetooth ? "" : ",");
    return block + "\r\n";
}

bool TXeConfigFrame::BuildIoBlock(std::string& block, std::string& message) const {
    const QWidget* page = PageCtrl_IO->currentWidget();
    if (page == Tab_Com) return block = ComBlock(), true;
    if (page == Tab_Net) return NetBlock(block, message);
    if (page == Tab_WiFi) return WiFiBlock(block, message);
    if (page == Tab_BT) return BtBlock(block, message);
    if (page == Tab_PortActive) return block = PortActiveBlock(), true;
    // No known sub-page showing gives false with an empty message, and Set then ends without a
    // word.
    return false;
}

void TXeConfigFrame::Btn_Set_IOClick() {
    VorlaPrinter& printer = UnitPrinter();
    ExchangeGuard guard(busy_, printer, nullptr);
    if (!guard.Acquired()) return;

    // A wrong entry is named and nothing is opened or sent.
    std::string block;
    std::string message;
    // The block is built and checked before the port is opened, so a wrong entry never reaches the
    // printer.
    if (!BuildIoBlock(block, message)) {
        if (!message.empty()) Message(message);
        return;
    }
    // Only a result of 1 counts as reopened; anything else reports the printer as unreachable.
    if (printer.ReopenLastPort() != 1) {
        Message(kUnreachableText);
        return;
    }
    // The WiFi module restarts before its settings and the printer resets after them.
    std::vector<std::string> commands;
    // For WiFi, three sends go out in order: the module reboot, the settings block, then the
    // suspend command followed by ~Z.
    const bool wifi = PageCtrl_IO->currentWidget() == Tab_WiFi;
    if (wifi) commands.push_back("\r\n^NW,WREBOOTB4SETTING\r\n");
    commands.push_back(block);
    if (wifi) commands.push_back("\r\n^NW,WPARSESUSPEND,2000\r\n~Z\r\n");
    for (const std::string& command : commands) {
        // The first failed send closes the port and stops; the commands after it are never sent.
        if (!printer.SendCommand(command)) {
            printer.ClosePort();
            Message(kNotSentText);
            return;
        }
    }
    printer.ClosePort();
    Message(CompletionText);
}

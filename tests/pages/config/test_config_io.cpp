// The interface tab of the configuration page on the scripted fake port: the exact commands of
// "Get" and "Set" for each interface sub-page, what the replies (also malformed ones) leave in
// the controls, the checks that name a wrong entry, and how each exchange ends.
#include "FakePortPage.h"

#include "pages/config/FrameParts.h"

#include "platform/Clock.h"
#include "printer/ConversionError.h"
#include "printer/VorlaPrinter.h"
#include "printer/stDataInfo.h"
#include "tests/support/FakePort.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Writes = std::vector<std::string>;

// Fixture for the interface-tab tests. The page, the scripted port and the box recorder come from
// FakePortPage. Each test also gets a fixed completion text for the Set checks and a reachable
// WiFi sub-page.
class ConfigIo : public FakePortPage {
protected:
    // Sets up the base first, because the lines after it change fields of the page the base
    // provides.
    void SetUp() override {
        FakePortPage::SetUp();
        // Every successful Set below expects exactly one plain box with this text, so the Set
        // assertions depend on it.
        frame->CompletionText = "Finished!";
        // MorvinConfig shows the WiFi sub-page for printers that have the module.
        frame->PageCtrl_IO->setTabVisible(frame->PageCtrl_IO->indexOf(frame->Tab_WiFi), true);
    }

    // Get and Set act on whichever interface sub-page is current, so each test selects one before
    // pressing a button.
    void Show(QWidget* subPage) { frame->PageCtrl_IO->setCurrentWidget(subPage); }

    // Converts at the edge so the case tables can stay in std::string.
    static void SetText(QLineEdit* edit, const std::string& text) { edit->setText(ToQ(text)); }
    static std::string TextOf(const QLineEdit* edit) { return FromQ(edit->text()); }

    // The exchange ended cleanly: port closed, page free for the next press.
    void ExpectEnded() {
        // OpenCount of zero means the exchange closed the port it opened, including when it ended
        // with an exception.
        EXPECT_EQ(port.OpenCount(), 0);
        EXPECT_FALSE(frame->IsBusy());
    }
};

// ---------------------------------------------------------------------------------------
// Checks and key format

TEST(IoChecks, IsNumericAcceptsWhatAFloatConversionAccepts) {
    // Blanks around the number, a sign, a fraction and an exponent are accepted. A hex prefix, a
    // dangling exponent, a lone point or sign and a second point are rejected, as are empty and
    // blank text.
    const struct {
        std::string text;
        bool numeric;
    } cases[] = {
        {"0", true},   {"12", true},   {"-3", true}, {"+4", true},  {"1.5", true},  {"1e2", true},  {".5", true},
        {" 7 ", true}, {"", false},    {" ", false}, {"abc", false}, {"1a", false}, {"$1F", false}, {"1e", false},
        {".", false},  {"1.2.3", false}, {"-", false},
    };
    // The text is streamed between quotes so that the empty and blank cases can be told apart in a
    // failure.
    for (const auto& c : cases) EXPECT_EQ(TXeConfigFrame::IsNumeric(c.text), c.numeric) << "'" << c.text << "'";
}

// An address has exactly four dot-separated parts, each from 0 to 255. A leading zero as in "010"
// passes, while an empty part, a trailing dot, a fifth part or a negative part fails.
TEST(IoChecks, IpAddressNeedsFourPartsInByteRange) {
    const struct {
        std::string text;
        bool valid;
    } cases[] = {
        {"192.168.1.20", true}, {"0.0.0.0", true},     {"255.255.255.255", true}, {"010.0.0.5", true},
        {"10.0.5", false},      {"10.0.0.5.", false},  {"192.168.1.300", false},  {"1.2.3.-1", false},
        {"a.b.c.d", false},     {"", false},           {"1..2.3", false},         {"1.2.3.4.5", false},
    };
    for (const auto& c : cases) EXPECT_EQ(TXeConfigFrame::IsValidIpAddress(c.text), c.valid) << c.text;
}

// "1e2" passes the numeric check, but the later integer conversion of the part throws, so the
// check raises ConversionError instead of returning false.
TEST(IoChecks, AddressPartThatIsNumericButNoIntegerIsAConversionError) {
    try {
        TXeConfigFrame::IsValidIpAddress("1e2.0.0.1");
        ADD_FAILURE() << "no conversion error";
    } catch (const ConversionError& e) {
        EXPECT_EQ(std::string(e.what()), "'1e2' is not a valid integer value");
    }
}

// A pin code is exactly four characters from blank to tilde. The tab, the byte 0x7F and a byte
// above 0x7F each make an otherwise four-long code fail.
TEST(IoChecks, PinCodeIsFourPrintableCharacters) {
    const struct {
        std::string text;
        bool valid;
    } cases[] = {
        {"1234", true}, {"12a4", true}, {"  ~!", true}, {"123", false}, {"12345", false},
        {"", false},    {"12\t4", false}, {"12\x7f" "4", false}, {"12\xe9" "4", false},
    };
    for (const auto& c : cases) EXPECT_EQ(TXeConfigFrame::IsValidPinCode(c.text), c.valid) << c.text;
}

// The format is chosen from the key length alone: 5 and 13 are ASCII and 10 and 26 are HEX, at 40
// and 104 bits. Any other length, including 0, gives "Disable" with "HEX".
TEST(IoChecks, WepKeyFormatFollowsTheKeyLength) {
    // A widget can only be built once an application object exists.
    TestApp();
    TXeConfigFrame frame;
    const struct {
        size_t length;
        const char* size;
        const char* type;
    } cases[] = {
        {5, "40 Bits", "ASCII"}, {10, "40 Bits", "HEX"},  {13, "104 Bits", "ASCII"}, {26, "104 Bits", "HEX"},
        {0, "Disable", "HEX"},   {6, "Disable", "HEX"},   {27, "Disable", "HEX"},
    };
    for (const auto& c : cases) {
        // Both combos are cleared first so that a selection left by the previous case cannot make
        // this case pass.
        frame.Cbo_KeySize_2->setCurrentIndex(-1);
        frame.Cbo_KeyType_2->setCurrentIndex(-1);
        // The key is made of the letter k repeated, so only its length takes part.
        TXeConfigFrame::SetWepKeyFormat(frame.Cbo_KeySize_2, frame.Cbo_KeyType_2, std::string(c.length, 'k'));
        EXPECT_EQ(ControlState(frame, "Cbo_KeySize_2"), c.size) << c.length;
        EXPECT_EQ(ControlState(frame, "Cbo_KeyType_2"), c.type) << c.length;
    }
}

// ---------------------------------------------------------------------------------------
// Port-state line

TEST(PortState, EachDigitSetsTheNextPortAndTheRecord) {
    TestApp();
    // The marker must be followed by CR LF, and the digits are read from the line after it.
    const std::string marker = "PORT State L S E U B\r\n";
    const struct {
        const char* name;
        std::string reply;
        // A value of -1 means the port was left untouched. Every case starts all combos and record
        // fields at -1 so this shows.
        std::vector<int> expected;   // LPT, COM, Ethernet, USB, Bluetooth
    } cases[] = {
        {"blank-separated", "Model\r\n" + marker + "1 0 1 1 0\r\nCode Page:", {1, 0, 1, 1, 0}},
        {"other separators skipped", marker + " 0,1;0x1 1 \r\n", {0, 1, 0, 1, 1}},
        {"digits after the fifth ignored", marker + "1 1 1 1 1 0 0\r\n", {1, 1, 1, 1, 1}},
        {"digits other than 0 and 1 skipped", marker + "2 1 9 0\r\n", {1, 0, -1, -1, -1}},
        {"no marker", "1 1 1 1 1\r\n", {-1, -1, -1, -1, -1}},
        {"no CR LF after the line", marker + "1 1 1 1 1", {-1, -1, -1, -1, -1}},
        {"marker without its CR LF", "PORT State L S E U B 1 1 1 1 1\r\n", {-1, -1, -1, -1, -1}},
        {"empty reply", "", {-1, -1, -1, -1, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh page for each case, so combo states do not carry over.
        TXeConfigFrame frame;
        QComboBox* combos[] = {frame.Cbo_LPT, frame.Cbo_COM, frame.Cbo_Ethernet, frame.Cbo_USB, frame.Cbo_Bluetooth};
        for (QComboBox* combo : combos) combo->setCurrentIndex(-1);
        stPntIO record;
        int32_t* fields[] = {&record.PortActive_LPT, &record.PortActive_COM, &record.PortActive_Ethernet,
                             &record.PortActive_USB, &record.PortActive_Bluetooth};
        for (int32_t* field : fields) *field = -1;

        // The same digits go both to the combos and to the record passed in, and the loop below
        // compares them one port at a time.
        frame.ParsePortState(c.reply, record);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(combos[i]->currentIndex(), c.expected[i]) << "port " << i;
            EXPECT_EQ(*fields[i], c.expected[i]) << "port " << i;
        }
    }
}

// ---------------------------------------------------------------------------------------
// Get

TEST_F(ConfigIo, GetComReadsTheSerialLine) {
    // The serial line holds a two-digit baud code, the parity letter, the data bits and the stop
    // bits. For example 96 gives 9600, 11 gives 115200 and 38 gives 38400.
    const struct {
        // A line with an unknown value, such as "12,n,9,3 ", sets all four combos to their
        // defaults (9600, None, 8, 1). A short line sets only the fields it has.
        const char* name;
        std::string first;    // reply to the question
        std::string second;   // a later chunk, read only when the first lacks the serial line
        ControlStates expected;
    } cases[] = {
        {"9600 N 8 1", "Model: VR-310\r\nSerial port: 96,N,8,1\r\nCode Page: 850\r\n", "",
         {{"Cbo_Baudrate", "9600"}, {"Cbo_Parity", "None"}, {"Cbo_DataBits", "8"}, {"Cbo_StopBits", "1"}}},
        {"115200 E 7 2", "Serial port: 11,E,7,2\r\n", "",
         {{"Cbo_Baudrate", "115200"}, {"Cbo_Parity", "Even"}, {"Cbo_DataBits", "7"}, {"Cbo_StopBits", "2"}}},
        {"unknown values give the defaults", "Serial port: 12,n,9,3 \r\n", "",
         {{"Cbo_Baudrate", "9600"}, {"Cbo_Parity", "None"}, {"Cbo_DataBits", "8"}, {"Cbo_StopBits", "1"}}},
        {"only the first line counts", "Serial port: 38,O,8,1\r\nSerial port: 48,E,7,2\r\n", "",
         {{"Cbo_Baudrate", "38400"}, {"Cbo_Parity", "Odd"}, {"Cbo_DataBits", "8"}, {"Cbo_StopBits", "1"}}},
        {"a short line sets what it has", "Serial port: 57,O\r\n", "",
         {{"Cbo_Baudrate", "57600"}, {"Cbo_Parity", "Odd"}, {"Cbo_DataBits", "7"}, {"Cbo_StopBits", "2"}}},
        {"an empty line changes nothing", "Serial port: \r\n", "",
         {{"Cbo_Baudrate", "4800"}, {"Cbo_Parity", "Even"}, {"Cbo_DataBits", "7"}, {"Cbo_StopBits", "2"}}},
        {"second read replaces the first", "Model: VR-310\r\n", "Serial port: 19,O,7,2\r\n",
         {{"Cbo_Baudrate", "19200"}, {"Cbo_Parity", "Odd"}, {"Cbo_DataBits", "7"}, {"Cbo_StopBits", "2"}}},
        {"no serial line in either read", "Model: VR-310\r\n", "Code Page: 850\r\n",
         {{"Cbo_Baudrate", "4800"}, {"Cbo_Parity", "Even"}, {"Cbo_DataBits", "7"}, {"Cbo_StopBits", "2"}}},
        {"case matters", "SERIAL PORT: 11,E,7,2\r\n", "",
         {{"Cbo_Baudrate", "4800"}, {"Cbo_Parity", "Even"}, {"Cbo_DataBits", "7"}, {"Cbo_StopBits", "2"}}},
    };
    Show(frame->Tab_Com);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        port.Clear();
        // These starting indexes show as 4800, Even, 7 and 2. The "changes nothing" cases expect
        // exactly these values, while the defaults differ from them.
        frame->Cbo_Baudrate->setCurrentIndex(0);
        frame->Cbo_Parity->setCurrentIndex(2);
        frame->Cbo_DataBits->setCurrentIndex(1);
        frame->Cbo_StopBits->setCurrentIndex(1);
        // The port keeps the handler after this iteration, so it captures its own copies of the
        // two replies.
        const std::string first = c.first;
        const std::string second = c.second;
        port.OnWrite([first, second](testsupport::FakePort& p, const std::string& written) {
            // Only the configuration question is answered. Any other write gets no reply from this
            // handler.
            if (written.find("XGET,CONFIG") == std::string::npos) return;
            p.Reply(first);
            // Comes after the first read has ended on its empty read.
            if (!second.empty()) p.Reply(second, 1500);
        });

        // Pressed through the button, as a user would. No case here throws, so the press returns
        // normally.
        frame->Btn_Get_IO->click();
        // Each question is framed by CR LF before the caret and an extra CR LF after the line. A
        // single write shows that the second read is not a second question.
        EXPECT_EQ(port.Writes(), Writes{"\r\n^XGET,CONFIG\r\n\r\n"});
        EXPECT_EQ(StatesOf(*frame, c.expected), c.expected);
        ExpectEnded();
    }
    // A successful Get shows no box at all, not even the completion text.
    EXPECT_TRUE(boxes.boxes.empty());
}

// The ^NS line holds the mode letter (D for DHCP, P for static), IP, mask, gateway, four empty
// fields and then the port. A port below the range is raised, so 80 becomes 500.
TEST_F(ConfigIo, GetEthernetReadsAliasAndNetworkLine) {
    const struct {
        const char* name;
        std::string alias;
        std::string ns;
        bool dhcp;
        std::string ip, mask, gateway;
        int port;
    } cases[] = {
        {"DHCP", " Label-01 \r\n", "D,192.168.1.20,255.255.255.0,192.168.1.1,,,,,9100\r\n", true, "192.168.1.20",
         "255.255.255.0", "192.168.1.1", 9100},
        {"static", "Dock\r\n", "P,10.0.0.5,255.0.0.0,10.0.0.1,,,,,6101\r\n", false, "10.0.0.5", "255.0.0.0",
         "10.0.0.1", 6101},
        {"port clamped into range", "A\r\n", "P,1.2.3.4,255.0.0.0,1.2.3.1,,,,,80\r\n", false, "1.2.3.4", "255.0.0.0",
         "1.2.3.1", 500},
        {"empty ^NS reply changes nothing", "A\r\n", "", false, "old-ip", "old-mask", "old-gw", 7000},
        {"blank ^NS reply changes nothing", "A\r\n", "\r\n", false, "old-ip", "old-mask", "old-gw", 7000},
        {"short line fills what it has", "A\r\n", "P,10.9.8.7\r\n", false, "10.9.8.7", "old-mask", "old-gw", 7000},
        {"line without a port keeps the port", "A\r\n", "D,10.9.8.7,255.0.0.0,10.9.8.1\r\n", true, "10.9.8.7",
         "255.0.0.0", "10.9.8.1", 7000},
    };
    Show(frame->Tab_Net);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        port.Clear();
        // Known "old" values in every field, so the cases with an empty or short reply can show
        // which fields were left alone.
        frame->RBtn_StaticIP->setChecked(true);
        SetText(frame->Ed_IP, "old-ip");
        SetText(frame->Ed_SubMask, "old-mask");
        SetText(frame->Ed_Gateway, "old-gw");
        frame->SpinEd_NetPort->setValue(7000);
        port.ReplyTo("XSET,ALIAS", {c.alias});
        // With an empty expected reply no answer is scripted, so ^NS is still asked but gets
        // nothing back.
        if (!c.ns.empty()) port.ReplyTo("^NS", {c.ns});

        frame->Btn_Get_IO->click();
        // Both questions are asked in this order even when the second gets no answer.
        EXPECT_EQ(port.Writes(), (Writes{"\r\n^XSET,ALIAS\r\n\r\n", "\r\n^NS\r\n\r\n"}));
        // The alias is trimmed before it reaches the entry, so " Label-01 " shows as "Label-01".
        EXPECT_EQ(TextOf(frame->Ed_Alias), TrimText(c.alias));
        EXPECT_EQ(frame->RBtn_DHCP->isChecked(), c.dhcp);
        EXPECT_EQ(frame->RBtn_StaticIP->isChecked(), !c.dhcp);
        EXPECT_EQ(TextOf(frame->Ed_IP), c.ip);
        EXPECT_EQ(TextOf(frame->Ed_SubMask), c.mask);
        EXPECT_EQ(TextOf(frame->Ed_Gateway), c.gateway);
        EXPECT_EQ(frame->SpinEd_NetPort->value(), c.port);
        ExpectEnded();
    }
}

TEST_F(ConfigIo, EthernetPortThatIsNoNumberEndsGetButClosesThePort) {
    // Ends with a ConversionError: the IP is written before the port text is converted, and the
    // spin box keeps the value it held.
    Show(frame->Tab_Net);
    port.ReplyTo("XSET,ALIAS", {"A\r\n"});
    port.ReplyTo("^NS", {"P,10.0.0.5,255.0.0.0,10.0.0.1,,,,,91x0\r\n"});
    try {
        // Calls the handler directly so that the ConversionError propagates into this try block.
        frame->Btn_Get_IOClick();
        ADD_FAILURE() << "no conversion error";
    } catch (const ConversionError& e) {
        EXPECT_EQ(std::string(e.what()), "'91x0' is not a valid integer value");
    }
    EXPECT_EQ(TextOf(frame->Ed_IP), "10.0.0.5");   // set before the error
    EXPECT_EQ(frame->SpinEd_NetPort->value(), 9100);
    // The port is closed and the page is free again even though Get ended with an exception.
    ExpectEnded();
}

// The replies of a WiFi module, one per question.
struct WiFiReplies {
    // The default replies describe a module with WPA2-PSK and four keys of lengths 13, 0, 10 and
    // 26. Tests change single fields and script the rest unchanged.
    std::string version = "WM-1.2\r\n";
    std::string mae = "1\r\n";
    std::string cyc = "0\r\n";
    std::string ssid = " Shop Floor \r\n";
    std::string security = "4\r\n";
    std::string auth = "1\r\n";
    std::string defaultKey = "2\r\n";
    std::string keys[4] = {"abcdefghijklm\r\n", "\r\n", "0123456789\r\n", "0123456789abcdef0123456789\r\n"};
    std::string pskEncryption = "1\r\n";
    std::string psk = "correct horse\r\n";

    // Registers one scripted reply per question. The WEP keys are asked as WGETWEPK,1 to
    // WGETWEPK,4.
    void Script(testsupport::FakePort& port) const {
        port.ReplyTo("WVERSION", {version});
        port.ReplyTo("WGETMAE", {mae});
        port.ReplyTo("WGETCYC", {cyc});
        port.ReplyTo("WGETSSID", {ssid});
        port.ReplyTo("WGETSY", {security});
        port.ReplyTo("WGETWEPAUTH", {auth});
        port.ReplyTo("WGETWEPDK", {defaultKey});
        for (int n = 0; n < 4; ++n) port.ReplyTo("WGETWEPK," + std::to_string(n + 1), {keys[n]});
        port.ReplyTo("WGETPSKEM", {pskEncryption});
        port.ReplyTo("WGETPSKY", {psk});
    }
};

// The thirteen writes of a WiFi Get in the order they are sent, each behind ^NW. Tests that end
// early compare against a prefix of this list.
const Writes kWiFiGetWrites = {
    "\r\n^NW,WVERSION\r\n\r\n",   "\r\n^NW,WGETMAE\r\n\r\n",     "\r\n^NW,WGETCYC\r\n\r\n",
    "\r\n^NW,WGETSSID\r\n\r\n",   "\r\n^NW,WGETSY\r\n\r\n",      "\r\n^NW,WGETWEPAUTH\r\n\r\n",
    "\r\n^NW,WGETWEPDK\r\n\r\n",  "\r\n^NW,WGETWEPK,1\r\n\r\n",  "\r\n^NW,WGETWEPK,2\r\n\r\n",
    "\r\n^NW,WGETWEPK,3\r\n\r\n", "\r\n^NW,WGETWEPK,4\r\n\r\n",  "\r\n^NW,WGETPSKEM\r\n\r\n",
    "\r\n^NW,WGETPSKY\r\n\r\n",
};

// With the default replies, MAE 1 becomes "Enable" and CYC 0 becomes "USA (FCC)". Security 4
// becomes "WPA2-PSK", authentication 1 becomes "Shared Key", and default key 2 selects the third
// item, "3".
TEST_F(ConfigIo, GetWiFiAsksThirteenQuestionsAndFillsTheSubPage) {
    Show(frame->Tab_WiFi);
    WiFiReplies().Script(port);
    frame->Btn_Get_IO->click();

    EXPECT_EQ(port.Writes(), kWiFiGetWrites);
    const ControlStates expected = {
        {"Cbo_ModuleActive", "Enable"}, {"Cbo_CountryCode", "USA (FCC)"}, {"Cbo_Security", "WPA2-PSK"},
        {"Cbo_Authentication", "Shared Key"}, {"Cbo_DefaultKey", "3"},   // the number is the index
        {"Cbo_KeySize_1", "104 Bits"}, {"Cbo_KeyType_1", "ASCII"},  {"Cbo_KeySize_2", "Disable"},
        {"Cbo_KeyType_2", "HEX"},      {"Cbo_KeySize_3", "40 Bits"}, {"Cbo_KeyType_3", "HEX"},
        {"Cbo_KeySize_4", "104 Bits"}, {"Cbo_KeyType_4", "HEX"},    {"Cbo_PskEncryption", "AES"},
    };
    EXPECT_EQ(StatesOf(*frame, expected), expected);
    EXPECT_EQ(TextOf(frame->Ed_SSID), " Shop Floor ");   // line ends off, blanks kept
    EXPECT_EQ(TextOf(frame->Ed_WepKey_1), "abcdefghijklm");
    EXPECT_EQ(TextOf(frame->Ed_WepKey_2), "");
    EXPECT_EQ(TextOf(frame->Ed_WepKey_4), "0123456789abcdef0123456789");
    EXPECT_EQ(TextOf(frame->Ed_PSK), "correct horse");
    // The security answer switched the fields: PSK on, WEP off.
    EXPECT_TRUE(frame->Ed_PSK->isEnabled());
    // WEP keys and authentication are disabled because the security answer chose a PSK mode.
    EXPECT_FALSE(frame->Ed_WepKey_1->isEnabled());
    EXPECT_FALSE(frame->Cbo_Authentication->isEnabled());
    ExpectEnded();
    EXPECT_TRUE(boxes.boxes.empty());
}

// A module whose version is "AXM-20" gets three security items and "WM-1.2" gets four. Answers 1
// and 2 both select WEP. An answer with no matching item, such as 4 on three items, 9, -1 or
// ERROR, selects nothing and disables no fields.
TEST_F(ConfigIo, WiFiSecurityAnswerPicksTheModeTheModuleOffers) {
    const struct {
        const char* version;
        const char* answer;
        int items;
        const char* security;
        bool wepEnabled, pskEnabled;   // both start enabled
    } cases[] = {
        {"WM-1.2", "0", 4, "None", false, false},   {"WM-1.2", "1", 4, "WEP", true, false},
        {"WM-1.2", "2", 4, "WEP", true, false},     {"WM-1.2", "3", 4, "WPA-PSK", false, true},
        {"WM-1.2", "4", 4, "WPA2-PSK", false, true}, {"AXM-20", "3", 3, "WPA-PSK", false, true},
        {"AXM-20", "4", 3, "<none>", true, true},     {"WM-1.2", "9", 4, "<none>", true, true},
        {"WM-1.2", "-1", 4, "<none>", true, true},    {"WM-1.2", "ERROR", 4, "<none>", true, true},
    };
    Show(frame->Tab_WiFi);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " answer " + c.answer);
        port.Clear();
        // Both fields are enabled before each case so that any disabling by the security answer is
        // visible.
        frame->Ed_WepKey_3->setEnabled(true);
        frame->Ed_PSK->setEnabled(true);
        WiFiReplies replies;
        replies.version = std::string(c.version) + "\r\n";
        replies.security = std::string(c.answer) + "\r\n";
        replies.Script(port);

        frame->Btn_Get_IO->click();
        EXPECT_EQ(frame->Cbo_Security->count(), c.items);
        EXPECT_EQ(ControlState(*frame, "Cbo_Security"), c.security);
        EXPECT_EQ(frame->Ed_WepKey_3->isEnabled(), c.wepEnabled);
        EXPECT_EQ(frame->Ed_PSK->isEnabled(), c.pskEnabled);
    }
}

// An answer that is not numeric, such as "ERROR" or an empty line, leaves its combo alone and Get
// goes on to the end. "1.5" is numeric but not an integer, so its conversion throws and Get stops
// there.
TEST_F(ConfigIo, WiFiAnswersThatAreNoNumberLeaveTheCombosOrEndTheExchange) {
    Show(frame->Tab_WiFi);
    // Not numeric: the combo keeps its choice.
    WiFiReplies replies;
    replies.mae = "ERROR\r\n";
    replies.defaultKey = "\r\n";
    replies.Script(port);
    // Index 0 shows "Disable" and index 1 shows "2", and the assertions below expect exactly these
    // values back.
    frame->Cbo_ModuleActive->setCurrentIndex(0);
    frame->Cbo_DefaultKey->setCurrentIndex(1);
    frame->Btn_Get_IO->click();
    EXPECT_EQ(ControlState(*frame, "Cbo_ModuleActive"), "Disable");
    EXPECT_EQ(ControlState(*frame, "Cbo_DefaultKey"), "2");
    EXPECT_EQ(port.Writes(), kWiFiGetWrites);

    // Numeric but no integer: the class library's error ends the exchange, the port closes.
    port.Clear();
    replies = WiFiReplies();
    replies.cyc = "1.5\r\n";
    replies.Script(port);
    SetText(frame->Ed_SSID, "kept");
    try {
        // The CYC answer is the third question. The SSID comes fourth and is never asked, so the
        // typed "kept" survives.
        frame->Btn_Get_IOClick();
        ADD_FAILURE() << "no conversion error";
    } catch (const ConversionError& e) {
        EXPECT_EQ(std::string(e.what()), "'1.5' is not a valid integer value");
    }
    EXPECT_EQ(port.Writes(), Writes(kWiFiGetWrites.begin(), kWiFiGetWrites.begin() + 3));
    EXPECT_EQ(TextOf(frame->Ed_SSID), "kept");
    ExpectEnded();
}

// Get stops at the first question the module does not answer usefully. A name reply starting
// "ERROR" or a blank name stops after one question, and an empty pairing answer stops after two. A
// pairing answer of 0 ticks the pin box and 1 clears it.
TEST_F(ConfigIo, GetBluetoothStopsWhereTheModuleHasNoAnswer) {
    const struct {
        const char* name;
        std::string nameReply, pairingReply, pinReply;
        int questions;
        std::string nameAfter;
        bool pinTicked;
        std::string pinAfter;
    } cases[] = {
        {"all answered, pairing on", "Vorla BT\r\n", "0\r\n", "4321\r\n", 3, "Vorla BT", true, "4321"},
        {"pairing off", "Vorla BT\r\n", "1\r\n", "0000\r\n", 3, "Vorla BT", false, "0000"},
        {"no module", "ERROR09\r\n", "0\r\n", "4321\r\n", 1, "old", false, "9999"},
        {"name is a blank", " \r\n", "0\r\n", "4321\r\n", 1, "old", false, "9999"},
        {"pairing answer empty", "Vorla BT\r\n", "\r\n", "4321\r\n", 2, "Vorla BT", false, "9999"},
        {"pin is a blank", "Vorla BT\r\n", "0\r\n", " \r\n", 3, "Vorla BT", true, "9999"},
    };
    Show(frame->Tab_BT);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        port.Clear();
        SetText(frame->Ed_Name, "old");
        frame->Chk_PIN->setChecked(false);
        SetText(frame->Ed_PinCode, "9999");
        port.ReplyTo("BNICKNAME", {c.nameReply});
        port.ReplyTo("BSSP", {c.pairingReply});
        port.ReplyTo("BPINCODE", {c.pinReply});

        frame->Btn_Get_IO->click();
        const Writes all = {"\r\n^NW,BNICKNAME\r\n\r\n", "\r\n^NW,BSSP\r\n\r\n", "\r\n^NW,BPINCODE\r\n\r\n"};
        // The expected writes are the first questions of the full list, as many as the case says
        // were asked.
        EXPECT_EQ(port.Writes(), Writes(all.begin(), all.begin() + c.questions));
        EXPECT_EQ(TextOf(frame->Ed_Name), c.nameAfter);
        EXPECT_EQ(frame->Chk_PIN->isChecked(), c.pinTicked);
        EXPECT_EQ(TextOf(frame->Ed_PinCode), c.pinAfter);
        ExpectEnded();
    }
}

// The reply comes in two chunks. Parsing uses only the text up to "Code Page", so the second
// marker and its different digits in the later chunk never reach the combos.
TEST_F(ConfigIo, GetPortActiveReadsOnlyTheTextUpToTheCodePage) {
    Show(frame->Tab_PortActive);
    QComboBox* combos[] = {frame->Cbo_LPT, frame->Cbo_COM, frame->Cbo_Ethernet, frame->Cbo_USB, frame->Cbo_Bluetooth};
    for (QComboBox* combo : combos) combo->setCurrentIndex(0);
    // The global record starts from a default value, so the assertions show that Get wrote the
    // port flags into it.
    DataInfo.PntIO = stPntIO{};
    port.ReplyTo("XGET,CONFIG", {"VR-310\r\nPORT State L S E U B\r\n1 0 1 1 0\r\nCode Page: 850",
                                 "\r\nPORT State L S E U B\r\n0 1 0 0 1\r\n"});
    frame->Btn_Get_IO->click();

    EXPECT_EQ(port.Writes(), Writes{"\r\n^XGET,CONFIG\r\n\r\n"});
    const ControlStates expected = {{"Cbo_LPT", "ON"}, {"Cbo_COM", "OFF"}, {"Cbo_Ethernet", "ON"},
                                    {"Cbo_USB", "ON"}, {"Cbo_Bluetooth", "OFF"}};
    EXPECT_EQ(StatesOf(*frame, expected), expected);
    EXPECT_EQ(DataInfo.PntIO.PortActive_LPT, 1);
    EXPECT_EQ(DataInfo.PntIO.PortActive_COM, 0);
    EXPECT_EQ(DataInfo.PntIO.PortActive_USB, 1);
    // Although it is not parsed, the later chunk is still read off the port.
    EXPECT_EQ(port.UnreadBytes(), 0u);   // the rest was read and dropped
    ExpectEnded();
}

TEST_F(ConfigIo, GetWithoutAPrinterLeavesTheEntries) {
    // A default connection record stands for no printer. Get writes nothing, shows no box and
    // leaves the typed entries and the security item list as they were.
    SetLastConnection(LastConnectionRecord{});
    Show(frame->Tab_WiFi);
    SetText(frame->Ed_PSK, "typed but not set yet");
    SetText(frame->Ed_WepKey_1, "abcde");
    frame->Btn_Get_IO->click();
    EXPECT_TRUE(port.Writes().empty());
    EXPECT_EQ(TextOf(frame->Ed_PSK), "typed but not set yet");
    EXPECT_EQ(TextOf(frame->Ed_WepKey_1), "abcde");
    EXPECT_EQ(frame->Cbo_Security->count(), 4);
    EXPECT_TRUE(boxes.boxes.empty());
    ExpectEnded();
}

// ---------------------------------------------------------------------------------------
// Set

TEST_F(ConfigIo, SetComSendsTheSerialLine) {
    // The combo indexes map onto the serial line. Baud 0, 1, 3 and 5 send 48, 96, 38 and 11, and
    // parity 0, 1, 2 send N, O, E. Data bits 0 and 1 send 8 and 7, and stop bits 0 and 1 send 1
    // and 2. With nothing selected, 96,E,7,2 is sent.
    const struct {
        int baud, parity, dataBits, stopBits;
        std::string block;
    } cases[] = {
        {1, 0, 0, 0, "\r\n^Y96,N,8,1\r\n"},   {5, 2, 1, 1, "\r\n^Y11,E,7,2\r\n"},
        {0, 1, 0, 1, "\r\n^Y48,O,8,2\r\n"},   {3, 0, 1, 0, "\r\n^Y38,N,7,1\r\n"},
        {-1, -1, -1, -1, "\r\n^Y96,E,7,2\r\n"},
    };
    Show(frame->Tab_Com);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.block);
        port.Clear();
        boxes.boxes.clear();
        frame->Cbo_Baudrate->setCurrentIndex(c.baud);
        frame->Cbo_Parity->setCurrentIndex(c.parity);
        frame->Cbo_DataBits->setCurrentIndex(c.dataBits);
        frame->Cbo_StopBits->setCurrentIndex(c.stopBits);
        frame->Btn_Set_IO->click();
        // Set sends the whole block in one write, followed by an extra CR LF.
        EXPECT_EQ(port.Writes(), Writes{c.block + "\r\n"});
        EXPECT_EQ(boxes.Texts(TBoxKind::Plain), std::vector<std::string>{"Finished!"});
        ExpectEnded();
    }
}

// The alias and the addresses are sent as typed, with leading blanks and the leading zero in "010"
// kept. The letter after ^NS is P for static and D for DHCP, and alias and network line go out in
// a single write.
TEST_F(ConfigIo, SetEthernetSendsAliasAndNetworkLineAsTyped) {
    Show(frame->Tab_Net);
    SetText(frame->Ed_Alias, "  Dock 7");
    SetText(frame->Ed_IP, "010.0.0.5");
    SetText(frame->Ed_SubMask, "255.255.255.0");
    SetText(frame->Ed_Gateway, "10.0.0.1");
    frame->SpinEd_NetPort->setValue(6101);
    frame->RBtn_StaticIP->setChecked(true);
    frame->Btn_Set_IO->click();
    EXPECT_EQ(port.Writes(),
              Writes{"\r\n^XSET,ALIAS,  Dock 7\r\n^NSP,010.0.0.5,255.255.255.0,10.0.0.1,,,,,6101\r\n\r\n"});

    port.Clear();
    frame->RBtn_DHCP->setChecked(true);
    frame->Btn_Set_IO->click();
    EXPECT_EQ(port.Writes(),
              Writes{"\r\n^XSET,ALIAS,  Dock 7\r\n^NSD,010.0.0.5,255.255.255.0,10.0.0.1,,,,,6101\r\n\r\n"});
    EXPECT_EQ(boxes.Texts(TBoxKind::Plain), (std::vector<std::string>{"Finished!", "Finished!"}));
}

// The entries are checked in the order alias, IP, mask, gateway, and only the first failing one is
// named in a plain box. A blank alias fails, and the mask is checked even when DHCP is chosen. No
// port is opened.
TEST_F(ConfigIo, SetEthernetNamesTheFirstWrongEntryAndSendsNothing) {
    const struct {
        std::string alias, ip, mask, gateway;
        std::string message;
    } cases[] = {
        {" ", "192.168.1.300", "255.255.255.0", "10.0.0.1", "[Alias Name (1 ~ 16)] is invalid."},
        {"A", "192.168.1.300", "255.255.255.0", "10.0.0.1", "[IP Address] is invalid."},
        {"A", "10.0.5", "255.255.255.0", "10.0.0.1", "[IP Address] is invalid."},
        {"A", "10.0.0.5.", "255.255.255.0", "10.0.0.1", "[IP Address] is invalid."},
        {"A", "10.0.0.5", "255.255.255", "10.0.0.1", "[Subnet Mask] is invalid."},   // DHCP chosen
        {"A", "10.0.0.5", "255.255.255.0", "", "[Default Gateway] is invalid."},
    };
    Show(frame->Tab_Net);
    frame->RBtn_DHCP->setChecked(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        boxes.boxes.clear();
        SetText(frame->Ed_Alias, c.alias);
        SetText(frame->Ed_IP, c.ip);
        SetText(frame->Ed_SubMask, c.mask);
        SetText(frame->Ed_Gateway, c.gateway);
        frame->Btn_Set_IO->click();
        EXPECT_EQ(boxes.Texts(TBoxKind::Plain), std::vector<std::string>{c.message});
        EXPECT_TRUE(port.Opens().empty());
        EXPECT_TRUE(port.Writes().empty());
    }
    // The captions are the labels' current texts, whatever language set them.
    frame->Lbl_SubMask->setText("Netzmaske");
    boxes.boxes.clear();
    SetText(frame->Ed_SubMask, "1.2.3");
    frame->Btn_Set_IO->click();
    EXPECT_EQ(boxes.Texts(TBoxKind::Plain), std::vector<std::string>{"[Netzmaske] is invalid."});
}

// The WiFi block between the module restart and the printer reset.
Writes WiFiWrites(const std::string& block) {
    // A WiFi Set always makes three writes: the module restart question, the settings block and a
    // final write that ends with ~Z.
    return {"\r\n^NW,WREBOOTB4SETTING\r\n\r\n", block + "\r\n", "\r\n^NW,WPARSESUSPEND,2000\r\n~Z\r\n\r\n"};
}

// The security index is sent as 0, 1, 3 or 4. With no country selected, WSETCYC is left out. WEP
// sends the authentication, the default key and all four keys, empty ones included. The PSK modes
// send only WSETPSKY after WSETSY.
TEST_F(ConfigIo, SetWiFiSendsWhatTheSecurityModeEnables) {
    const struct {
        const char* name;
        int security;
        int country;   // -1: none selected
        std::string block;
    } cases[] = {
        {"None", 0, 1, "\r\n^NW,WSETMAE,1\r\n^NW,WSETCYC,1\r\n^NW,WSETSSID,Shop Floor\r\n^NW,WSETSY,0\r\n"},
        {"None without country", 0, -1, "\r\n^NW,WSETMAE,1\r\n^NW,WSETSSID,Shop Floor\r\n^NW,WSETSY,0\r\n"},
        {"WEP", 1, 0,
         "\r\n^NW,WSETMAE,1\r\n^NW,WSETCYC,0\r\n^NW,WSETSSID,Shop Floor\r\n^NW,WSETSY,1\r\n^NW,WSETWEPAUTH,1\r\n"
         "^NW,WSETWEPDK,2\r\n^NW,WSETWEPK,1,abcde\r\n^NW,WSETWEPK,2,\r\n^NW,WSETWEPK,3,0123456789abc\r\n"
         "^NW,WSETWEPK,4,0123456789\r\n"},
        {"WPA-PSK", 2, 0,
         "\r\n^NW,WSETMAE,1\r\n^NW,WSETCYC,0\r\n^NW,WSETSSID,Shop Floor\r\n^NW,WSETSY,3\r\n"
         "^NW,WSETPSKY,correct horse\r\n"},
        {"WPA2-PSK", 3, 0,
         "\r\n^NW,WSETMAE,1\r\n^NW,WSETCYC,0\r\n^NW,WSETSSID,Shop Floor\r\n^NW,WSETSY,4\r\n"
         "^NW,WSETPSKY,correct horse\r\n"},
    };
    Show(frame->Tab_WiFi);
    // These entries are shared by every case, and only the security mode and the country change
    // per case.
    frame->Cbo_ModuleActive->setCurrentIndex(1);
    SetText(frame->Ed_SSID, "Shop Floor");
    frame->Cbo_Authentication->setCurrentIndex(1);
    frame->Cbo_DefaultKey->setCurrentIndex(1);   // item "2"
    SetText(frame->Ed_WepKey_1, "abcde");
    SetText(frame->Ed_WepKey_2, "");
    SetText(frame->Ed_WepKey_3, "0123456789abc");
    SetText(frame->Ed_WepKey_4, "0123456789");
    SetText(frame->Ed_PSK, "correct horse");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        port.Clear();
        boxes.boxes.clear();
        frame->Cbo_Security->setCurrentIndex(c.security);
        // Called right after the index changes, so that the fields the new mode enables are in
        // place before Set reads them.
        frame->Cbo_SecurityChange();
        frame->Cbo_CountryCode->setCurrentIndex(c.country);
        frame->Btn_Set_IO->click();
        EXPECT_EQ(port.Writes(), WiFiWrites(c.block));
        EXPECT_EQ(boxes.Texts(TBoxKind::Plain), std::vector<std::string>{"Finished!"});
        ExpectEnded();
    }
}

// The lengths are checked before anything is written, not even the restart. A WEP key may be 0, 5,
// 10, 13 or 26 long and a PSK 8 to 63. Only the fields of the chosen mode are checked, so a short
// PSK under WEP or a bad key under WPA passes.
TEST_F(ConfigIo, SetWiFiChecksKeyAndPskLengthsBeforeSendingAnything) {
    const std::string keyEnding = "] Data Length is Invalid. \r\n(Acceptable data length are 0, 5, 10, 13, 26)";
    const struct {
        const char* name;
        int security;
        int key;             // which key field gets the text (0: none)
        std::string text;    // its text, or the PSK's text when key is 0
        std::string message; // empty: passes
    } cases[] = {
        {"WEP key 1 of 6", 1, 1, "abcdef", "[WEP Key #1" + keyEnding},
        {"WEP key 3 of 27", 1, 3, std::string(27, 'a'), "[WEP Key #3" + keyEnding},
        {"WEP key of 26 passes", 1, 4, std::string(26, 'a'), ""},
        {"PSK of 7", 3, 0, "1234567", "[Pre-Share Key] Data Length is Invalid. \r\n(Acceptable data length range is 8 ~ 63"},
        {"PSK of 8 passes", 3, 0, "12345678", ""},
        {"short PSK is no matter under WEP", 1, 0, "1", ""},
        {"bad key is no matter under WPA", 2, 2, "abc", ""},
    };
    Show(frame->Tab_WiFi);
    QLineEdit* keys[] = {frame->Ed_WepKey_1, frame->Ed_WepKey_2, frame->Ed_WepKey_3, frame->Ed_WepKey_4};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        port.Clear();
        boxes.boxes.clear();
        // All keys are cleared and the PSK is set to an acceptable eleven characters, so only the
        // field the case sets can fail.
        for (QLineEdit* key : keys) SetText(key, "");
        SetText(frame->Ed_PSK, "long enough");
        if (c.key > 0)
            SetText(keys[c.key - 1], c.text);
        else
            SetText(frame->Ed_PSK, c.text);
        frame->Cbo_Security->setCurrentIndex(c.security);
        frame->Cbo_SecurityChange();
        frame->Btn_Set_IO->click();
        if (c.message.empty()) {
            // A passing check gives the three WiFi writes: restart, block and final write.
            EXPECT_EQ(port.Writes().size(), 3u);
            EXPECT_EQ(boxes.Texts(TBoxKind::Plain), std::vector<std::string>{"Finished!"});
        } else {
            EXPECT_TRUE(port.Opens().empty());
            EXPECT_TRUE(port.Writes().empty());   // not even the module restart
            EXPECT_EQ(boxes.Texts(TBoxKind::Plain), std::vector<std::string>{c.message});
        }
    }
}

// The name is checked before the pin. An empty name gives "[Name] is null.", while a blank name
// passes and is sent as is. The pin is checked even with pairing off. Pairing on sends BSSP,0 and
// off sends BSSP,1.
TEST_F(ConfigIo, SetBluetoothChecksNameThenPin) {
    const struct {
        std::string name, pin;
        bool pairing;
        std::string result;   // the block, or the message
    } cases[] = {
        {"Vorla BT", "12a4", true, "\r\n^NW,BNICKNAME,Vorla BT\r\n\r\n^NW,BSSP,0\r\n\r\n^NW,BPINCODE,12a4\r\n"},
        {"  ", "0000", false, "\r\n^NW,BNICKNAME,  \r\n\r\n^NW,BSSP,1\r\n\r\n^NW,BPINCODE,0000\r\n"},
        {"Vorla BT", "123", true, "[Pin Code] is invalid."},
        {"Vorla BT", "123", false, "[Pin Code] is invalid."},   // checked with pairing off too
        {"", "123", true, "[Name] is null."},
    };
    Show(frame->Tab_BT);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        port.Clear();
        boxes.boxes.clear();
        SetText(frame->Ed_Name, c.name);
        SetText(frame->Ed_PinCode, c.pin);
        frame->Chk_PIN->setChecked(c.pairing);
        frame->Btn_Set_IO->click();
        // A result that starts with a bracket is an error message. Any other result is the block
        // that is expected on the port.
        if (c.result[0] == '[') {
            EXPECT_TRUE(port.Writes().empty());
            EXPECT_EQ(boxes.Texts(TBoxKind::Plain), std::vector<std::string>{c.result});
        } else {
            EXPECT_EQ(port.Writes(), Writes{c.result + "\r\n"});
            EXPECT_EQ(boxes.Texts(TBoxKind::Plain), std::vector<std::string>{"Finished!"});
        }
    }
}

// The five selected combo indexes are sent in the order LPT, COM, Ethernet, USB, Bluetooth, with
// an empty selection sent as -1. Each press makes one write.
TEST_F(ConfigIo, SetPortActiveSendsTheFiveIndexes) {
    Show(frame->Tab_PortActive);
    QComboBox* combos[] = {frame->Cbo_LPT, frame->Cbo_COM, frame->Cbo_Ethernet, frame->Cbo_USB, frame->Cbo_Bluetooth};
    for (QComboBox* combo : combos) combo->setCurrentIndex(1);
    frame->Btn_Set_IO->click();
    frame->Cbo_COM->setCurrentIndex(0);
    frame->Cbo_Bluetooth->setCurrentIndex(-1);
    frame->Btn_Set_IO->click();
    EXPECT_EQ(port.Writes(), (Writes{"\r\n^XSET,PORTACTIVE,1,1,1,1,1\r\n\r\n", "\r\n^XSET,PORTACTIVE,1,0,1,1,-1\r\n\r\n"}));
}

TEST_F(ConfigIo, SetDoesNotClaimSuccessWithoutAPrinter) {
    // Opening the printer's port fails, so Set writes nothing. The box shows the unreachable text
    // instead of the completion text, and the page still ends free.
    port.RejectOpen("COM3");
    Show(frame->Tab_Com);
    frame->Btn_Set_IO->click();
    EXPECT_TRUE(port.Writes().empty());
    EXPECT_EQ(boxes.Texts(TBoxKind::Plain), std::vector<std::string>{TXeConfigFrame::kUnreachableText});
    ExpectEnded();
}

// Unlike the Get on the general settings, an interface Get keeps the buttons enabled while it
// runs, although the page reports itself busy.
TEST_F(ConfigIo, InterfaceExchangesLeaveMenusAndButtonsAsTheyAre) {
    Show(frame->Tab_Com);
    port.ReplyTo("XGET,CONFIG", {"Serial port: 96,N,8,1\r\n"});
    bool seenDuringExchange = false;
    // The handler runs on each write, so it sees the page in the middle of the exchange.
    port.OnWrite([&](testsupport::FakePort&, const std::string&) {
        seenDuringExchange = frame->Btn_Get_IO->isEnabled() && frame->Btn_Get_Config->isEnabled() && frame->IsBusy();
    });
    frame->Btn_Get_IO->click();
    EXPECT_TRUE(seenDuringExchange);
}

}  // namespace

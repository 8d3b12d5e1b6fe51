// The printer search: the reading of identification replies, the USB, COM and network probes
// with the rows they make, and the search's promise not to touch the current printer. Unit
// cases run on the fake port over a fixture device tree; end-to-end cases on the printer
// simulator over a pty, and over TCP and UDP on 127.0.0.1.
#include "printer/PrinterSearch.h"

#include "platform/Sockets.h"
#include "printer/ConversionError.h"
#include "printer/SelectedAdapter.h"
#include "printer/VorlaPrinter.h"
#include "tests/support/FakePort.h"
#include "tests/support/PrinterSimulator.h"
#include "tests/support/SysfsFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestClock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using testsupport::FakePort;
using testsupport::FixtureUsbPrinter;
using testsupport::PrinterSimulator;
using testsupport::Reply;
using testsupport::SysfsFixture;
using testsupport::TtyKind;
using ::testing::ElementsAre;
namespace fs = std::filesystem;

namespace {

const std::string kEeprom = "\r\n~~INTERNALCOMMANDM5,24\r\n\r\n";
const std::string kIdent = "\r\n~B\r\n\r\n";

// The search runs in a folder whose PrinterModel.xml knows two models.
class InModelFolder {
public:
    InModelFolder() : previous_(fs::current_path()) {
        dir_.Write("PrinterModel.xml",
                   "<Models>\r\n  <Model Name=\"VR-340\">\r\n    <Resolution>300</Resolution>\r\n"
                   "  <Model Name=\"VR-350\">\r\n    <Resolution>600</Resolution>\r\n</Models>\r\n");
        fs::current_path(dir_.Path());
    }
    ~InModelFolder() { fs::current_path(previous_); }
private:
    testsupport::TempDir dir_;
    fs::path previous_;
};

// What one fake device answers: to the EEPROM query and to "~B", only at its own baud rate
// (0: any). A device the script does not know stays silent.
struct DeviceScript {
    std::string eeprom;
    std::string ident;
    int baud = 0;
};

// Answers each write by the device opened last, so several printers share one fake port.
void PlayDevices(FakePort& port, const std::map<std::string, DeviceScript>& devices) {
    port.OnWrite([devices](FakePort& p, const std::string& written) {
        const std::vector<std::string> opens = p.Opens();
        const std::vector<int> lines = p.SerialLines();
        if (opens.empty()) return;
        for (const auto& [name, script] : devices) {
            if (opens.back().find(name) == std::string::npos) continue;
            if (script.baud && (lines.empty() || lines.back() != script.baud)) return;
            const std::string& reply = written == kEeprom ? script.eeprom : written == kIdent ? script.ident : "";
            if (!reply.empty()) p.Reply(reply);
            return;
        }
    });
}

// Records what the search shows.
struct RecordingHooks : PrinterSearchHooks {
    std::vector<std::string> rows;
    std::map<SearchList, std::vector<std::string>> lists;
    std::map<SearchList, int> selected;
    std::vector<std::string> panel0, panel1;
    bool autoBaud = false;
    std::string baud = "9600";

    void ShowStatus(int panel, const std::string& text) override { (panel ? panel1 : panel0).push_back(text); }
    void ShowRows(const std::vector<std::string>& r) override { rows = r; }
    void ClearList(SearchList l) override {
        lists[l].clear();
        selected[l] = -1;
    }
    void AddToList(SearchList l, const std::string& item) override { lists[l].push_back(item); }
    void SelectFirst(SearchList l) override { selected[l] = 0; }
    bool AutoBaudRate() override { return autoBaud; }
    std::string SelectedBaudRate() override { return baud; }
};

class SearchOnFakePorts : public ::testing::Test {
protected:
    void SetUp() override {
        LastConnectionRecord before;
        before.Kind = 2;
        before.Name = "Before";
        before.BaudRate = 4800;
        SetLastConnection(before);
    }
    // The search never records its opens as the current printer, and leaves no port open.
    void ExpectCurrentPrinterUntouched() {
        LastConnectionRecord last = GetLastConnection();
        EXPECT_EQ(last.Kind, 2);
        EXPECT_EQ(last.Name, "Before");
        EXPECT_EQ(last.BaudRate, 4800);
        EXPECT_TRUE(printer.RecordAsCurrent);
        EXPECT_EQ(printer.GetPortType(), "");
        EXPECT_EQ(port.OpenCount(), 0);
    }

    testsupport::TestClock clock;
    InModelFolder models;
    SysfsFixture fx;
    FakePort port;
    VorlaPrinter printer;
    RecordingHooks hooks;
    PrinterSearch search{printer, hooks};
};

// A UDP port on 127.0.0.1 that nothing uses right now, for the search's own socket.
int FreeUdpPort() {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sin;
    bool ok = bind(fd, reinterpret_cast<sockaddr*>(&sin), sizeof sin) == 0 &&
              getsockname(fd, reinterpret_cast<sockaddr*>(&sin), &len) == 0;
    close(fd);
    return ok ? ntohs(sin.sin_port) : 0;
}

}  // namespace

TEST(SearchReplies, IdentificationFormsAndTheNetworkForm) {
    struct Case {
        const char* what;
        std::string reply;
        bool ident;           // ParseIdentReply
        bool firmwareForm;    // ParseFirmwareReply
        std::string model, firmware;   // of ParseIdentReply
    };
    const Case cases[] = {
        {"native", "\r\nVR-310 G2.005\r\n", true, false, "VR-310", "G2.005"},
        {"native with two blanks", "VR-310  G2.005\r\n", false, false, "", ""},
        {"native with three words", "VR-310 G2.005 extra\r\n", false, false, "", ""},
        {"one word", "VR-310\r\n", false, false, "", ""},
        {"boot loader", "BOOT 1.00\r\nF/W : VR-340 Z1.10\r\n", true, true, "VR-340", "Z1.10"},
        {"boot loader, no blank after F/W :", "BOOT\r\nF/W :Z1.10\r\n", false, false, "", ""},
        {"boot loader without F/W : (only F/W)", "BOOT F/W Z1.10\r\n", false, false, "", ""},
        {"F/W : without BOOT reads as native", "F/W : VR-340 Z1.10\r\n", false, true, "", ""},
        {"F/W : at the very end", "BOOT F/W :", false, false, "", ""},
        {"nothing", "", false, false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string model = "stale", firmware = "stale";
        EXPECT_EQ(ParseIdentReply(c.reply, model, firmware), c.ident);
        EXPECT_EQ(model, c.model);
        EXPECT_EQ(firmware, c.firmware);
        EXPECT_EQ(ParseFirmwareReply(c.reply, model, firmware), c.firmwareForm);
    }
    // The last character of the reply is cut before trimming, whatever it is.
    std::string model, firmware;
    ASSERT_TRUE(ParseFirmwareReply("F/W : VR-340 Z1.10X", model, firmware));
    EXPECT_EQ(firmware, "Z1.10");
}

TEST(SearchReplies, FloatTexts) {
    const std::pair<const char*, bool> cases[] = {
        {"9100", true}, {" 9100 ", true}, {"-1", true}, {"+1.5", true}, {"1.", true}, {".5", true},
        {"1e3", true}, {"1E-3", true}, {"", false}, {" ", false}, {".", false}, {"1e", false},
        {"abc", false}, {"91x0", false}, {"9100\r\n", false}, {"1,5", false}, {"0x10", false},
    };
    for (const auto& [text, numeric] : cases) EXPECT_EQ(IsFloatText(text), numeric) << text;
}

TEST_F(SearchOnFakePorts, UsbRowsCarryEachPrintersOwnValues) {
    fx.AddUsbPrinter({0, "7a2c", "0001", "AAA", "Vorla One", "1-2"});
    fx.AddUsbPrinter({1, "7a2c", "0001", "BBB", "Vorla Two", "1-3"});
    fx.AddUsbPrinter({2, "7a2c", "0001", "CCC", "Vorla Mute", "1-4"});
    fx.AddUsbPrinter({3, "7a2c", "0001", "DDD", "Vorla Boot", "1-5"});
    PlayDevices(port, {
        {"AAA", {"EEPROM[24]=104\r\n", "VR-310 G2.005\r\n"}},
        // No EEPROM answer: the model's entry in PrinterModel.xml, never the previous printer's.
        {"BBB", {"", "VR-340 E1.00\r\n"}},
        {"DDD", {"EEPROM[24]=abc\r\n", "BOOT\r\nF/W : VR-350 Z1.10\r\n"}},
    });

    std::vector<std::string> rows = search.Search(0);
    const std::vector<std::string> want = {
        "USB,VR-310,203,Vorla One#AAA,,001",
        "USB,VR-340,300,Vorla Two#BBB,,002",
        "USB,VR-350,600,Vorla Boot#DDD,,004",
    };
    EXPECT_EQ(rows, want);
    EXPECT_EQ(hooks.rows, want);
    EXPECT_EQ(hooks.lists[SearchList::Usb],
              (std::vector<std::string>{"Vorla One#AAA", "Vorla Two#BBB", "Vorla Boot#DDD"}));
    EXPECT_EQ(hooks.selected[SearchList::Usb], 0);
    EXPECT_EQ(hooks.panel1.front(), "    Check Vorla One#AAA");
    EXPECT_EQ(hooks.panel0.back(), "    Search completed");
    EXPECT_EQ(hooks.panel1.back(), "");
    // The last attempt's values stay.
    EXPECT_EQ(search.FoundModel, "VR-350");
    EXPECT_EQ(search.FoundFirmware, "Z1.10");
    ExpectCurrentPrinterUntouched();
}

TEST_F(SearchOnFakePorts, NoUsbPrinterLeavesTheListEmpty) {
    fx.AddUsbPrinter({0, "7a2c", "0001", "AAA", "Vorla Mute"});
    EXPECT_TRUE(search.Search(0).empty());
    EXPECT_TRUE(hooks.lists[SearchList::Usb].empty());
    EXPECT_EQ(hooks.selected[SearchList::Usb], -1);
    EXPECT_TRUE(hooks.rows.empty());   // the grid is never refilled
    // Each probe asked the printer both questions and nothing else.
    EXPECT_EQ(port.Writes(), (std::vector<std::string>{kEeprom, kIdent}));
    ExpectCurrentPrinterUntouched();
}

TEST_F(SearchOnFakePorts, AutomaticBaudSwitchingStopsAtTheFirstBaudThatAnswers) {
    fx.AddTty("ttyS0", TtyKind::Uart);
    fx.AddTty("ttyS1", TtyKind::Uart);
    PlayDevices(port, {{"COM2", {"EEPROM[24]=312\r\n", "VR-310 G2.005\r\n", 38400}}});
    hooks.autoBaud = true;

    std::vector<std::string> rows = search.Search(1);
    EXPECT_EQ(rows, std::vector<std::string>{"COM,VR-310,600,38400,,COM2"});
    EXPECT_EQ(hooks.lists[SearchList::Com], (std::vector<std::string>{"COM1", "COM2"}));
    EXPECT_EQ(printer.ComPorts, (std::vector<std::string>{"COM1", "COM2"}));
    EXPECT_EQ(hooks.selected[SearchList::Com], 0);
    // COM1 is silent: every baud, with the extra exchange before all but the first; each open
    // starts at 9600. COM2 answers at 38400, so 57600 and 4800 are not tried there.
    std::vector<int> com1, com2;
    const std::vector<std::string> opens = port.Opens();
    const std::vector<int> lines = port.SerialLines();
    ASSERT_EQ(opens.size() * 2, lines.size());
    for (size_t i = 0; i < opens.size(); ++i) {
        EXPECT_EQ(lines[2 * i], 9600);
        (opens[i] == "COM1" ? com1 : com2).push_back(lines[2 * i + 1]);
    }
    EXPECT_EQ(com1, (std::vector<int>{9600, 19200, 19200, 115200, 115200, 38400, 38400, 57600, 57600, 4800, 4800}));
    EXPECT_EQ(com2, (std::vector<int>{9600, 19200, 19200, 115200, 115200, 38400, 38400}));
    EXPECT_EQ(hooks.panel1.back(), "");
    EXPECT_THAT(hooks.panel1, ::testing::Contains("    Check COM2, Baudrate : 38400"));
    ExpectCurrentPrinterUntouched();
}

TEST_F(SearchOnFakePorts, FixedBaudTriesEachPortOnceWithoutTheResolutionQuery) {
    fx.AddTty("ttyS0", TtyKind::Uart);
    fx.AddTty("ttyUSB0", TtyKind::UsbAdapter);
    PlayDevices(port, {{"COM33", {"EEPROM[24]=312\r\n", "VR-310 G2.005\r\n", 19200}},
                       {"COM1", {"", "VR-310 G2.005\r\n", 9600}}});
    hooks.baud = "19200";

    std::vector<std::string> rows = search.Search(1);
    // A COM printer that answers at once has no DPI: no resolution query was made.
    EXPECT_EQ(rows, std::vector<std::string>{"COM,VR-310,,19200,,COM33 (USB)"});
    EXPECT_THAT(port.Opens(), ElementsAre("COM1", "COM33"));
    EXPECT_THAT(port.SerialLines(), ElementsAre(9600, 19200, 9600, 19200));
    EXPECT_EQ(port.Writes(), (std::vector<std::string>{kIdent, kIdent}));
    ExpectCurrentPrinterUntouched();
}

TEST_F(SearchOnFakePorts, AnErrorEndsTheSearchWithTheCurrentPrinterUntouched) {
    fx.AddTty("ttyS0", TtyKind::Uart);
    hooks.baud = "";   // no baud rate chosen
    EXPECT_THROW(search.Search(1), ConversionError);
    ExpectCurrentPrinterUntouched();
    EXPECT_EQ(printer.ComPorts, std::vector<std::string>{"COM1"});
}

TEST(SearchEndToEnd, UsbPrinterOnAPty) {
    InModelFolder models;
    SysfsFixture fx;
    fx.AddUsbPrinter({4, "7a2c", "0001", "SIM1", "Vorla Sim", "2-7"});
    PrinterSimulator sim;
    ASSERT_FALSE(sim.StartPty().empty());
    ASSERT_TRUE(sim.LinkPty(fx.DevRoot() + "/usb/lp4"));
    sim.OnLine("~~INTERNALCOMMANDM5,24", Reply::Text("EEPROM[24]=156\r\n"));

    SetLastConnection({});
    VorlaPrinter printer;
    RecordingHooks hooks;
    PrinterSearch search(printer, hooks);
    EXPECT_EQ(search.Search(0), std::vector<std::string>{"USB,VR-310,300,Vorla Sim#SIM1,,005"});
    EXPECT_EQ(sim.Received(), kEeprom + kIdent);
    EXPECT_EQ(GetLastConnection().Kind, -1);
}

// Two printers answer the broadcast on loopback: one identifies itself in the "F/W :" form,
// the other only in the native two-word form, which the network search does not accept.
TEST(SearchEndToEnd, NetworkPrintersOverUdpAndTcp) {
    InModelFolder models;
    PrinterSimulator good, native;
    const int goodPort = good.StartTcp();
    const int nativePort = native.StartTcp();
    const int udpPort = good.StartUdp();
    ASSERT_TRUE(goodPort && nativePort && udpPort);
    good.OnLine("~~INTERNALCOMMANDM5,24", Reply::Text("EEPROM[24]=9\r\n"));
    good.OnLine("~B", Reply::Text("\r\nBOOT 1.00 F/W : VR-340 Z1.10\r\n"));
    native.OnLine("~~INTERNALCOMMANDM5,24", Reply::None());
    auto answer = [](int port) {
        testsupport::SearchAnswer a;
        a.tcpPort = port;
        return a.Build(port);
    };
    good.SetSearchDatagrams({answer(goodPort), answer(nativePort)});
    testsupport::TestClock clock;
    clock.Connect(good);
    clock.Connect(native);

    platform::SearchRoute route;
    route.Destination = "127.0.0.1";
    route.DestinationPort = udpPort;
    route.LocalPort = FreeUdpPort();
    platform::SetSearchRoute(route);
    SetSelectedAdapter(kDefaultAdapter);

    VorlaPrinter printer;
    RecordingHooks hooks;
    PrinterSearch search(printer, hooks);
    std::vector<std::string> rows = search.Search(2);
    platform::SetSearchRoute({});

    // An EEPROM number the table does not know leaves the resolution to PrinterModel.xml.
    const std::vector<std::string> want = {
        "Network,VR-340,300,,127.0.0.1," + std::to_string(goodPort),
        "Network,Timeout,Timeout,,127.0.0.1," + std::to_string(nativePort),
    };
    EXPECT_EQ(rows, want);
    EXPECT_EQ(hooks.panel0.front(), "    Search Network Printer");
    EXPECT_EQ(hooks.panel1.front(), "    UDP Broadcast...");
    EXPECT_EQ(hooks.panel1[1], "    Check 127.0.0.1 : " + std::to_string(goodPort));
    EXPECT_EQ(good.Received(), kEeprom + kIdent);
    EXPECT_TRUE(printer.RecordAsCurrent);

    // While the dialog is still opening, the network is not searched.
    search.Initialising = true;
    good.ClearRecord();
    EXPECT_TRUE(search.Search(2).empty());
    EXPECT_TRUE(good.Questions().empty());
}

// The update controller against printer simulators over real ptys and TCP on 127.0.0.1: the
// searches, the bytes each kind of run delivers to several printers at once, and a printer
// that vanishes in the middle of a transfer.
#include "SimulatedPrinters.h"
#include "WorkerBytes.h"
#include "tests/support/TestClock.h"

#include "pages/update/ctrl/cCtrlPrinter.h"
#include "printer/VorlaPrinter.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <functional>

using namespace updatetest;
using testsupport::PrinterSimulator;

namespace {

// Concatenates the expected writes into one string, because a simulator records what it receives
// as a single byte stream and the boundaries between writes are not compared.
std::string Joined(const Writes& writes) {
    std::string s;
    for (const auto& w : writes) s += w;
    return s;
}

// Runs every byte of the image through ThreadUpdateFW::UpdateCrc, starting from 0xFFFF, and
// returns the 16-bit result low byte first; a result of 0x1234 gives the two bytes 0x34 then 0x12.
// The uint8_t cast keeps bytes above 0x7F from sign-extending where char is signed.
std::string Crc2(const std::string& image) {
    uint16_t crc = 0xFFFF;
    for (char b : image) crc = ThreadUpdateFW::UpdateCrc(crc, static_cast<uint8_t>(b));
    return {static_cast<char>(crc & 0xFF), static_cast<char>(crc >> 8)};
}

// Polls the controller's finished flag through WaitUntil; callers ASSERT on the result.
bool WaitFinished(const cCtrlPrinter& ctrl) {
    return testsupport::WaitUntil([&] { return ctrl.AllUpdatesFinished(); });
}

class UpdateEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        // The last connection is shared state, so it is cleared here and the check that searches
        // leave Kind at -1 sees only this test's calls. UnitPrinter() is reached through the
        // class, so its Emulation is reset for each test too.
        SetLastConnection({});
        cCtrlPrinter::UnitPrinter().Emulation = "Auto";
    }
    testsupport::TestClock clock;
    // Declared after clock because its constructor takes it; members are built in declaration
    // order.
    SimulatedPrinters printers{clock};
    // Declared last, so it is destroyed before the simulators it talks to.
    cCtrlPrinter ctrl;
};

}  // namespace

TEST_F(UpdateEndToEnd, SearchAllListsUsbComAndNetworkPrinters) {
    printers.AddUsb(0);
    printers.AddCom(0);
    PrinterSimulator& net = printers.AddNet();
    net.OnLine("~B", testsupport::Reply::Text("\r\nBOOT 1.0 F/W :VR-310 Z1.10\r\n"));
    net.OnLine("~~INTERNALCOMMANDM5,24", testsupport::Reply::Text("EEPROM[24]=312\r\n"));

    // The baud rate here is the one the COM entry must carry.
    ctrl.SearchAll(19200);

    ASSERT_EQ(ctrl.Printers.size(), 3u);
    const strConnPara& usb = ctrl.Printers[0];
    EXPECT_EQ(usb.Interface, "USB");
    EXPECT_EQ(usb.UsbPath, SimulatedPrinters::UsbText(0));
    EXPECT_FALSE(usb.UsbPortNumber.empty());
    // The USB and COM simulators answer with their default replies. Only the network one is
    // scripted, and its boot banner gives model VR-310, firmware Z1.10 and BootMode true.
    EXPECT_EQ(usb.Model, "VR-310");
    EXPECT_EQ(usb.FwVersion, "G2.005");
    EXPECT_EQ(usb.Emulation, "KVPL");
    EXPECT_EQ(usb.Resolution, "203");
    EXPECT_FALSE(usb.BootMode);

    const strConnPara& com = ctrl.Printers[1];
    EXPECT_EQ(com.Interface, "COM");
    EXPECT_EQ(com.ComName, "COM33 (USB)");
    EXPECT_EQ(com.BaudRate, 19200);

    const strConnPara& netEntry = ctrl.Printers[2];
    EXPECT_EQ(netEntry.Interface, "NET");
    EXPECT_EQ(netEntry.IpAddress, "127.0.0.1");
    EXPECT_EQ(netEntry.NetPort, printers.netPorts[0]);
    EXPECT_EQ(netEntry.Model, "VR-310");
    EXPECT_EQ(netEntry.FwVersion, "Z1.10");
    EXPECT_EQ(netEntry.Emulation, "KZPL");
    EXPECT_EQ(netEntry.Resolution, "600");
    EXPECT_TRUE(netEntry.BootMode);

    EXPECT_EQ(GetLastConnection().Kind, -1) << "the searches never change the current printer";

    // The searches append, but a printer already listed is not listed again; the page clears
    // before each search.
    ctrl.SearchUsb();
    EXPECT_EQ(ctrl.Printers.size(), 3u);
    ctrl.ClearFoundPrinters();
    EXPECT_TRUE(ctrl.Printers.empty());
}

TEST_F(UpdateEndToEnd, PrinterThatAnswersTheSearchTenTimesIsListedOnce) {
    PrinterSimulator& often = printers.AddNet();
    PrinterSimulator& once = printers.AddNet();
    for (PrinterSimulator* sim : {&often, &once})
        sim->OnLine("~B", testsupport::Reply::Text("\r\nBOOT 1.0 F/W :VR-310 Z1.10\r\n"));
    // The first printer's answer comes ten times (the same datagram repeated on the wire, or
    // a printer that answers again and again), the second printer's once, in between.
    testsupport::SearchAnswer a;
    const std::string oftenAnswer = a.Build(printers.netPorts[0]);
    a.tcpPort = printers.netPorts[1];
    std::vector<std::string> datagrams(10, oftenAnswer);
    // Inserting at begin()+3 makes the second printer's answer the fourth of eleven datagrams,
    // after three copies of the first. Listing order therefore follows first arrival: port 0, then
    // port 1.
    datagrams.insert(datagrams.begin() + 3, a.Build(printers.netPorts[1]));
    printers.SearchResponder()->SetSearchDatagrams(datagrams);

    ctrl.SearchNetwork();

    ASSERT_EQ(ctrl.Printers.size(), 2u);
    EXPECT_EQ(ctrl.Printers[0].NetPort, printers.netPorts[0]);
    EXPECT_EQ(ctrl.Printers[1].NetPort, printers.netPorts[1]);
    // The search connects once to each listed printer to read its details.
    EXPECT_EQ(often.Connections(), 1) << "a listed printer is not asked again";
    EXPECT_EQ(once.Connections(), 1);

    // Select All and Update: one stream to each printer.
    often.ClearRecord();
    TMemoryStream file = Pattern(3000);
    ctrl.Stream = &file;
    for (int i = 0; i < static_cast<int>(ctrl.Printers.size()); ++i) ctrl.AddSelected(i);
    ctrl.StartFileUpdate();
    ASSERT_TRUE(WaitFinished(ctrl));
    // The finished flag is set on the host side, and the simulator may still be reading. Waiting
    // for the byte count avoids comparing a partial record.
    ASSERT_TRUE(often.WaitForBytes(file.size()));
    EXPECT_EQ(often.Received(), file);
    // Two connections: one from the search and one from the update.
    EXPECT_EQ(often.Connections(), 2);
}

TEST_F(UpdateEndToEnd, PrinterThatDoesNotAnswerIsNotListed) {
    PrinterSimulator& mute = printers.AddCom(0);
    // With every reply rule removed, the COM simulator answers nothing.
    mute.ClearRules();
    ctrl.SearchCom(9600);
    EXPECT_TRUE(ctrl.Printers.empty());
}

TEST_F(UpdateEndToEnd, EveryKindOfRunDeliversItsBytesToSeveralPrintersAtOnce) {
    const std::string image = Pattern(1500);
    const std::string graphics = LcdRecord('1', Pattern(3000)) + LcdRecord('2', "tail");
    const struct {
        const char* name;
        std::string file;
        std::function<void(cCtrlPrinter&)> start;
        std::string expected;
    } runs[] = {
        {"firmware", image, [](cCtrlPrinter& c) { c.StartFirmwareUpdate(); }, Joined(FirmwareWrites(image, Crc2(image)))},
        {"file", image, [](cCtrlPrinter& c) { c.StartFileUpdate(); }, image},
        {"LCD firmware", "LCD_" + image, [](cCtrlPrinter& c) { c.StartLcdFirmwareUpdate(); },
         Joined(LcdFirmwareWrites("LCD_" + image, Crc2("LCD_" + image)))},
        {"LCD graphics", graphics, [](cCtrlPrinter& c) { c.StartLcdGraphicUpdate(); },
         Joined(LcdGraphicWrites({LcdRecord('1', Pattern(3000)), LcdRecord('2', "tail")}))},
    };

    printers.AddCom(0);
    printers.AddCom(1);
    printers.AddNet();
    printers.AddNet();
    // Set directly, bypassing search: two COM printers at different baud rates and two on the
    // network.
    ctrl.Printers = {strConnPara("COM", "COM33 (USB)", 9600), strConnPara("COM", "COM34 (USB)", 115200),
                     strConnPara("NET", "127.0.0.1", printers.netPorts[0]),
                     strConnPara("NET", "127.0.0.1", printers.netPorts[1])};

    for (const auto& run : runs) {
        for (auto& sim : printers.sims) sim->ClearRecord();
        TMemoryStream file = run.file;
        ctrl.Stream = &file;
        // The selection is re-added for every run, after the previous run's ResetUpdate.
        for (int i = 0; i < 4; ++i) ctrl.AddSelected(i);
        run.start(ctrl);
        ASSERT_TRUE(WaitFinished(ctrl)) << run.name;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(ctrl.UpdateProgressText(i), "100%") << run.name << " printer " << i;
            ASSERT_TRUE(printers.sims[i]->WaitForBytes(run.expected.size())) << run.name << " printer " << i;
            EXPECT_EQ(printers.sims[i]->Received(), run.expected) << run.name << " printer " << i;
        }
        ctrl.ResetUpdate();
        // file lives only for this iteration, so the controller must not keep a pointer to it.
        ctrl.Stream = nullptr;
    }
}

TEST_F(UpdateEndToEnd, PrinterThatVanishesMidTransferShowsStopWhileTheOtherFinishes) {
    PrinterSimulator& leaving = printers.AddCom(0);
    PrinterSimulator& staying = printers.AddNet();
    // Only byte counts are checked below, so neither simulator needs to keep the bytes.
    leaving.SetKeepRecord(false);
    staying.SetKeepRecord(false);
    ctrl.Printers = {strConnPara("COM", "COM33 (USB)", 9600), strConnPara("NET", "127.0.0.1", printers.netPorts[0])};
    // 400 KiB is 409600 bytes, far above the 20480 after which the leaving printer stops reading.
    TMemoryStream file = Pattern(400 * 1024);
    ctrl.Stream = &file;
    ctrl.AddSelected(0);
    ctrl.AddSelected(1);
    // The leaving printer stops taking bytes after 20 KiB, so the cable is pulled mid-transfer
    // however fast the host writes.
    leaving.HoldInputAfter(20 * 1024);
    ctrl.StartFileUpdate();
    ASSERT_TRUE(leaving.WaitForBytes(20 * 1024));
    // Unplugging only after the first 20 KiB arrived makes the cut fall mid-transfer.
    leaving.Unplug();
    ASSERT_TRUE(WaitFinished(ctrl));
    EXPECT_EQ(ctrl.UpdateProgressText(0), "Stop");
    EXPECT_EQ(ctrl.UpdateProgressText(1), "100%");
    EXPECT_TRUE(staying.WaitForBytes(file.size()));
    EXPECT_LT(leaving.ReceivedBytes(), file.size());
}

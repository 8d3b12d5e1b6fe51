// The update controller on the scripted port: its own identification of a printer and the
// status texts, stop requests and clean-up of a run.
#include "tests/support/TestClock.h"
#include "tests/support/WriteGate.h"

#include "pages/update/ctrl/cCtrlPrinter.h"
#include "printer/ConversionError.h"
#include "printer/VorlaPrinter.h"
#include "tests/support/FakePort.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

using testsupport::FakePort;

namespace {

// Answer compares each whole write with these three queries, so the fake port stays silent if the
// identification changes a single byte of them; the EEPROM query, then the LCD query, then the
// identification query is the order they go out in.
const char* const kEepromWrite = "\r\n~~INTERNALCOMMANDM5,24\r\n\r\n";
const char* const kLcdWrite = "\r\n^XSET,LCDTYPE,\r\n~B\r\n\r\n";
const char* const kIdentWrite = "\r\n~B\r\n\r\n";

// A printer on the fake port answering the three queries of the identification.
class IdentifyTest : public ::testing::Test {
protected:
    // UnitPrinter is one printer shared by every test, so each test begins with its recording off
    // and its emulation back to Auto; the working directory moves into the temp folder holding
    // PrinterModel.xml, where VR-310 has resolution 300 and UNKNOWN-1 has no entry.
    void SetUp() override {
        previousDir_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.Path());
        dir_.Write("PrinterModel.xml", "<Model Name=\"VR-310\">\r\n<Resolution>300</Resolution>\r\n");
        VorlaPrinter& p = cCtrlPrinter::UnitPrinter();
        p.RecordAsCurrent = false;
        p.Emulation = "Auto";
    }
    // Changes back to the earlier directory, so later tests do not run inside a temp folder that
    // has been removed.
    void TearDown() override { std::filesystem::current_path(previousDir_); }

    // Scripts the replies; each reply list goes out as separate chunks.
    // The identification reply's chunks come gapMs apart.
    void Answer(const std::string& eeprom, const std::string& lcd, const std::vector<std::string>& ident,
                int gapMs = 1) {
        // An empty eeprom or lcd string leaves that query without any reply, so the identification
        // has to go on without it; the identification reply is sent in chunks, each gapMs after
        // the one before.
        port.OnWrite([=](FakePort& fp, const std::string& w) {
            if (w == kEepromWrite && !eeprom.empty()) fp.Reply(eeprom);
            if (w == kLcdWrite && !lcd.empty()) fp.Reply(lcd);
            if (w == kIdentWrite)
                for (const auto& chunk : ident) fp.Reply(chunk, gapMs);
        });
    }

    // Opens the port first, so the OpenCount() == 0 checks show that the identification closed it
    // again.
    bool Identify(const std::string& interfaceText) {
        cCtrlPrinter::UnitPrinter().OpenPortByName("COM3");
        return ctrl.IdentifyPrinter(interfaceText);
    }

    testsupport::TestClock clock;
    FakePort port;
    cCtrlPrinter ctrl;
    testsupport::TempDir dir_;
    std::filesystem::path previousDir_;
};

}  // namespace

// Each case gives a reply, the emulation set beforehand, and the expected results. For example,
// "G1.00" with Auto gives KVPL, "V1.00" with KZPL goes back to Auto, and a bare "1.00" keeps KEPL.
// Two spaces, or no version at all, leave the printer unlisted with its emulation as it was, and a
// boot reply with only a model gives firmware "N/A".
TEST_F(IdentifyTest, RepliesGiveModelFirmwareEmulationAndResolution) {
    const struct {
        const char* reply;
        const char* previousEmulation;
        bool listed;
        const char* model;
        const char* firmware;
        const char* emulation;
        const char* resolution;
        bool boot;
    } cases[] = {
        {"VR-310 V1.00\r\n", "KZPL", true, "VR-310", "V1.00", "Auto", "300", false},
        {"VR-310 G1.00\r\n", "Auto", true, "VR-310", "G1.00", "KVPL", "300", false},
        {"VR-310 E1.00\r\n", "Auto", true, "VR-310", "E1.00", "KEPL", "300", false},
        {"VR-310 D1.00\r\n", "KZPL", true, "VR-310", "D1.00", "Auto", "300", false},
        {"VR-310 1.00\r\n", "KEPL", true, "VR-310", "1.00", "KEPL", "300", false},
        {"Kelvamark VR 2.0\r\n", "KZPL", true, "Kelvamark VR", "2.0", "KZPL", "300", false},
        {"VR-310  G1.00\r\n", "Auto", false, "", "", "Auto", "", false},
        {"VR-310\r\n", "Auto", false, "", "", "Auto", "", false},
        {"\r\nBOOT F/W :VR-310 G2.005\r\n", "Auto", true, "VR-310", "G2.005", "KVPL", "300", true},
        {"\r\nBOOT Model :VR-310\r\n", "KZPL", true, "VR-310", "N/A", "KZPL", "300", true},
        {"UNKNOWN-1 G1.00\r\n", "Auto", true, "UNKNOWN-1", "G1.00", "KVPL", "", false},
    };
    // The fields are cleared each round so a value left by the case before cannot make this case
    // pass.
    for (const auto& c : cases) {
        port.Clear();
        Answer("", "", {c.reply});
        VorlaPrinter& p = cCtrlPrinter::UnitPrinter();
        p.Model.clear();
        p.FwVersion.clear();
        p.Resolution.clear();
        p.Emulation = c.previousEmulation;
        EXPECT_EQ(Identify("COM"), c.listed) << c.reply;
        EXPECT_EQ(port.OpenCount(), 0) << c.reply;
        EXPECT_EQ(p.Emulation, c.emulation) << c.reply;
        if (!c.listed) {
            EXPECT_EQ(p.IdentText, "") << c.reply;
            continue;
        }
        EXPECT_EQ(p.Model, c.model) << c.reply;
        EXPECT_EQ(p.FwVersion, c.firmware) << c.reply;
        EXPECT_EQ(p.Resolution, c.resolution) << c.reply;
        EXPECT_EQ(p.BootMode, c.boot) << c.reply;
    }
    // RecordAsCurrent was set false in SetUp, and no identification here records a last
    // connection.
    EXPECT_EQ(GetLastConnection().Kind, -1);
}

// The three queries go out in order, and IdentText holds only the identification line without its
// CRLF; "LCD Type[1]" sets LcdType.
TEST_F(IdentifyTest, EepromAndLcdTypeRepliesStayOutOfTheParsedText) {
    Answer("EEPROM[24]=104\r\n", "LCD Type[1]\r\nF/W :\r\n", {"VR-310 G1.00\r\n"});
    ASSERT_TRUE(Identify("COM"));
    VorlaPrinter& p = cCtrlPrinter::UnitPrinter();
    EXPECT_EQ(p.Resolution, "203") << "the printer's own figure wins over the model table";
    EXPECT_TRUE(p.LcdType);
    EXPECT_EQ(p.IdentText, "VR-310 G1.00");
    EXPECT_EQ(port.Writes(), (std::vector<std::string>{kEepromWrite, kLcdWrite, kIdentWrite}));
}

TEST_F(IdentifyTest, NetworkAndUsbRepliesAreCollectedOverSeveralReads) {
    // The split falls inside "BOOT", so a reader that stops after the first chunk cannot match the
    // boot form.
    const std::vector<std::string> chunks = {"\r\nBO", "OT F/W :VR-310 G2.005\r\n"};
    for (const char* iface : {"NET", "USB"}) {
        port.Clear();
        Answer("", "", chunks);
        ASSERT_TRUE(Identify(iface)) << iface;
        EXPECT_EQ(cCtrlPrinter::UnitPrinter().FwVersion, "G2.005") << iface;
    }
    // A serial read gathers what comes within the line's read interval; a printer that pauses
    // longer in the middle of its reply is read once only, and the first chunk matches no form.
    port.Clear();
    Answer("", "", chunks, 300);
    EXPECT_FALSE(Identify("COM")) << "one read only: the first chunk alone matches no form";
}

// The ConversionError passes out of Identify, and OpenCount shows the port was closed on that path
// too.
TEST_F(IdentifyTest, EepromNumberThatIsNoIntegerEndsTheSearchWithThePortClosed) {
    Answer("EEPROM[24]=abc\r\n", "", {"VR-310 G1.00\r\n"});
    EXPECT_THROW(Identify("COM"), ConversionError);
    EXPECT_EQ(port.OpenCount(), 0);

    port.Clear();
    Answer("EEPROM[24]=abc\r\n", "", {"VR-310 G1.00\r\n"});
    ctrl.TolerateBadEeprom = true;
    EXPECT_TRUE(Identify("COM"));
    EXPECT_EQ(cCtrlPrinter::UnitPrinter().Resolution, "300") << "taken from the model table instead";
}

// SplitText replaces what out held ("stale" is gone) and returns the count. Empty text gives no
// pieces, not one empty piece, and a trailing delimiter gives a trailing empty piece.
TEST(CtrlSplitText, KeepsEmptyPieces) {
    const struct { const char* text; const char* delimiter; std::vector<std::string> pieces; } cases[] = {
        {"", " ", {}},
        {"a b", " ", {"a", "b"}},
        {"a  b", " ", {"a", "", "b"}},
        {"a,", ",", {"a", ""}},
        {"x\r\ny", "\r\n", {"x", "y"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> out{"stale"};
        EXPECT_EQ(cCtrlPrinter::SplitText(c.text, c.delimiter, out), static_cast<int>(c.pieces.size()));
        EXPECT_EQ(out, c.pieces) << c.text;
    }
}

// ---- runs ----

namespace {

// Printers 0 to 2 are COM3 to COM5 on the fake port. Stream points at file, so each test sets what
// the workers send by assigning file after SetUp.
class RunTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* com : {"COM3", "COM4", "COM5"}) ctrl.Printers.push_back(strConnPara("COM", com, 9600));
        ctrl.Stream = &file;
    }
    // Polls until every worker of the run reports it has finished, and gives false if that does
    // not happen in time.
    bool WaitFinished() { return testsupport::WaitUntil([&] { return ctrl.AllUpdatesFinished(); }); }

    testsupport::TestClock clock;
    FakePort port;
    TMemoryStream file;
    cCtrlPrinter ctrl;
};

}  // namespace

// Index 7 counts as selected but starts no worker, so two threads start for three selections;
// printer 1, never selected, keeps "--".
TEST_F(RunTest, StatusTextsOfSelectedAndLeftOutPrinters) {
    EXPECT_TRUE(ctrl.AllUpdatesFinished());
    EXPECT_EQ(ctrl.UpdateProgressText(0), "--") << "no run yet";
    file = std::string(3000, 'x');
    ctrl.AddSelected(0);
    ctrl.AddSelected(2);
    ctrl.AddSelected(7);   // names no listed printer: left out
    EXPECT_EQ(ctrl.SelectedCount(), 3);
    ctrl.StartFileUpdate();
    EXPECT_EQ(ctrl.FileThreads.size(), 2u);
    ASSERT_TRUE(WaitFinished());
    EXPECT_EQ(ctrl.UpdateProgressText(0), "100%");
    EXPECT_EQ(ctrl.UpdateProgressText(1), "--");
    EXPECT_EQ(ctrl.UpdateProgressText(2), "100%");
    ctrl.ResetUpdate();
    EXPECT_EQ(ctrl.SelectedCount(), 0);
    EXPECT_TRUE(ctrl.FileThreads.empty());
    EXPECT_EQ(ctrl.Kind, 4) << "the kind stays until the next run";
    EXPECT_EQ(ctrl.UpdateProgressText(0), "--");
}

TEST_F(RunTest, StoppedPrinterShowsStopWhileTheOthersFinish) {
    file = std::string(100000, 'x');
    // The first write of COM4's worker waits until the test has asked it to stop.
    testsupport::WriteGate gate;
    // The handler blocks every worker's writes, COM3's as well, so the stop below lands before
    // COM4 can send anything.
    port.OnWrite([&](FakePort&, const std::string&) {
        gate.Wait();
    });
    ctrl.AddSelected(0);
    ctrl.AddSelected(1);
    ctrl.StartFileUpdate();
    // Stops only the worker at index 1; COM3 then runs to 100% once the gate opens.
    ctrl.StopUpdate(1);
    gate.Open();
    ASSERT_TRUE(WaitFinished());
    EXPECT_EQ(ctrl.UpdateProgressText(0), "100%");
    EXPECT_EQ(ctrl.UpdateProgressText(1), "Stop");
    // Both stopped and finished workers leave their ports closed.
    EXPECT_EQ(port.OpenCount(), 0);
}

TEST_F(RunTest, StopAllAndResetWhileWorkersRun) {
    file = std::string(200000, 'x');
    // Every worker waits in its first write until all have been asked to stop, so none can
    // have finished before (a fast machine would otherwise send the whole image first).
    testsupport::WriteGate gate;
    port.OnWrite([&](FakePort&, const std::string&) { gate.Wait(); });
    ctrl.AddSelected(0);
    ctrl.AddSelected(1);
    ctrl.AddSelected(2);
    ctrl.StartFirmwareUpdate();
    // Index -1 asks every worker to stop.
    ctrl.StopUpdate(-1);
    gate.Open();
    ASSERT_TRUE(WaitFinished());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ctrl.UpdateProgressText(i), "Stop") << i;
    ctrl.ResetUpdate();
    EXPECT_TRUE(ctrl.FwThreads.empty());

    // Deleting running workers asks them to stop and waits for them.
    ctrl.AddSelected(0);
    ctrl.StartLcdFirmwareUpdate();
    ctrl.ResetUpdate();
    // ResetUpdate ran straight after the start, and still no port is left open.
    EXPECT_EQ(port.OpenCount(), 0);
}

TEST_F(RunTest, LcdGraphicWorkersGetTheSignalsOfThoseBeforeThem) {
    // One record: the "~LOA" head plus 19 tag bytes make 23 bytes, followed by the body.
    file = "~LOA" + std::string(19, 'h') + "body";
    ctrl.AddSelected(0);
    ctrl.AddSelected(1);
    ctrl.AddSelected(2);
    ctrl.StartLcdGraphicUpdate();
    ASSERT_EQ(ctrl.LcdGraphicThreads.size(), 3u);
    // Worker i holds the first i + 1 of the controller's start signals, the same objects at the
    // same places, so it sees its own signal and the signals of the workers before it.
    for (size_t i = 0; i < 3; ++i) {
        const auto& starts = ctrl.LcdGraphicThreads[i]->StartSignals;
        ASSERT_EQ(starts.size(), i + 1);
        for (size_t k = 0; k <= i; ++k) EXPECT_EQ(starts[k], ctrl.StartSignals[k]);
    }
    ASSERT_TRUE(WaitFinished());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ctrl.UpdateProgressText(i), "100%");
    ctrl.ResetUpdate();
    // ResetUpdate also drops the start signals, so the next run builds a new set.
    EXPECT_TRUE(ctrl.StartSignals.empty());
}

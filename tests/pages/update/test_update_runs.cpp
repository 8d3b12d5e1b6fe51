// Update runs as the user sees them on the scripted port: LCD runs on two printers that are
// not on the network go one printer after the other, a printer that cannot be reached ends
// as "Stop" while the others go on, and Stop buttons appear only on rows of the run.
#include "PageTestParts.h"
#include "WorkerBytes.h"
#include "tests/support/TestClock.h"
#include "tests/support/WriteGate.h"

#include "pages/update/TXeUpdateFrame.h"
#include "gui/GuiText.h"
#include "tests/support/FakePort.h"
#include "tests/support/SysfsFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestApplication.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>

using testsupport::FakePort;

namespace {

QApplication& App() { return testsupport::TestApplication("update_run_tests"); }

strConnPara ComPrinter(const std::string& name) {
    strConnPara p("COM", name, 9600);
    p.Model = "VR-310";
    return p;
}

class UpdateRuns : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        frame = std::make_unique<TXeUpdateFrame>();
    }
    void TearDown() override { frame.reset(); }

    void List(const std::vector<strConnPara>& printers, const std::vector<int>& tickedRows) {
        frame->Controller.Printers = printers;
        frame->FillPrinterGrid();
        for (int r : tickedRows) frame->CheckBoxes[static_cast<size_t>(r - 1)]->setChecked(true);
    }

    testsupport::SysfsFixture sysfs;   // a machine without USB printers
    testsupport::TestClock clock;
    FakePort port;
    testsupport::TempDir dir;
    testsupport::BoxRecorder boxes;
    std::unique_ptr<TXeUpdateFrame> frame;
};

}  // namespace

// Each printer's worker must be done with its port before the next one opens: at no write is
// more than one port open, and the writes are one printer's sequence twice, not interleaved.
TEST_F(UpdateRuns, LcdRunsOnTwoNonNetworkPrintersServeOneAfterTheOther) {
    const struct {
        const char* name;
        QLineEdit* TXeUpdateFrame::*edit;
        QPushButton* TXeUpdateFrame::*button;
        std::string file;
    } cases[] = {
        {"LCD firmware", &TXeUpdateFrame::Ed_LcdFW, &TXeUpdateFrame::Btn_LcdFW_Update, "xxLCD_" + std::string(3000, 'i')},
        {"LCD graphics", &TXeUpdateFrame::Ed_LcdGraphic, &TXeUpdateFrame::Btn_LcdGraphic_Update,
         updatetest::LcdRecord('a', std::string(3000, 'g')) + updatetest::LcdRecord('b', "tail")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        port.Clear();
        List({ComPrinter("COM3"), ComPrinter("COM4")}, {1, 2});
        (frame.get()->*c.edit)->setText(ToQ(dir.Write("lcd.bin", c.file)));
        // Writes wait until the page has looked at the ports while a worker is held in its
        // first write, so a second printer served at the same time would have opened by then.
        testsupport::WriteGate gate;
        std::mutex m;
        int mostOpen = 0;
        std::atomic<bool> held{false};
        port.OnWrite([&](FakePort& p, const std::string&) {
            {
                std::lock_guard<std::mutex> lock(m);
                mostOpen = std::max(mostOpen, p.OpenCount());
            }
            held = true;
            gate.Wait();
        });
        std::vector<std::string> opensAtFirstPass;
        bool first = true;
        DuringRun([&] { (frame.get()->*c.button)->click(); }, [&] {
            if (!first || !held) return;   // look once a worker is inside its first write
            first = false;
            opensAtFirstPass = port.Opens();
            gate.Open();
        });
        EXPECT_EQ(opensAtFirstPass, std::vector<std::string>{"COM3"});
        EXPECT_EQ(port.Opens(), (std::vector<std::string>{"COM3", "COM4"}));
        EXPECT_EQ(mostOpen, 1);
        const std::vector<std::string> writes = port.Writes();
        ASSERT_EQ(writes.size() % 2, 0u);
        ASSERT_FALSE(writes.empty());
        const auto half = writes.begin() + static_cast<std::ptrdiff_t>(writes.size() / 2);
        EXPECT_TRUE(std::equal(writes.begin(), half, half, writes.end())) << "the printers' writes are interleaved";
        EXPECT_FALSE(frame->Busy);
    }
}

// A printer whose port does not open ends with its done flag set below 100%: its row shows
// "Stop" while the reachable printer is still being served, which then gets the whole file.
TEST_F(UpdateRuns, UnreachablePrinterShowsStopWhileTheOtherGoesOn) {
    port.RejectOpen("COM3");
    List({ComPrinter("COM3"), ComPrinter("COM4")}, {1, 2});
    const std::string file(3000, 'f');
    frame->Ed_SettingFile->setText(ToQ(dir.Write("setting.cmd", file)));
    // COM4 waits in its first write until COM3's row has shown its end.
    testsupport::WriteGate gate;
    port.OnWrite([&](FakePort&, const std::string&) { gate.Wait(); });
    std::vector<std::string> row1, row2;
    DuringRun([&] { frame->Btn_SettingFile_Update->click(); }, [&] {
        if (!row1.empty() && row1.back() == "Stop") return;
        row1.push_back(frame->StatusText(1));
        row2.push_back(frame->StatusText(2));
        if (row1.back() == "Stop") gate.Open();
    });
    ASSERT_FALSE(row1.empty());
    EXPECT_EQ(row1.back(), "Stop");
    EXPECT_NE(row2.back(), "Stop");
    std::vector<std::string> opens = port.Opens();   // the workers run at once: either may open first
    std::sort(opens.begin(), opens.end());
    EXPECT_EQ(opens, (std::vector<std::string>{"COM3", "COM4"}));
    EXPECT_EQ(port.Written(), file);
    EXPECT_FALSE(frame->Busy);
}

// During a run a row's Stop button shows only while the row is ticked and not finished; after
// the run none shows.
TEST_F(UpdateRuns, StopButtonsOnlyOnRowsOfTheRunUntilTheyFinish) {
    List({ComPrinter("COM3"), ComPrinter("COM4"), ComPrinter("COM5")}, {1, 3});
    frame->Ed_SettingFile->setText(ToQ(dir.Write("setting.cmd", std::string(1500, 's'))));
    // COM5's worker waits until COM3's has finished and its row shows it; COM3's goes on.
    testsupport::WriteGate gate;
    port.OnWrite([&](FakePort&, const std::string&) {
        if (FakePort::WritingDevice() == "COM5") gate.Wait();
    });
    auto shown = [&](int row) { return !frame->StopButtons[static_cast<size_t>(row - 1)]->isHidden(); };
    std::vector<bool> atStart;
    std::vector<bool> whenRow1Done;
    DuringRun([&] { frame->Btn_SettingFile_Update->click(); }, [&] {
        if (atStart.empty()) atStart = {shown(1), shown(2), shown(3)};
        if (whenRow1Done.empty() && frame->StatusText(1) == "100%") {
            whenRow1Done = {shown(1), shown(2), shown(3)};
            gate.Open();
        }
    });
    EXPECT_EQ(atStart, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(whenRow1Done, (std::vector<bool>{false, false, true}));
    for (int r = 1; r <= 3; ++r) EXPECT_FALSE(shown(r)) << "row " << r << " after the run";
}

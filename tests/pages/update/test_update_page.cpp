// The update page on the scripted port: file rows and their checks, which printers a run
// takes and how it shows their progress, row details, Stop, and a search that fails.
#include "PageTestParts.h"
#include "tests/support/TestClock.h"
#include "tests/support/WriteGate.h"

#include "pages/update/TXeUpdateFrame.h"
#include "gui/Application.h"
#include "gui/FileDialogs.h"
#include "platform/FileRead.h"
#include "gui/GuiText.h"
#include "gui/MessageBox.h"
#include "printer/ConversionError.h"
#include "tests/support/FakePort.h"
#include "tests/support/GuiCodePageScope.h"
#include "tests/support/SysfsFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestApplication.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

using testsupport::FakePort;

namespace {

// One QApplication for all tests in this file.
QApplication& App() { return testsupport::TestApplication("update_page_tests"); }

// Fills the identity fields that the detail text prints. Model, firmware and emulation give
// "VR-310 G2.005 (KVPL)", Resolution gives "DPI = 203", and BootMode false gives "Cloud F/W = N".
strConnPara Printer(const std::string& iface, const std::string& address, int number) {
    strConnPara p(iface, address, number);
    p.Model = "VR-310";
    p.FwVersion = "G2.005";
    p.Emulation = "KVPL";
    p.Resolution = "203";
    p.BootMode = false;
    return p;
}

class UpdatePage : public ::testing::Test {
protected:
    void SetUp() override {
        // The QApplication must exist before any widget is created.
        App();
        frame = std::make_unique<TXeUpdateFrame>();
    }
    void TearDown() override {
        frame.reset();
        // The dialog hook is set through a free function and outlives the frame, so it is removed
        // so the next test does not inherit this test's stub.
        SetFileDialogHook({});
    }

    // Rebuilds the grid from the controller's list, so rows, check boxes and the Stop and Detail
    // buttons match it.
    void List(const std::vector<strConnPara>& printers) {
        frame->Controller.Printers = printers;
        frame->FillPrinterGrid();
    }

    testsupport::SysfsFixture sysfs;   // a machine without USB printers
    testsupport::TestClock clock;
    // A scripted port that records opens and writes instead of reaching a device.
    FakePort port;
    testsupport::TempDir dir;
    // Records message box texts instead of showing the boxes.
    testsupport::BoxRecorder boxes;
    std::unique_ptr<TXeUpdateFrame> frame;
};

}  // namespace

TEST_F(UpdatePage, StartsWithAnEmptyGridAndDesignTexts) {
    EXPECT_EQ(frame->Grid_Printer->rowCount(), 0);
    EXPECT_EQ(FromQ(frame->Cbo_BaudRate->currentText()), "9600");
    EXPECT_EQ(FromQ(frame->CbbNetAdapter->itemText(0)), "Default Adapter");
    EXPECT_EQ(FromQ(frame->Grid_Printer->horizontalHeaderItem(2)->text()), "Interface");
    EXPECT_EQ(frame->Grid_Printer->columnWidth(4), 250);
    // Column 7 shows only during a run; the run test checks that it appears and hides again.
    EXPECT_TRUE(frame->Grid_Printer->isColumnHidden(7));
    EXPECT_TRUE(frame->Grid_Printer->isColumnHidden(8));
}

TEST_F(UpdatePage, UpdateWithoutAnExistingFileNamesTheRow) {
    // Member pointers let one loop drive each of the five rows' button and field.
    const struct { QPushButton* TXeUpdateFrame::*button; QLineEdit* TXeUpdateFrame::*edit; const char* text; } rows[] = {
        {&TXeUpdateFrame::Btn_FW_Update, &TXeUpdateFrame::Ed_FW, "Printer F/W file does not exist."},
        {&TXeUpdateFrame::Btn_LcdFW_Update, &TXeUpdateFrame::Ed_LcdFW, "LCD F/W file does not exist."},
        {&TXeUpdateFrame::Btn_LcdGraphic_Update, &TXeUpdateFrame::Ed_LcdGraphic, "LCD Graphics file does not exist."},
        {&TXeUpdateFrame::Btn_SettingFile_Update, &TXeUpdateFrame::Ed_SettingFile, "Setting File file does not exist."},
        {&TXeUpdateFrame::Btn_ObjDownload_Update, &TXeUpdateFrame::Ed_ObjDownload, "Object Download file does not exist."},
    };
    List({Printer("COM", "COM3", 9600)});
    frame->CheckBoxes[0]->setChecked(true);
    for (const auto& r : rows) {
        // An empty path, a missing file and an existing directory all count as no file and give
        // the same message.
        for (const std::string& path : {std::string(), dir.File("missing.bin"), dir.Path().string()}) {
            boxes.boxes.clear();
            (frame.get()->*r.edit)->setText(ToQ(path));
            (frame.get()->*r.button)->click();
            EXPECT_EQ(boxes.Texts(), std::vector<std::string>{r.text}) << path;
        }
    }
    // The check comes before any connection is opened.
    EXPECT_TRUE(port.Opens().empty());
}

TEST_F(UpdatePage, LcdFilesWithoutTheirMarkAreRefused) {
    const struct {
        QPushButton* TXeUpdateFrame::*button;
        QLineEdit* TXeUpdateFrame::*edit;
        const char* good;
        const char* bad;
        const char* message;
    } rows[] = {
        {&TXeUpdateFrame::Btn_LcdFW, &TXeUpdateFrame::Ed_LcdFW, "xxLCD_yy", "LCDyy", "This is not a LCD F/W file"},
        {&TXeUpdateFrame::Btn_LcdGraphic, &TXeUpdateFrame::Ed_LcdGraphic, "~LOA", "~LO", "This is not a LCD Graphics file"},
    };
    for (const auto& r : rows) {
        for (bool good : {true, false}) {
            boxes.boxes.clear();
            const std::string path = dir.Write("file.bin", good ? r.good : r.bad);
            std::string filter;
            // Stands in for the dialog: it records the offered name filters and picks the path as
            // if the user confirmed.
            SetFileDialogHook([&](QFileDialog& d, std::string& chosen) {
                filter = FromQ(d.nameFilters().join("|"));
                chosen = path;
                return true;
            });
            (frame.get()->*r.button)->click();
            // A refused file leaves the field empty.
            EXPECT_EQ(FromQ((frame.get()->*r.edit)->text()), good ? path : "");
            EXPECT_EQ(boxes.Texts(), good ? std::vector<std::string>{} : std::vector<std::string>{r.message});
            EXPECT_NE(filter.find("*.bin"), std::string::npos);
        }
    }
}

// An LCD file chosen that is a FIFO, an endless device or a file above the firmware limit is
// not read for its mark: the page says why at once and empties the field.
TEST_F(UpdatePage, LcdFileThatCannotBeReadIsRefusedAtOnce) {
    const std::string fifo = dir.File("lcd.bin");
    // A FIFO would block a reader with no writer on the other end, so it must be refused before
    // reading.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string big = dir.File("big.bin");
    {
        std::ofstream out(big, std::ios::binary);
        out << "LCD_~LOA";
    }
    // The mark is written first, so only the size can cause the refusal; resize_file pads the rest
    // with zero bytes.
    std::filesystem::resize_file(big, platform::FileKindLimit(platform::FileKind::Firmware) + 1);
    const struct {
        std::string path;
        std::string message;
    } files[] = {
        {fifo, "\"" + fifo + "\" is not a regular file."},
        {"/dev/zero", "\"/dev/zero\" is not a regular file."},
        {big, "\"" + big + "\" is larger than 256 MiB, the most a firmware file may hold."},
    };
    for (QPushButton* TXeUpdateFrame::*button : {&TXeUpdateFrame::Btn_LcdFW, &TXeUpdateFrame::Btn_LcdGraphic}) {
        for (const auto& f : files) {
            SCOPED_TRACE(f.path);
            boxes.boxes.clear();
            SetFileDialogHook([&](QFileDialog&, std::string& chosen) {
                chosen = f.path;
                return true;
            });
            (frame.get()->*button)->click();
            EXPECT_EQ(boxes.Texts(), std::vector<std::string>{f.message});
            // Both LCD fields stay empty after each refusal, whichever button was pressed.
            EXPECT_EQ(FromQ(frame->Ed_LcdFW->text()), "");
            EXPECT_EQ(FromQ(frame->Ed_LcdGraphic->text()), "");
        }
    }
}

// The file fields show a chosen file's path as the file system names it, whatever the code
// page, and the page reads the file by the same bytes, also a name that is not UTF-8.
TEST_F(UpdatePage, FileFieldsShowNamesAsTheFileSystemNamesThemAndReadThoseFiles) {
    // Three UTF-8 names in different scripts, plus one with a lone byte 0xFC that is not valid
    // UTF-8. That byte is expected to show as U+DCFC (0xDC00 + 0xFC).
    const struct {
        const char* what;
        std::string name;
        std::u16string shown;
    } names[] = {
        {"German", "Firmware-B\xC3\xBCro.bin", u"Firmware-B\u00FCro.bin"},
        {"Russian", "\xD0\x9F\xD1\x80\xD0\xBE\xD1\x88\xD0\xB8\xD0\xB2\xD0\xBA\xD0\xB0.bin",
         u"\u041F\u0440\u043E\u0448\u0438\u0432\u043A\u0430.bin"},
        {"Japanese", "\xE3\x83\xA9\xE3\x83\x99\xE3\x83\xAB.bin", u"\u30E9\u30D9\u30EB.bin"},
        {"not UTF-8", "Firmware-B\xFCro.bin", u"Firmware-B\xDCFCro.bin"},
    };
    // Each name must display the same under each of these code pages.
    for (const char* cp : {"CP1252", "CP1251", "CP932"}) {
        testsupport::GuiCodePageScope codePage(cp);
        for (const auto& n : names) {
            SCOPED_TRACE(std::string(cp) + " " + n.what);
            boxes.boxes.clear();
            const std::string path = dir.Write(n.name, "xxLCD_yy");
            SetFileDialogHook([&](QFileDialog&, std::string& chosen) {
                chosen = path;
                return true;
            });
            frame->Btn_LcdFW->click();
            // The LCD check found the file's mark: the field keeps the name, no message.
            EXPECT_TRUE(boxes.boxes.empty());
            // The directory part goes through the same FileNameToQ, so only the file name part is
            // compared with the expected text.
            EXPECT_EQ(frame->Ed_LcdFW->text().toStdU16String(), FileNameToQ(dir.Path().string() + "/").toStdU16String() + n.shown);
            frame->Btn_FW->click();
            // The same hook path read back through FileNameFromQ must give the original bytes,
            // including the lone 0xFC.
            EXPECT_EQ(FileNameFromQ(frame->Ed_FW->text()), path);
        }
    }
}

TEST_F(UpdatePage, RunTakesTickedRowsShowsProgressAndRestoresThePage) {
    List({Printer("COM", "COM3", 9600), Printer("COM", "COM4", 9600), Printer("COM", "COM5", 9600)});
    frame->CheckBoxes[0]->setChecked(true);
    frame->CheckBoxes[2]->setChecked(true);
    // Two ticked rows, so these 5000 bytes should arrive twice, 10000 in all.
    const std::string file(5000, 'f');
    frame->Ed_SettingFile->setText(ToQ(dir.Write("setting.cmd", file)));

    // Both workers wait in their first write until the page has been looked at during the
    // run, so the run cannot end before its first polling pass however fast they are.
    testsupport::WriteGate gate;
    port.OnWrite([&](FakePort&, const std::string&) { gate.Wait(); });
    std::vector<std::string> firstPass;
    bool sawDisabled = false;
    DuringRun([&] { frame->Btn_SettingFile_Update->click(); }, [&] {
        if (!firstPass.empty()) return;
        // Ticked rows start at "0%" and the unticked middle row shows "---".
        firstPass = {frame->StatusText(1), frame->StatusText(2), frame->StatusText(3)};
        sawDisabled = !frame->Btn_SearchAll->isEnabled() && !frame->Btn_FW_Update->isEnabled() &&
                      frame->Btn_Stop->isEnabled() && frame->Busy && !frame->Grid_Printer->isColumnHidden(7);
        gate.Open();
    });
    EXPECT_EQ(firstPass, (std::vector<std::string>{"0%", "---", "0%"}));
    EXPECT_TRUE(sawDisabled);
    // Both COM workers write through the one fake port, so the whole file appears twice.
    EXPECT_EQ(port.Written(), file + file);
    EXPECT_EQ(port.Opens().size(), 2u);
    EXPECT_FALSE(frame->Busy);
    EXPECT_TRUE(frame->Btn_SearchAll->isEnabled());
    EXPECT_TRUE(frame->Grid_Printer->isColumnHidden(7));
    EXPECT_EQ(frame->StatusText(1), "");
    EXPECT_EQ(frame->Controller.SelectedCount(), 0);
    // After a run the selection is cleared and no file worker threads remain.
    EXPECT_TRUE(frame->Controller.FileThreads.empty());
}

TEST_F(UpdatePage, RowStopShowsStopAtOnceWhileTheOtherRowFinishes) {
    List({Printer("COM", "COM3", 9600), Printer("COM", "COM4", 9600)});
    frame->Btn_SelectAll->click();
    frame->Ed_SettingFile->setText(ToQ(dir.Write("setting.cmd", std::string(50000, 's'))));
    // Both workers wait in their first write until row 1 (COM3) has been stopped, so COM3's
    // worker cannot have finished before its Stop, whichever worker opens first.
    testsupport::WriteGate gate;
    port.OnWrite([&](FakePort&, const std::string&) { gate.Wait(); });
    std::vector<std::string> row1;
    bool pressed = false;
    DuringRun([&] { frame->Btn_SettingFile_Update->click(); }, [&] {
        if (!pressed) {
            pressed = true;
            // Emits the row button's pressed signal directly, the one the page reacts to.
            frame->StopButtons[0]->pressed();
            row1.push_back(frame->StatusText(1));
            gate.Open();
            return;
        }
        row1.push_back(frame->StatusText(1));
    });
    ASSERT_FALSE(row1.empty());
    // Row 1 shows "Stop" from the moment it is pressed and at every later pass.
    for (const auto& s : row1) EXPECT_EQ(s, "Stop");
    // At least 50000 bytes means COM4 got the whole file; fewer than 100000 means COM3 did not.
    EXPECT_GE(port.Written().size(), 50000u);   // COM4 was sent the whole file
    EXPECT_LT(port.Written().size(), 100000u);
    EXPECT_FALSE(frame->Busy);
}

TEST_F(UpdatePage, LcdRunsGoInParallelWithAtMostOneNonNetworkPrinter) {
    auto lcd = Printer("COM", "COM4", 9600);
    lcd.LcdType = true;
    const struct { std::vector<strConnPara> printers; bool parallel; } cases[] = {
        {{Printer("USB", "Vorla#1", 0), Printer("NET", "127.0.0.1", 9100), Printer("NET", "127.0.0.2", 9100)}, true},
        {{Printer("USB", "Vorla#1", 0), Printer("COM", "COM3", 9600)}, false},
        {{Printer("COM", "COM3", 9600), lcd}, false},
        {{Printer("NET", "127.0.0.1", 9100)}, true},
    };
    for (const auto& c : cases) {
        List(c.printers);
        frame->Btn_SelectAll->click();
        EXPECT_EQ(frame->CanUpdateLcdInParallel(), c.parallel) << c.printers.size() << " printers";
        frame->Btn_UnselectAll->click();
        // UnselectAll clears every box, so the next case starts unticked.
        for (QCheckBox* box : frame->CheckBoxes) EXPECT_FALSE(box->isChecked());
    }
}

TEST_F(UpdatePage, LcdRunLeavesOutLcdTypePrinters) {
    auto lcdCom = Printer("COM", "COM4", 9600);
    lcdCom.LcdType = true;
    auto lcdNet = Printer("NET", "127.0.0.1", 9);
    lcdNet.LcdType = true;
    // All at once, the left-out row takes "--" with the first progress update; one printer
    // after another, it keeps its start text.
    const struct { const char* name; strConnPara leftOut; const char* leftOutStatus; } cases[] = {
        {"all at once", lcdNet, "--"},
        {"one after another", lcdCom, "0%"},
    };
    for (const auto& c : cases) {
        port.Clear();
        List({Printer("COM", "COM3", 9600), c.leftOut});
        frame->Btn_SelectAll->click();
        frame->Ed_LcdFW->setText(ToQ(dir.Write("lcd.bin", "LCD_image")));
        // The worker waits in its first write until the page has had a progress update.
        testsupport::WriteGate gate;
        port.OnWrite([&](FakePort&, const std::string&) { gate.Wait(); });
        std::vector<std::string> last;
        int fires = 0;
        DuringRun([&] { frame->Btn_LcdFW_Update->click(); }, [&] {
            last = {frame->StatusText(1), frame->StatusText(2)};
            // The gate opens after 60 polling passes, so the page has had progress updates while
            // the worker was held.
            if (++fires == 60) gate.Open();
        });
        // Only COM3's port opens: the LcdType row is never connected.
        EXPECT_EQ(port.Opens().size(), 1u) << c.name;
        ASSERT_EQ(last.size(), 2u) << c.name;
        EXPECT_EQ(last[1], c.leftOutStatus) << c.name;
        // Row 1 is part of the run, so it never shows the unticked "---".
        EXPECT_NE(last[0], "---") << c.name;
    }
}

TEST_F(UpdatePage, DetailTellsHowThePrinterIsReached) {
    auto boot = Printer("COM", "COM3", 9600);
    boot.BootMode = true;
    List({Printer("NET", "192.168.0.9", 9100), boot, Printer("USB", "Vorla VR-310#ABC123", 0)});
    for (int r = 1; r <= 3; ++r) frame->DetailButtons[r - 1]->pressed();
    // Each detail gives the interface, the address (with ":port" for NET), model, firmware,
    // emulation and DPI. Cloud F/W is Y only for the BootMode printer.
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{
                         "NET\r\n192.168.0.9:9100\r\nVR-310 G2.005 (KVPL)\r\nDPI = 203\r\nCloud F/W = N",
                         "COM\r\nCOM3\r\nVR-310 G2.005 (KVPL)\r\nDPI = 203\r\nCloud F/W = Y",
                         "USB\r\nVorla VR-310#ABC123\r\nVR-310 G2.005 (KVPL)\r\nDPI = 203\r\nCloud F/W = N"}));
}

TEST_F(UpdatePage, StopOutsideARunDoesNothing) {
    List({Printer("COM", "COM3", 9600)});
    // Outside a run, Stop shows no box, opens no port and leaves the search buttons enabled.
    frame->Btn_Stop->click();
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_TRUE(port.Opens().empty());
    EXPECT_TRUE(frame->Btn_SearchAll->isEnabled());
}

TEST_F(UpdatePage, SearchErrorLeavesThePageUsableAndTheGridInStepWithTheList) {
    List({Printer("NET", "192.168.0.9", 9100)});
    // A UART tty gives the COM search a port to probe.
    sysfs.AddTty("ttyS0", testsupport::TtyKind::Uart);
    // "abc" is not a number, so reading the reply throws ConversionError out of the click handler.
    port.ReplyTo("~~INTERNALCOMMANDM5,24", {"EEPROM[24]=abc\r\n"});
    EXPECT_THROW(frame->Btn_COMClick(), ConversionError);
    EXPECT_TRUE(frame->Btn_COM->isEnabled());
    EXPECT_TRUE(frame->Btn_Stop->isEnabled());
    // The search emptied the earlier network row before it failed, and the grid was rebuilt to
    // match: zero rows.
    EXPECT_TRUE(frame->Controller.Printers.empty());
    EXPECT_EQ(frame->Grid_Printer->rowCount(), 0);
    // No port is left open and no exchange is left running after the exception.
    EXPECT_EQ(port.OpenCount(), 0);
    EXPECT_FALSE(InsideExchange());
}

// "Get" and "Set" of the configuration page end to end: the page, built offscreen, talks to the
// printer simulator over a real pseudo-terminal (as serial port COM33) and over TCP on
// 127.0.0.1; the test checks every byte the printer received and the controls afterwards.
#include "SimulatorPage.h"

#include "platform/Roots.h"
#include "printer/TGlobalData.h"
#include "printer/VorlaPrinter.h"
#include "tests/support/PrinterSimulator.h"

#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

namespace {

using testsupport::PrinterSimulator;
using testsupport::Reply;

// The simulator records one byte stream rather than separate writes, so the six writes of "Get"
// are joined here; only the first four questions carry a leading CR LF.
const std::string kGetBytes =
    "\r\n^XGET,CONFIG\r\n\r\n"
    "\r\n^XSET,NETCONFIG\r\n\r\n"
    "\r\n~S,OFFSETX\r\n\r\n"
    "\r\n~S,OFFSETY\r\n\r\n"
    "^XGET,LANGUAGE\r\n\r\n"
    "^XGET,KEYBOARD\r\n\r\n";

class ConfigEndToEnd : public SimulatorPage {};

// Each link gets its own simulator through Connect, so the TCP pass starts from the simulator's
// default replies, not from anything the pseudo-terminal pass changed.
TEST_F(ConfigEndToEnd, GetReadsTheSettingsIntoTheControls) {
    for (Link link : {Link::Pty, Link::Tcp}) {
        SCOPED_TRACE(LinkName(link));
        Connect(link);
        // Only the offsets, language and keyboard are scripted; the configuration and network
        // replies are the simulator's defaults, which is where the expected darkness 10, speed 4
        // and the other printing values come from. The spaces around " 25 " must not stop it from
        // being read as 25.
        sim->OnLine("~S,OFFSETX", Reply::Text("-12\r\n\r\n"));
        sim->OnLine("~S,OFFSETY", Reply::Text(" 25 \r\n\r\n"));
        sim->OnLine("^XGET,LANGUAGE", Reply::Text("5\r\n\r\n"));
        sim->OnLine("^XGET,KEYBOARD", Reply::Text("13\r\n\r\n"));
        // A new page for each link, so controls filled in the previous pass cannot count as read
        // in this one.
        frame = std::make_unique<TXeConfigFrame>();
        // Starting from "Auto" shows that the KVPL checked below came from the printer's reply and
        // was not left over.
        GlobalData.Emulation = "Auto";

        frame->Btn_Get_Config->click();

        EXPECT_EQ(sim->Received(), kGetBytes);
        const ControlStates expected = {
            {"Cbo_Simulation", "KVPL"},        {"Cbo_Darkness", "10"},           {"Cbo_Speed", "4"},
            {"Cbo_Stripper", "0 (None)"},      {"SpinEd_PerCut", "1"},           {"Cbo_PrintingMode", "Thermal Transfer"},
            {"SpinEd_StopPos", "18"},          {"SpinEd_Width", "832"},          {"SpinEd_Length", "100"},
            {"SpinEd_Gap", "3"},               {"Cbo_AutoSensorMode", "Auto"},   {"Cbo_Codepage", "WINDOWS 1252"},
            {"Cbo_SmartBack", "ON"},           {"Cbo_TopOfForm", "0"},           {"Cbo_Buzzer", "ON"},
            {"SpinEd_XOffset", "-12"},         {"SpinEd_YOffset", "25"},         {"Cbo_LcdLang", "Simplified Chinese"},
            {"Cbo_Keyboard", "Greek"},
        };
        // Comparing the whole map reports every control that differs at once, not only the first.
        EXPECT_EQ(StatesOf(*frame, expected), expected);
        EXPECT_EQ(GlobalData.Emulation.Get(), "KVPL");
        EXPECT_TRUE(frame->Btn_Get_Config->isEnabled());
        // A successful "Get" shows no box at all.
        EXPECT_TRUE(boxes.boxes.empty());
    }
    // For a look by eye: MORVIN_SCREENS=<folder> saves the filled page there.
    if (const char* folder = std::getenv("MORVIN_SCREENS")) {
        frame->resize(762, 503);
        frame->grab().save(QString::fromLocal8Bit(folder) + "/config.png");
    }
}

// The answer to "~B" that ends both reads of the emulation question at their markers.
std::string FirmwareReply(char letter) { return std::string("VR-310\r\nF/W : ") + letter + "1.00\r\nOK\r\n\r\n"; }

// The firmware letter in the "~B" answer picks the return command and the emulation afterwards,
// unless the user ticks the simulation row; the body holds only the rows each case ticks.
TEST_F(ConfigEndToEnd, SetWritesTheTickedRowsFramedByTheEmulation) {
    const struct {
        const char* name;
        Link link;
        char firmwareLetter;
        std::function<void(TXeConfigFrame&)> tick;
        std::string body;            // between "~S,ESA" and the return command
        std::string returnCommand;
        std::string emulationAfter;
    } cases[] = {
        {"darkness, speed, buzzer (KZPL)", Link::Pty, 'Z',
         [](TXeConfigFrame& f) {
             f.Chk_Darkness->setChecked(true);
             // The darkness index is sent as it is (index 10 gives "^H10"), while speed is index
             // plus 2 (index 2 gives "^S4", 0 gives "^S2", 14 gives "^S16").
             f.Cbo_Darkness->setCurrentIndex(10);
             f.Chk_Speed->setChecked(true);
             f.Cbo_Speed->setCurrentIndex(2);
             f.Chk_Buzzer->setChecked(true);
             f.Cbo_Buzzer->setCurrentIndex(1);
         },
         "^H10\r\n^S4\r\n^XSET,BUZZER,1\r\n", "\r\n~S,ESZ\r\n", "KZPL"},
        {"nothing ticked (KVPL)", Link::Pty, 'G', [](TXeConfigFrame&) {}, "", "\r\n~S,ESG\r\n", "KVPL"},
        {"offsets and code page (KEPL)", Link::Pty, 'E',
         [](TXeConfigFrame& f) {
             f.Chk_XOffset->setChecked(true);
             f.SpinEd_XOffset->setValue(-25);
             f.Chk_YOffset->setChecked(true);
             f.SpinEd_YOffset->setValue(400);
             f.Chk_Codepage->setChecked(true);
             f.Cbo_Codepage->setCurrentIndex(14);
         },
         "^XSET,CODEPAGE,14\r\n~S,OFFSETX,-25\r\n~S,OFFSETY,400\r\n", "\r\n~S,ESE\r\n", "KEPL"},
        {"device rows and the user's clock (KDPL)", Link::Pty, 'D',
         [](TXeConfigFrame& f) {
             // The simulation row is unticked after the device rows are ticked, so the firmware
             // letter D decides the return command. The user's date and time go out as month, day,
             // two-digit year, hour, minute, second.
             f.CheckDeviceBoxes(true);
             f.Cbo_LcdLang->setCurrentIndex(3);
             f.Cbo_Keyboard->setCurrentIndex(2);
             f.Cbo_Buzzer->setCurrentIndex(0);
             f.Cbo_SmartBack->setCurrentIndex(1);
             f.Cbo_TopOfForm->setCurrentIndex(2);
             f.Chk_Simulation->setChecked(false);
             f.RBtn_RtcByUser->setChecked(true);
             f.DateTimePicker_Date->setDate(QDate(2024, 12, 31));
             f.DateTimePicker_Time->setTime(QTime(23, 59, 58));
         },
         "^XSET,LANGUAGE,3\r\n^XSET,KEYBOARD,2\r\n^XSET,BUZZER,0\r\n^XSET,SMARTBACK,1\r\n^XSET,TOPOFFORM,2\r\n"
         "~D12,31,24,23,59,58\r\n",
         "\r\n~S,ESD\r\n", "KDPL"},
        {"printing rows (KPOS)", Link::Pty, 'T',
         [](TXeConfigFrame& f) {
             // Printing mode index 1 goes out as "^AD" and sensor mode index 1 as "^G1"; firmware
             // letter T maps to the return command "~S,ESL" and the emulation KPOS.
             f.CheckPrintingBoxes(true);
             f.Cbo_Darkness->setCurrentIndex(0);
             f.Cbo_Speed->setCurrentIndex(0);
             f.Cbo_Stripper->setCurrentIndex(2);
             f.SpinEd_PerCut->setValue(0);
             f.Cbo_PrintingMode->setCurrentIndex(1);
             f.SpinEd_StopPos->setValue(40);
             f.Cbo_AutoSensorMode->setCurrentIndex(1);
             f.Cbo_Codepage->setCurrentIndex(0);
             f.SpinEd_XOffset->setValue(0);
             f.SpinEd_YOffset->setValue(-1);
         },
         "^H0\r\n^S2\r\n^O2\r\n^D0\r\n^AD\r\n^E40\r\n^G1\r\n^XSET,CODEPAGE,0\r\n~S,OFFSETX,0\r\n~S,OFFSETY,-1\r\n",
         "\r\n~S,ESL\r\n", "KPOS"},
        {"Auto firmware", Link::Pty, 'V',
         [](TXeConfigFrame& f) {
             // Firmware letter V means Auto, whose return command is the same "~S,ESA" that opens
             // the block.
             f.Chk_TopOfForm->setChecked(true);
             f.Cbo_TopOfForm->setCurrentIndex(1);
         },
         "^XSET,TOPOFFORM,1\r\n", "\r\n~S,ESA\r\n", "Auto"},
        {"KCPL firmware returns to Auto", Link::Pty, 'P', [](TXeConfigFrame&) {}, "", "\r\n~S,ESA\r\n", "KCPL"},
        {"the user's KCPCL over the network", Link::Tcp, 'Z',
         [](TXeConfigFrame& f) {
             // Index 6 of the simulation list is KCPCL; the user's choice wins over the printer's
             // Z firmware.
             f.Chk_Simulation->setChecked(true);
             f.Cbo_Simulation->setCurrentIndex(6);
             f.Chk_Speed->setChecked(true);
             f.Cbo_Speed->setCurrentIndex(14);
         },
         "^S16\r\n", "\r\n~S,ESCPCL\r\n", "KCPCL"},
        {"KZPL over the network", Link::Tcp, 'Z',
         [](TXeConfigFrame& f) {
             f.Chk_Stripper->setChecked(true);
             f.Cbo_Stripper->setCurrentIndex(1);
         },
         "^O1\r\n", "\r\n~S,ESZ\r\n", "KZPL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Connect(c.link);
        // Every case answers "~B" with its own letter; the other questions keep the fresh
        // simulator's default replies.
        sim->OnLine("~B", Reply::Text(FirmwareReply(c.firmwareLetter)));
        frame = std::make_unique<TXeConfigFrame>();
        frame->CompletionText = "Finished!";
        // Boxes from the previous case are dropped, so the single "Finished!" checked below
        // belongs to this click.
        boxes.boxes.clear();
        GlobalData.Emulation = "Auto";
        // Unticking every row first keeps the body down to exactly what the case's tick function
        // sets.
        frame->Btn_UnselectAllClick();
        c.tick(*frame);

        frame->Btn_Set_Config->click();

        const std::string block = "\r\n~S,ESA\r\n" + c.body + c.returnCommand;
        // The count is the whole expected record: 8 bytes for "\r\n~B\r\n\r\n", 2 for the CR LF
        // before the block, the block, and 4 for the closing "\r\n\r\n"; waiting for it before
        // reading keeps the comparison from seeing a partial record.
        ASSERT_TRUE(sim->WaitForBytes(8 + 2 + block.size() + 4));
        EXPECT_EQ(sim->Received(), "\r\n~B\r\n\r\n\r\n" + block + "\r\n\r\n");
        EXPECT_EQ(GlobalData.Emulation.Get(), c.emulationAfter);
        // Exactly one plain box, carrying the page's completion text, shows that "Set" reported
        // success.
        EXPECT_EQ(boxes.Texts(TBoxKind::Plain), std::vector<std::string>{"Finished!"});
        EXPECT_TRUE(frame->Btn_Set_Config->isEnabled());
    }
}

// What "Get" reads, "Set" writes back unchanged with the printing rows ticked as designed.
TEST_F(ConfigEndToEnd, GetThenSetSendsBackWhatWasRead) {
    Connect(Link::Pty);
    sim->OnLine("~B", Reply::Text(FirmwareReply('G')));
    // Offset Y is left to the simulator's default reply, which comes back as 0 in the block below.
    sim->OnLine("~S,OFFSETX", Reply::Text("7\r\n\r\n"));
    frame->Btn_Get_Config->click();
    // Clearing the record after "Get" leaves only the bytes of "Set" to compare.
    sim->ClearRecord();
    frame->Btn_Set_Config->click();
    // Firmware letter G gives the return command "~S,ESG"; every printing row carries the value
    // "Get" put into its control.
    const std::string block =
        "\r\n~S,ESA\r\n^H10\r\n^S4\r\n^O0\r\n^D1\r\n^AT\r\n^E18\r\n^G2\r\n^XSET,CODEPAGE,14\r\n"
        "~S,OFFSETX,7\r\n~S,OFFSETY,0\r\n\r\n~S,ESG\r\n";
    ASSERT_TRUE(sim->WaitForBytes(8 + 2 + block.size() + 4));
    EXPECT_EQ(sim->Received(), "\r\n~B\r\n\r\n\r\n" + block + "\r\n\r\n");
}

}  // namespace

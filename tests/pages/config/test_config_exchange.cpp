// "Get" and "Set" of the configuration page on the scripted fake port: the exact writes, the
// controls afterwards, and how each exchange ends (port closed, buttons on again) on every
// path, including a reply that is no number, a printer that cannot be reached and a second
// click while an exchange still runs.
#include "FakePortPage.h"

#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "printer/ConversionError.h"
#include "printer/TGlobalData.h"
#include "printer/VorlaPrinter.h"
#include "tests/support/FakePort.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Writes = std::vector<std::string>;

const Writes kGetWrites = {
    "\r\n^XGET,CONFIG\r\n\r\n", "\r\n^XSET,NETCONFIG\r\n\r\n", "\r\n~S,OFFSETX\r\n\r\n",
    "\r\n~S,OFFSETY\r\n\r\n",   "^XGET,LANGUAGE\r\n\r\n",      "^XGET,KEYBOARD\r\n\r\n",
};

class ConfigExchange : public FakePortPage {
protected:
    void SetUp() override {
        FakePortPage::SetUp();
        GlobalData.Emulation = "KVPL";
    }
    void TearDown() override { platform::SetEventPump(nullptr); }

    void ScriptGet(const std::string& offsetX, const std::string& offsetY) {
        port.ReplyTo("XGET,CONFIG", {"VR-310 Z2.005\r\n^H12\r\n^S6\r\n^O1\r\n^D0\r\n^AD\r\n^E7\r\n^Q120,4\r\n",
                                     "Serial port: 96,N,8,1\r\nCode Page: 850\r\n"});
        port.ReplyTo("XSET,NETCONFIG", {"^G2;^XCODEPAGE,14;^XSMARTBACKFEED,1;^XTOPOFFORM,3;^XBUZZER,1;^Y\r\n"});
        if (!offsetX.empty()) port.ReplyTo("OFFSETX", {offsetX});
        if (!offsetY.empty()) port.ReplyTo("OFFSETY", {offsetY});
        port.ReplyTo("XGET,LANGUAGE", {"5\r\n"});
        port.ReplyTo("XGET,KEYBOARD", {"13\r\n"});
    }

    bool ButtonsEnabled() const {
        return frame->Btn_Get_Config->isEnabled() && frame->Btn_Set_Config->isEnabled() &&
               frame->Btn_SelectAll->isEnabled() && frame->Btn_UnselectAll->isEnabled();
    }

};

TEST_F(ConfigExchange, GetSendsItsSixCommandsAndFillsTheControls) {
    ScriptGet(" -12 \r\n", "30\r\n");
    frame->Btn_Get_Config->click();

    EXPECT_EQ(port.Writes(), kGetWrites);
    const ControlStates expected = {
        {"Cbo_Simulation", "KZPL"},       {"Cbo_Darkness", "12"},         {"Cbo_Speed", "6"},
        {"Cbo_Stripper", "1 (Stripper On)"}, {"SpinEd_PerCut", "0"},     {"Cbo_PrintingMode", "Direct Thermal"},
        {"SpinEd_StopPos", "7"},          {"SpinEd_Length", "120"},       {"SpinEd_Gap", "4"},
        {"Cbo_AutoSensorMode", "Auto"},   {"Cbo_Codepage", "WINDOWS 1252"}, {"Cbo_SmartBack", "ON"},
        {"Cbo_TopOfForm", "3"},           {"Cbo_Buzzer", "ON"},           {"SpinEd_XOffset", "-12"},
        {"SpinEd_YOffset", "30"},         {"Cbo_LcdLang", "Simplified Chinese"}, {"Cbo_Keyboard", "Greek"},
    };
    EXPECT_EQ(StatesOf(*frame, expected), expected);
    EXPECT_EQ(GlobalData.Emulation.Get(), "KZPL");
    EXPECT_EQ(port.OpenCount(), 0);
    EXPECT_TRUE(ButtonsEnabled());
    EXPECT_FALSE(frame->IsBusy());
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(ConfigExchange, GetAsksForLanguageOnlyWhileItsLabelIsEnabled) {
    ScriptGet("0\r\n", "0\r\n");
    frame->Lbl_LcdLang->setEnabled(false);
    frame->Btn_Get_ConfigClick();
    Writes expected = kGetWrites;
    expected.erase(expected.begin() + 4);
    EXPECT_EQ(port.Writes(), expected);

    // The label's own state counts, not that of the tab around it.
    port.Clear();
    ScriptGet("0\r\n", "0\r\n");
    frame->Lbl_LcdLang->setEnabled(true);
    frame->Tab_Config->setEnabled(false);
    frame->Btn_Get_ConfigClick();
    EXPECT_EQ(port.Writes(), kGetWrites);
}

TEST_F(ConfigExchange, EmptyOffsetReplyLeavesTheOffset) {
    ScriptGet("", "");
    frame->SpinEd_XOffset->setValue(17);
    frame->SpinEd_YOffset->setValue(-3);
    frame->Btn_Get_ConfigClick();
    EXPECT_EQ(port.Writes(), kGetWrites);
    EXPECT_EQ(frame->SpinEd_XOffset->value(), 17);
    EXPECT_EQ(frame->SpinEd_YOffset->value(), -3);
}

// A configuration reply cut short (no "Code Page:" line) ends at the idle limit; what came is
// read and the exchange goes on.
TEST_F(ConfigExchange, TruncatedConfigReplyIsReadAsFarAsItCame) {
    port.ReplyTo("XGET,CONFIG", {"VR-310 E2.005\r\n^H3\r\n^S1"});
    port.ReplyTo("OFFSETX", {"4\r\n"});
    frame->Btn_Get_ConfigClick();
    EXPECT_EQ(port.Writes(), kGetWrites);
    EXPECT_EQ(ControlState(*frame, "Cbo_Darkness"), "3");
    EXPECT_EQ(ControlState(*frame, "Cbo_Speed"), "<none>");   // "1" is not a speed
    EXPECT_EQ(ControlState(*frame, "Cbo_Simulation"), "KEPL");
    EXPECT_EQ(frame->SpinEd_XOffset->value(), 4);
    EXPECT_TRUE(ButtonsEnabled());
}

// A bare CR LF as offset reply is no number: the exchange ends with the class library's
// error, but the port is closed and the menus and buttons come back.
TEST_F(ConfigExchange, OffsetThatIsNoNumberEndsGetButClosesThePort) {
    ScriptGet("\r\n", "30\r\n");
    try {
        frame->Btn_Get_ConfigClick();
        ADD_FAILURE() << "no conversion error";
    } catch (const ConversionError& e) {
        EXPECT_EQ(std::string(e.what()), "'' is not a valid integer value");
    }
    EXPECT_EQ(port.Writes(), Writes(kGetWrites.begin(), kGetWrites.begin() + 3));
    EXPECT_EQ(ControlState(*frame, "Cbo_Darkness"), "12");   // filled before the error
    EXPECT_EQ(port.OpenCount(), 0);
    EXPECT_TRUE(ButtonsEnabled());
    EXPECT_FALSE(frame->IsBusy());

    // The next press works again.
    port.Clear();
    ScriptGet("5\r\n", "6\r\n");
    frame->Btn_Get_ConfigClick();
    EXPECT_EQ(port.Writes(), kGetWrites);
    EXPECT_EQ(frame->SpinEd_XOffset->value(), 5);
}

TEST_F(ConfigExchange, NothingIsSentWhenThePrinterCannotBeReopened) {
    const struct {
        const char* name;
        std::function<void(testsupport::FakePort&)> setup;
    } cases[] = {
        {"nothing opened yet", [](testsupport::FakePort&) { SetLastConnection(LastConnectionRecord{}); }},
        {"device gone",
         [](testsupport::FakePort& p) {
             LastConnectionRecord record;
             record.Kind = 2;
             record.Name = "COM3";
             SetLastConnection(record);
             p.RejectOpen("COM3");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.setup(port);
        GlobalData.Emulation = "KVPL";
        frame->Chk_Simulation->setChecked(true);
        frame->Cbo_Simulation->setCurrentIndex(5);
        frame->CompletionText = "Finished!";

        frame->Btn_Get_ConfigClick();
        frame->Btn_Set_ConfigClick();
        EXPECT_TRUE(port.Writes().empty());
        EXPECT_EQ(port.OpenCount(), 0);
        EXPECT_TRUE(ButtonsEnabled());
        // Set does not report success, and the emulation stays what the printer speaks.
        ASSERT_EQ(boxes.Texts(TBoxKind::Plain).size(), 1u);
        EXPECT_NE(boxes.Texts(TBoxKind::Plain)[0], "Finished!");
        EXPECT_EQ(GlobalData.Emulation.Get(), "KVPL");
        boxes.boxes.clear();
    }
}

// The emulation the printer reports (or the one the user picks) decides the block's last
// command; the block goes out in one write after the "~B" question.
TEST_F(ConfigExchange, SetFramesTheTickedRowsByTheEmulation) {
    const struct {
        const char* firmwareReply;   // answer to ~B
        int simulationChoice;        // -1: Chk_Simulation unticked
        std::string returnCommand;
        std::string emulationAfter;
    } cases[] = {
        {"MODEL : VR-310\r\nF/W : Z1.00\r\n", -1, "\r\n~S,ESZ\r\n", "KZPL"},
        {"F/W : D1.00\r\n", -1, "\r\n~S,ESD\r\n", "KDPL"},
        {"F/W : E1.00\r\n", -1, "\r\n~S,ESE\r\n", "KEPL"},
        {"F/W : G1.00\r\n", -1, "\r\n~S,ESG\r\n", "KVPL"},
        {"F/W : T1.00\r\n", -1, "\r\n~S,ESL\r\n", "KPOS"},
        {"F/W : V1.00\r\n", -1, "\r\n~S,ESA\r\n", "Auto"},
        {"F/W : P1.00\r\n", -1, "\r\n~S,ESA\r\n", "KCPL"},     // KCPL has no return command of its own
        {"VR-310 Z2.005\r\n", -1, "\r\n~S,ESG\r\n", "KVPL"},  // no "F/W :": the current one stays
        {"", -1, "\r\n~S,ESG\r\n", "KVPL"},                   // no answer
        {"F/W : Z1.00\r\n", 5, "\r\n~S,ESL\r\n", "KPOS"},     // the user's choice wins
        {"F/W : Z1.00\r\n", 6, "\r\n~S,ESCPCL\r\n", "KCPCL"},
        {"F/W : Z1.00\r\n", 0, "\r\n~S,ESA\r\n", "Auto"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.firmwareReply) + " / " + std::to_string(c.simulationChoice));
        port.Clear();
        boxes.boxes.clear();
        GlobalData.Emulation = "KVPL";
        if (*c.firmwareReply) port.ReplyTo("~B", {c.firmwareReply});
        frame->Btn_UnselectAllClick();
        frame->Chk_Darkness->setChecked(true);
        frame->Cbo_Darkness->setCurrentIndex(10);
        frame->Chk_Speed->setChecked(true);
        frame->Cbo_Speed->setCurrentIndex(2);
        frame->Chk_Buzzer->setChecked(true);
        frame->Cbo_Buzzer->setCurrentIndex(1);
        frame->Chk_Simulation->setChecked(c.simulationChoice >= 0);
        if (c.simulationChoice >= 0) frame->Cbo_Simulation->setCurrentIndex(c.simulationChoice);
        frame->CompletionText = "Finished!";

        frame->Btn_Set_Config->click();

        EXPECT_EQ(port.Writes(),
                  (Writes{"\r\n~B\r\n\r\n",
                          "\r\n\r\n~S,ESA\r\n^H10\r\n^S4\r\n^XSET,BUZZER,1\r\n" + c.returnCommand + "\r\n\r\n"}));
        EXPECT_EQ(GlobalData.Emulation.Get(), c.emulationAfter);
        EXPECT_EQ(boxes.Texts(TBoxKind::Plain), (std::vector<std::string>{"Finished!"}));
        EXPECT_EQ(port.OpenCount(), 0);
        EXPECT_TRUE(ButtonsEnabled());
    }
}

TEST_F(ConfigExchange, SetThatCouldNotSendDoesNotReportSuccess) {
    port.ReplyTo("~B", {"F/W : Z1.00\r\n"});
    port.OnWrite([](testsupport::FakePort& p, const std::string& written) {
        if (written == "\r\n~B\r\n\r\n") p.Vanish();
    });
    frame->Chk_Simulation->setChecked(true);
    frame->Cbo_Simulation->setCurrentIndex(5);
    frame->CompletionText = "Finished!";
    frame->Btn_Set_ConfigClick();
    ASSERT_EQ(boxes.Texts(TBoxKind::Plain).size(), 1u);
    EXPECT_NE(boxes.Texts(TBoxKind::Plain)[0], "Finished!");
    EXPECT_EQ(port.Writes(), Writes{"\r\n~B\r\n\r\n"});
    EXPECT_EQ(GlobalData.Emulation.Get(), "KVPL");   // the chosen KPOS never reached the printer
    EXPECT_EQ(port.OpenCount(), 0);
    EXPECT_TRUE(ButtonsEnabled());
}

// The reads pump events, so a second click can arrive while an exchange runs: it must not
// start another exchange on the same port, and the first one ends normally.
TEST_F(ConfigExchange, SecondClickDuringAnExchangeIsIgnored) {
    ScriptGet("1\r\n", "2\r\n");
    int reentries = 0;
    platform::SetEventPump([&] {
        if (reentries++ == 0) {
            EXPECT_TRUE(frame->IsBusy());
            EXPECT_FALSE(frame->Btn_Set_Config->isEnabled());
            frame->Btn_Set_ConfigClick();
            frame->Btn_Get_ConfigClick();
        }
    });
    frame->Btn_Get_ConfigClick();
    platform::SetEventPump(nullptr);
    EXPECT_GT(reentries, 0);
    EXPECT_EQ(port.Writes(), kGetWrites);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_TRUE(ButtonsEnabled());
    EXPECT_FALSE(frame->IsBusy());
}

}  // namespace

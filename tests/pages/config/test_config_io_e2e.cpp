// The interface tab and the sensing menu end to end: the page, built offscreen, reads each
// interface sub-page from the printer simulator over a real pseudo-terminal (and Ethernet also
// over TCP on 127.0.0.1), then writes it back; the test checks every byte the printer received.
#include "SimulatorPage.h"

#include "printer/stDataInfo.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

using testsupport::Reply;

// Each test calls Prepare before it touches frame or sim, and a looping test calls it once per
// case, so no case sees another case's page, answers or message boxes.
class ConfigIoEndToEnd : public SimulatorPage {
protected:
    // A fresh page on a fresh simulator that answers the given lines.
    void Prepare(Link link, const std::vector<std::pair<std::string, std::string>>& answers) {
        // Connect runs before any answer is registered on sim and before the page is built, so
        // every scripted answer is in place before a button is clicked.
        Connect(link);
        // Each pair maps a command line the page sends to the text the simulator answers with.
        for (const auto& [line, reply] : answers) sim->OnLine(line, Reply::Text(reply));
        // Assigning a new page destroys the one left over from an earlier case.
        frame = std::make_unique<TXeConfigFrame>();
        // The Set checks expect exactly one plain box with this text, so it is set before any
        // click.
        frame->CompletionText = "Finished!";
        // The WiFi sub-page's tab starts hidden, as BuiltAsDesigned checks, so it is shown here;
        // otherwise the WiFi case could not bring it forward.
        frame->PageCtrl_IO->setTabVisible(frame->PageCtrl_IO->indexOf(frame->Tab_WiFi), true);
        // Boxes raised in an earlier case are cleared, so the box checks see only what this case
        // raised.
        boxes.boxes.clear();
    }
};

// Shared by the table case and WiFiGetFillsTheSubPage. The four key answers are 5, 10, 0 and 13
// characters long, and WiFiGetFillsTheSubPage expects each size and type to follow from that
// length.
const std::vector<std::pair<std::string, std::string>> kWiFiAnswers = {
    {"^NW,WVERSION", "WM-1.2\r\n"},
    {"^NW,WGETMAE", "1\r\n"},
    {"^NW,WGETCYC", "1\r\n"},
    {"^NW,WGETSSID", "Shop Floor\r\n"},
    {"^NW,WGETSY", "2\r\n"},
    {"^NW,WGETWEPAUTH", "0\r\n"},
    {"^NW,WGETWEPDK", "3\r\n"},
    {"^NW,WGETWEPK,1", "abcde\r\n"},
    {"^NW,WGETWEPK,2", "0123456789\r\n"},
    {"^NW,WGETWEPK,3", "\r\n"},
    {"^NW,WGETWEPK,4", "abcdefghijklm\r\n"},
    {"^NW,WGETPSKEM", "0\r\n"},
    {"^NW,WGETPSKY", "\r\n"},
};

// Each sub-page: what "Get" asks, and what "Set" then sends back from what was read.
TEST_F(ConfigIoEndToEnd, GetThenSetSendsBackWhatWasRead) {
    // One row per sub-page: the link, a pointer to the frame member that holds the tab, the
    // simulator's answers, and the exact bytes expected from Get and then from Set.
    const struct {
        const char* name;
        Link link;
        QWidget* TXeConfigFrame::*page;
        std::vector<std::pair<std::string, std::string>> answers;
        std::string getBytes;
        std::string setBytes;
    } cases[] = {
        {"COM", Link::Pty, &TXeConfigFrame::Tab_Com,
         {{"^XGET,CONFIG", "VR-310 G2.005\r\nSerial port: 19,E,7,2\r\nCode Page: 850\r\n"}},
         "\r\n^XGET,CONFIG\r\n\r\n", "\r\n^Y19,E,7,2\r\n\r\n"},
        {"Ethernet over the pty", Link::Pty, &TXeConfigFrame::Tab_Net,
         {{"^XSET,ALIAS", "Dock 7\r\n"}, {"^NS", "P,10.0.0.5,255.255.255.0,10.0.0.1,,,,,6101\r\n"}},
         "\r\n^XSET,ALIAS\r\n\r\n\r\n^NS\r\n\r\n",
         "\r\n^XSET,ALIAS,Dock 7\r\n^NSP,10.0.0.5,255.255.255.0,10.0.0.1,,,,,6101\r\n\r\n"},
        {"Ethernet over TCP", Link::Tcp, &TXeConfigFrame::Tab_Net,
         {{"^XSET,ALIAS", "Dock 8\r\n"}, {"^NS", "D,192.168.1.20,255.255.255.0,192.168.1.1,,,,,9100\r\n"}},
         "\r\n^XSET,ALIAS\r\n\r\n\r\n^NS\r\n\r\n",
         "\r\n^XSET,ALIAS,Dock 8\r\n^NSD,192.168.1.20,255.255.255.0,192.168.1.1,,,,,9100\r\n\r\n"},
        {"WiFi", Link::Pty, &TXeConfigFrame::Tab_WiFi, kWiFiAnswers,
         "\r\n^NW,WVERSION\r\n\r\n\r\n^NW,WGETMAE\r\n\r\n\r\n^NW,WGETCYC\r\n\r\n\r\n^NW,WGETSSID\r\n\r\n"
         "\r\n^NW,WGETSY\r\n\r\n\r\n^NW,WGETWEPAUTH\r\n\r\n\r\n^NW,WGETWEPDK\r\n\r\n"
         "\r\n^NW,WGETWEPK,1\r\n\r\n\r\n^NW,WGETWEPK,2\r\n\r\n\r\n^NW,WGETWEPK,3\r\n\r\n"
         "\r\n^NW,WGETWEPK,4\r\n\r\n\r\n^NW,WGETPSKEM\r\n\r\n\r\n^NW,WGETPSKY\r\n\r\n",
         // The printer's default key 3 is item "4", which goes back as 4.
         "\r\n^NW,WREBOOTB4SETTING\r\n\r\n"
         "\r\n^NW,WSETMAE,1\r\n^NW,WSETCYC,1\r\n^NW,WSETSSID,Shop Floor\r\n^NW,WSETSY,1\r\n^NW,WSETWEPAUTH,0\r\n"
         "^NW,WSETWEPDK,4\r\n^NW,WSETWEPK,1,abcde\r\n^NW,WSETWEPK,2,0123456789\r\n^NW,WSETWEPK,3,\r\n"
         "^NW,WSETWEPK,4,abcdefghijklm\r\n\r\n"
         "\r\n^NW,WPARSESUSPEND,2000\r\n~Z\r\n\r\n"},
        {"Bluetooth", Link::Pty, &TXeConfigFrame::Tab_BT,
         {{"^NW,BNICKNAME", "Vorla BT\r\n"}, {"^NW,BSSP", "0\r\n"}, {"^NW,BPINCODE", "4321\r\n"}},
         "\r\n^NW,BNICKNAME\r\n\r\n\r\n^NW,BSSP\r\n\r\n\r\n^NW,BPINCODE\r\n\r\n",
         "\r\n^NW,BNICKNAME,Vorla BT\r\n\r\n^NW,BSSP,0\r\n\r\n^NW,BPINCODE,4321\r\n\r\n"},
        {"Port Active", Link::Pty, &TXeConfigFrame::Tab_PortActive,
         {{"^XGET,CONFIG", "VR-310 G2.005\r\nPORT State L S E U B\r\n0 1 1 1 0\r\nCode Page: 850\r\n"}},
         "\r\n^XGET,CONFIG\r\n\r\n", "\r\n^XSET,PORTACTIVE,0,1,1,1,0\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Prepare(c.link, c.answers);
        // Dereferencing the member pointer on this case's frame picks the sub-page that the Get
        // and Set buttons act on.
        frame->PageCtrl_IO->setCurrentWidget(frame.get()->*c.page);

        frame->Btn_Get_IO->click();
        // The wait is for the expected byte count, e.g. 18 bytes for the COM case, and then the
        // whole record is compared, so any missing or changed byte fails the case.
        ASSERT_TRUE(sim->WaitForBytes(c.getBytes.size()));
        EXPECT_EQ(sim->Received(), c.getBytes);
        // The record is emptied, so the Set comparison sees only the bytes that the Set click
        // produced.
        sim->ClearRecord();

        frame->Btn_Set_IO->click();
        ASSERT_TRUE(sim->WaitForBytes(c.setBytes.size()));
        EXPECT_EQ(sim->Received(), c.setBytes);
        // A finished Set leaves exactly one plain box with the completion text and the page no
        // longer busy.
        EXPECT_EQ(boxes.Texts(TBoxKind::Plain), std::vector<std::string>{"Finished!"});
        EXPECT_FALSE(frame->IsBusy());
    }
}

TEST_F(ConfigIoEndToEnd, WiFiGetFillsTheSubPage) {
    Prepare(Link::Pty, kWiFiAnswers);
    // Both tab controls are set, so the WiFi sub-page is the one on show when the optional
    // screenshot below is taken.
    frame->PageCtrl_Main->setCurrentWidget(frame->Tab_IO);
    frame->PageCtrl_IO->setCurrentWidget(frame->Tab_WiFi);
    frame->Btn_Get_IO->click();

    // WGETSY 2 shows as WEP, and WGETWEPDK 3 shows as default key 4. Key 1, abcde with 5
    // characters, shows as 40 Bits ASCII, and the empty key 3 shows as Disable, with no type
    // checked.
    const ControlStates expected = {
        {"Cbo_ModuleActive", "Enable"}, {"Cbo_CountryCode", "EU (ETSI)"}, {"Cbo_Security", "WEP"},
        {"Cbo_Authentication", "Open System"}, {"Cbo_DefaultKey", "4"},  {"Cbo_KeySize_1", "40 Bits"},
        {"Cbo_KeyType_1", "ASCII"},   {"Cbo_KeySize_2", "40 Bits"},      {"Cbo_KeyType_2", "HEX"},
        {"Cbo_KeySize_3", "Disable"}, {"Cbo_KeySize_4", "104 Bits"},     {"Cbo_KeyType_4", "ASCII"},
    };
    EXPECT_EQ(StatesOf(*frame, expected), expected);
    EXPECT_EQ(FromQ(frame->Ed_SSID->text()), "Shop Floor");
    EXPECT_TRUE(frame->Ed_WepKey_1->isEnabled());
    EXPECT_FALSE(frame->Ed_PSK->isEnabled());
    EXPECT_TRUE(boxes.boxes.empty());

    // For a look by eye: MORVIN_SCREENS=<folder> saves the filled tab there.
    if (const char* folder = std::getenv("MORVIN_SCREENS")) {
        frame->resize(762, 503);
        frame->grab().save(QString::fromLocal8Bit(folder) + "/config-io.png");
    }
}

// The header names L S E U B and the values are 1 1 0 1 1, so LPT and Bluetooth read as 1 and
// Ethernet as 0, which the Ethernet box shows as OFF.
TEST_F(ConfigIoEndToEnd, PortActiveGetSetsTheRecordToo) {
    Prepare(Link::Pty, {{"^XGET,CONFIG", "PORT State L S E U B\r\n1 1 0 1 1\r\nCode Page: 850\r\n"}});
    // The shared record is reset first, so the values checked below can only have come from this
    // Get.
    DataInfo.PntIO = stPntIO{};
    frame->PageCtrl_IO->setCurrentWidget(frame->Tab_PortActive);
    frame->Btn_Get_IO->click();
    EXPECT_EQ(DataInfo.PntIO.PortActive_LPT, 1);
    EXPECT_EQ(DataInfo.PntIO.PortActive_Ethernet, 0);
    EXPECT_EQ(DataInfo.PntIO.PortActive_Bluetooth, 1);
    EXPECT_EQ(ControlState(*frame, "Cbo_Ethernet"), "OFF");
}

TEST_F(ConfigIoEndToEnd, SensingChoiceReachesThePrinter) {
    // Sensing is checked over both links with no scripted answers; the Close item sends
    // WHENTOSENSING,2 and raises no box.
    for (Link link : {Link::Pty, Link::Tcp}) {
        SCOPED_TRACE(LinkName(link));
        Prepare(link, {});
        frame->MItm_SensingClose->trigger();
        const std::string bytes = "\r\n^XSET,WHENTOSENSING,2\r\n\r\n";
        ASSERT_TRUE(sim->WaitForBytes(bytes.size()));
        EXPECT_EQ(sim->Received(), bytes);
        EXPECT_TRUE(boxes.boxes.empty());
    }
}

}  // namespace

// The configuration page's small control rules and its sensing menu: the four sensing
// commands byte for byte, the WiFi security fields that each mode enables, and the Enter
// commit of the tear-off and offset spin edits driven by real key events.
#include "FakePortPage.h"

#include <QAction>
#include <QInputDevice>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using Writes = std::vector<std::string>;

class ConfigControls : public FakePortPage {
protected:
    // A key press makes the application create its default keyboard, which must go while the
    // application's device list still exists (the list ends before the application at exit).
    void TearDown() override { delete QInputDevice::primaryKeyboard(); }
};

TEST_F(ConfigControls, SensingMenuSendsOneLineAndSaysNothing) {
    const struct {
        QAction* TXeConfigFrame::*item;
        const char* bytes;
    } cases[] = {
        {&TXeConfigFrame::MItm_SensingNone, "\r\n^XSET,WHENTOSENSING,0\r\n\r\n"},
        {&TXeConfigFrame::MItm_SensingOn, "\r\n^XSET,WHENTOSENSING,1\r\n\r\n"},
        {&TXeConfigFrame::MItm_SensingClose, "\r\n^XSET,WHENTOSENSING,2\r\n\r\n"},
        {&TXeConfigFrame::MItm_SensingAll, "\r\n^XSET,WHENTOSENSING,3\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        port.Clear();
        (frame.get()->*c.item)->trigger();
        EXPECT_EQ(port.Writes(), Writes{c.bytes});
        EXPECT_EQ(port.OpenCount(), 0);
        EXPECT_FALSE(frame->IsBusy());
        EXPECT_TRUE(frame->Btn_AutoSensing->isEnabled());
    }
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(FromQ(frame->MItm_SensingAll->text()),
              "when the printer is turned on or when the printer cover is closed");
}

TEST_F(ConfigControls, SensingButtonOpensTheMenuWithoutSending) {
    frame->show();
    frame->Btn_AutoSensing->click();
    EXPECT_TRUE(frame->Menu_sensing->isVisible());
    frame->Menu_sensing->hide();
    EXPECT_TRUE(port.Writes().empty());
}

TEST_F(ConfigControls, SensingWithoutAPrinterSendsNothing) {
    port.RejectOpen("COM3");
    frame->MItm_SensingOn->trigger();
    EXPECT_TRUE(port.Writes().empty());
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(ConfigControls, SensingWaitsForNoExchangeOfThePage) {
    // A sensing choice that arrives while another exchange of the page runs is dropped.
    port.ReplyTo("XGET,CONFIG", {"Serial port: 96,N,8,1\r\n"});
    port.OnWrite([this](testsupport::FakePort&, const std::string& written) {
        if (written.find("XGET,CONFIG") != std::string::npos) frame->MItm_SensingAll->trigger();
    });
    frame->PageCtrl_IO->setCurrentWidget(frame->Tab_Com);
    frame->Btn_Get_IO->click();
    EXPECT_EQ(port.Writes(), Writes{"\r\n^XGET,CONFIG\r\n\r\n"});
}

// Which security fields each mode switches on; no selection leaves them as they were.
TEST_F(ConfigControls, SecurityModeEnablesItsFields) {
    const std::vector<QWidget*> wep = {
        frame->Cbo_Authentication, frame->Lbl_Authentication, frame->Lbl_DefaultKey, frame->Cbo_DefaultKey,
        frame->Lbl_WepKey_1, frame->Cbo_KeySize_1, frame->Ed_WepKey_1, frame->Cbo_KeyType_1,
        frame->Lbl_WepKey_2, frame->Cbo_KeySize_2, frame->Ed_WepKey_2, frame->Cbo_KeyType_2,
        frame->Lbl_WepKey_3, frame->Cbo_KeySize_3, frame->Ed_WepKey_3, frame->Cbo_KeyType_3,
        frame->Lbl_WepKey_4, frame->Cbo_KeySize_4, frame->Ed_WepKey_4, frame->Cbo_KeyType_4};
    const std::vector<QWidget*> psk = {frame->Lbl_PSK, frame->Ed_PSK};
    auto allEnabled = [](const std::vector<QWidget*>& group, bool enabled) {
        for (QWidget* w : group)
            if (w->isEnabled() != enabled) return false;
        return true;
    };
    const struct {
        int index;
        bool wepBefore, pskBefore;
        bool wepAfter, pskAfter;
    } cases[] = {
        {0, true, true, false, false},   {1, false, true, true, false},   {2, true, false, false, true},
        {3, true, false, false, true},   {-1, true, false, true, false},  {-1, false, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        for (QWidget* w : wep) w->setEnabled(c.wepBefore);
        for (QWidget* w : psk) w->setEnabled(c.pskBefore);
        frame->Cbo_Security->setCurrentIndex(c.index);
        frame->Cbo_SecurityChange();
        EXPECT_TRUE(allEnabled(wep, c.wepAfter));
        EXPECT_TRUE(allEnabled(psk, c.pskAfter));
    }
}

TEST_F(ConfigControls, SecurityHandlerRunsOnTheUsersChoiceOnly) {
    frame->Ed_PSK->setEnabled(true);
    frame->Cbo_Security->setCurrentIndex(1);   // by code: no handler
    EXPECT_TRUE(frame->Ed_PSK->isEnabled());
    emit frame->Cbo_Security->activated(1);    // the user's choice
    EXPECT_FALSE(frame->Ed_PSK->isEnabled());
    EXPECT_TRUE(frame->Ed_WepKey_2->isEnabled());
}

void SendKey(QObject* target, QEvent::Type type, int key, const QString& text) {
    QKeyEvent event(type, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &event);
}

// Types text into a spin edit's field and presses and releases Enter on the spin edit.
void TypeAndEnter(QSpinBox* spin, const std::string& text, bool press = true) {
    if (auto* edit = spin->findChild<QLineEdit*>()) edit->setText(ToQ(text));
    if (press) SendKey(spin, QEvent::KeyPress, Qt::Key_Return, "\r");
    SendKey(spin, QEvent::KeyRelease, Qt::Key_Return, "\r");
}

TEST_F(ConfigControls, EnterCommitsTheTypedNumberClamped) {
    const struct {
        const char* name;
        QSpinBox* TXeConfigFrame::*spin;
        std::string TXeConfigFrame::*typed;
        std::string text;
        int value;
        std::string typedAfter;
    } cases[] = {
        {"tear-off above range", &TXeConfigFrame::SpinEd_StopPos, &TXeConfigFrame::TypedStopPosText, "55", 40, "55"},
        {"tear-off in range", &TXeConfigFrame::SpinEd_StopPos, &TXeConfigFrame::TypedStopPosText, "12", 12, "12"},
        {"offset below range", &TXeConfigFrame::SpinEd_XOffset, &TXeConfigFrame::TypedXOffsetText, "-500", -400,
         "-500"},
        {"offset negative", &TXeConfigFrame::SpinEd_YOffset, &TXeConfigFrame::TypedYOffsetText, "-25", -25, "-25"},
        {"empty field", &TXeConfigFrame::SpinEd_XOffset, &TXeConfigFrame::TypedXOffsetText, "", 0, "0"},
        {"lone minus", &TXeConfigFrame::SpinEd_YOffset, &TXeConfigFrame::TypedYOffsetText, "-", 0, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QSpinBox* spin = frame.get()->*c.spin;
        spin->setValue(7);
        TypeAndEnter(spin, c.text);
        EXPECT_EQ(spin->value(), c.value);
        EXPECT_EQ(frame.get()->*c.typed, c.typedAfter);
    }
}

TEST_F(ConfigControls, EnterReleaseUsesTheTextOfTheLastPressThere) {
    // Nothing was pressed in the vertical offset yet: its stored text is empty, giving 0.
    frame->SpinEd_YOffset->setValue(30);
    TypeAndEnter(frame->SpinEd_YOffset, "25", false);
    EXPECT_EQ(frame->SpinEd_YOffset->value(), 0);
    EXPECT_EQ(frame->TypedYOffsetText, "0");

    // The tear-off position starts with "0" stored; a press stores, a later release converts.
    TypeAndEnter(frame->SpinEd_StopPos, "9");
    TypeAndEnter(frame->SpinEd_StopPos, "30", false);
    EXPECT_EQ(frame->SpinEd_StopPos->value(), 9);

    // Other keys store nothing.
    SendKey(frame->SpinEd_StopPos, QEvent::KeyPress, Qt::Key_5, "5");
    EXPECT_EQ(frame->TypedStopPosText, "9");
}

}  // namespace

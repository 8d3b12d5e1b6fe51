// The configuration page's small rules that keep controls in step while the user edits them
// (WiFi security fields, the Enter commit of three spin edits) and the sensing menu, which
// tells the printer when to sense its media by itself.
#include "pages/config/TXeConfigFrame.h"

#include "pages/config/FrameParts.h"
#include "printer/ConversionError.h"
#include "printer/VorlaPrinter.h"
#include "gui/ExchangeGuard.h"
#include "gui/GuiText.h"

#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>

using namespace configpage;

// ---------------------------------------------------------------------------------------
// WiFi security

void TXeConfigFrame::Cbo_SecurityChange() {
    const std::string security = ItemText(Cbo_Security);
    bool wep = false;
    bool psk = false;
    if (security == "WEP")
        wep = true;
    else if (security == "WPA-PSK" || security == "WPA2-PSK")
        psk = true;
    else if (security != "None")
        return;   // no selection (or an unknown item): the fields stay as they are
    for (QWidget* w : std::initializer_list<QWidget*>{
             Cbo_Authentication, Lbl_Authentication, Lbl_DefaultKey, Cbo_DefaultKey, Lbl_WepKey_1, Cbo_KeySize_1,
             Ed_WepKey_1, Cbo_KeyType_1, Lbl_WepKey_2, Cbo_KeySize_2, Ed_WepKey_2, Cbo_KeyType_2, Lbl_WepKey_3,
             Cbo_KeySize_3, Ed_WepKey_3, Cbo_KeyType_3, Lbl_WepKey_4, Cbo_KeySize_4, Ed_WepKey_4, Cbo_KeyType_4})
        w->setEnabled(wep);
    Lbl_PSK->setEnabled(psk);
    Ed_PSK->setEnabled(psk);
}

// ---------------------------------------------------------------------------------------
// Sensing

void TXeConfigFrame::Btn_AutoSensingClick() { Menu_sensing->popup(QCursor::pos()); }

void TXeConfigFrame::MItm_SensingNoneClick() { SendSensing(0); }
void TXeConfigFrame::MItm_SensingOnClick() { SendSensing(1); }
void TXeConfigFrame::MItm_SensingCloseClick() { SendSensing(2); }
void TXeConfigFrame::MItm_SensingAllClick() { SendSensing(3); }

// One line, no reply, no message; menus and buttons stay as they are.
void TXeConfigFrame::SendSensing(int when) {
    VorlaPrinter& printer = UnitPrinter();
    ExchangeGuard guard(busy_, printer, nullptr);
    if (!guard.Acquired()) return;
    if (printer.ReopenLastPort() != 1) return;
    printer.SendCommand("\r\n^XSET,WHENTOSENSING," + IntToText(when) + "\r\n");
}

// ---------------------------------------------------------------------------------------
// Enter commit of the tear-off and offset spin edits

void TXeConfigFrame::EnterPressed(QSpinBox* spin, std::string& typed, char key) {
    if (key == '\r') typed = FromQ(spin->text());
}

void TXeConfigFrame::EnterReleased(QSpinBox* spin, std::string& typed, int key) {
    if (key != 13) return;
    int value = 0;
    try {
        value = StrToInt(typed);
    } catch (const ConversionError&) {
        typed = "0";
        value = 0;
    }
    spin->setValue(value);   // clamped into the spin edit's range
}

void TXeConfigFrame::SpinEd_StopPosKeyPress(char key) { EnterPressed(SpinEd_StopPos, TypedStopPosText, key); }
void TXeConfigFrame::SpinEd_XOffsetKeyPress(char key) { EnterPressed(SpinEd_XOffset, TypedXOffsetText, key); }
void TXeConfigFrame::SpinEd_YOffsetKeyPress(char key) { EnterPressed(SpinEd_YOffset, TypedYOffsetText, key); }
void TXeConfigFrame::SpinEd_StopPosKeyUp(int key) { EnterReleased(SpinEd_StopPos, TypedStopPosText, key); }
void TXeConfigFrame::SpinEd_XOffsetKeyUp(int key) { EnterReleased(SpinEd_XOffset, TypedXOffsetText, key); }
void TXeConfigFrame::SpinEd_YOffsetKeyUp(int key) { EnterReleased(SpinEd_YOffset, TypedYOffsetText, key); }

// Key presses and releases of the three spin edits, before the spin edit handles them.
bool TXeConfigFrame::eventFilter(QObject* watched, QEvent* event) {
    const bool press = event->type() == QEvent::KeyPress;
    if (!press && event->type() != QEvent::KeyRelease) return QFrame::eventFilter(watched, event);
    const auto* keyEvent = static_cast<const QKeyEvent*>(event);
    const bool enter = keyEvent->key() == Qt::Key_Return || keyEvent->key() == Qt::Key_Enter;
    struct Handlers {
        QObject* spin;
        void (TXeConfigFrame::*keyPress)(char);
        void (TXeConfigFrame::*keyUp)(int);
    };
    for (const Handlers& h : {Handlers{SpinEd_StopPos, &TXeConfigFrame::SpinEd_StopPosKeyPress,
                                       &TXeConfigFrame::SpinEd_StopPosKeyUp},
                              Handlers{SpinEd_XOffset, &TXeConfigFrame::SpinEd_XOffsetKeyPress,
                                       &TXeConfigFrame::SpinEd_XOffsetKeyUp},
                              Handlers{SpinEd_YOffset, &TXeConfigFrame::SpinEd_YOffsetKeyPress,
                                       &TXeConfigFrame::SpinEd_YOffsetKeyUp}}) {
        if (watched != h.spin) continue;
        if (press) {
            const QString text = keyEvent->text();
            const char key = enter ? '\r' : text.size() == 1 ? text.at(0).toLatin1() : '\0';
            (this->*h.keyPress)(key);
        } else if (!keyEvent->isAutoRepeat()) {
            (this->*h.keyUp)(enter ? 13 : 0);
        }
        break;
    }
    return QFrame::eventFilter(watched, event);
}

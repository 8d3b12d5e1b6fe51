// The page's edit fields as a user meets them: a pasted line break never reaches a command,
// typing stops at a field's limit while values the program sets stay whole, and spin edits
// take any typed number and clamp it on Enter or when the field is left.
#include "FakePortPage.h"

#include "tests/support/GuiCodePageScope.h"

#include <QClipboard>
#include <QComboBox>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <cstdio>
#include <cstdlib>

namespace {

using Writes = std::vector<std::string>;

void Key(QWidget* target, int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, key, modifiers, text);
        QCoreApplication::sendEvent(target, &event);
    }
}

void Type(QWidget* target, const QString& text) {
    for (QChar c : text) Key(target, c.toUpper().unicode(), Qt::NoModifier, c);
}

void Paste(QWidget* target, const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    Key(target, Qt::Key_V, Qt::ControlModifier, QString());
}

// Text an input method brings in at once.
void Commit(QWidget* target, const QString& text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(target, &event);
}

void Leave(QWidget* target) {
    QFocusEvent event(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(target, &event);
}

class ConfigEdits : public FakePortPage {
protected:
    void SetUp() override {
        FakePortPage::SetUp();
        frame->CompletionText = "Finished!";
        frame->PageCtrl_IO->setTabVisible(frame->PageCtrl_IO->indexOf(frame->Tab_WiFi), true);
    }
};

TEST_F(ConfigEdits, APastedLineBreakNeverReachesACommand) {
    frame->PageCtrl_IO->setCurrentWidget(frame->Tab_Net);
    for (auto [edit, text] : {std::pair{frame->Ed_IP, "10.0.0.5"}, std::pair{frame->Ed_SubMask, "255.0.0.0"},
                              std::pair{frame->Ed_Gateway, "10.0.0.1"}})
        edit->setText(text);
    frame->RBtn_StaticIP->setChecked(true);
    frame->SpinEd_NetPort->setValue(9100);
    Paste(frame->Ed_Alias, "Dock\r\n~Z");
    EXPECT_EQ(frame->Ed_Alias->text(), "Dock~Z");
    frame->Btn_Set_IO->click();
    EXPECT_EQ(port.Writes(), Writes{"\r\n^XSET,ALIAS,Dock~Z\r\n^NSP,10.0.0.5,255.0.0.0,10.0.0.1,,,,,9100\r\n\r\n"});
}

TEST_F(ConfigEdits, EveryEditOfThePageTakesPastedTextOnOneLine) {
    int edits = 0;
    for (QLineEdit* edit : frame->findChildren<QLineEdit*>()) {
        if (edit->isReadOnly() || qobject_cast<QAbstractSpinBox*>(edit->parentWidget())) continue;
        SCOPED_TRACE(edit->objectName().toStdString() + " in " + edit->parentWidget()->objectName().toStdString());
        edit->setEnabled(true);
        edit->clear();
        Paste(edit, "A\r\nB\n");
        Commit(edit, "\rC");
        EXPECT_EQ(edit->text(), "ABC");
        ++edits;
    }
    EXPECT_GE(edits, 18);   // the text fields and the port-activity boxes
}

TEST_F(ConfigEdits, TypingStopsAtTheLimitInBytesOfTheCodePage) {
    const struct {
        const char* codePage;
        QLineEdit* TXeConfigFrame::*edit;
        QString before;
        QString paste;
        QString after;
    } cases[] = {
        {"CP1252", &TXeConfigFrame::Ed_Alias, "", "ABCDEFGHIJKLMNOPQRS", "ABCDEFGHIJKLMNOP"},
        {"CP1252", &TXeConfigFrame::Ed_Alias, "Dock", "\r\n0123456789ABCDEF", "Dock0123456789AB"},
        {"CP1252", &TXeConfigFrame::Ed_PinCode, "12", "345", "1234"},
        {"CP932", &TXeConfigFrame::Ed_Alias, "", QString::fromUtf8("ラベルラベルラベルラベル"),
         QString::fromUtf8("ラベルラベルラベ")},
        {"CP932", &TXeConfigFrame::Ed_Alias, "ABCDEFGHIJKLMNO", QString::fromUtf8("ラ"), "ABCDEFGHIJKLMNO"},
        {"CP1252", &TXeConfigFrame::Ed_PSK, QString(63, u'7'), "8", QString(63, u'7')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePage + (" " + c.paste.toStdString()));
        testsupport::GuiCodePageScope codePage(c.codePage);
        QLineEdit* edit = frame.get()->*c.edit;
        edit->setEnabled(true);
        edit->setText(c.before);
        edit->end(false);
        Paste(edit, c.paste);
        EXPECT_EQ(edit->text(), c.after);
    }
    // One key at a time stops there too.
    frame->Ed_PinCode->clear();
    Type(frame->Ed_PinCode, "123456");
    EXPECT_EQ(frame->Ed_PinCode->text(), "1234");
}

// Each field with a maximum, typed one key at a time past it: the field keeps the maximum and
// "Set" sends that, where a longer entry would have gone out whole (alias, SSID, key) or been
// refused after all the typing (an address of 16 characters, a PIN of 5 digits).
TEST_F(ConfigEdits, TypingPastAFieldsMaximumKeepsTheMaximumAndSetSendsIt) {
    // Valid entries for every field that a page's "Set" checks, so only the typed one varies.
    frame->Ed_Alias->setText("Dock");
    frame->Ed_IP->setText("10.0.0.5");
    frame->Ed_SubMask->setText("255.0.0.0");
    frame->Ed_Gateway->setText("10.0.0.1");
    frame->Ed_SSID->setText("Store");
    frame->Cbo_Security->setCurrentIndex(2);   // WPA-PSK: the key field is enabled
    frame->Cbo_SecurityChange();
    frame->Ed_PSK->setText("12345678");
    frame->Ed_Name->setText("Printer");
    frame->Ed_PinCode->setText("0000");
    const std::string ssid33 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456";
    const std::string key64(64, 'k');
    const struct {
        QWidget* TXeConfigFrame::*page;
        QLineEdit* TXeConfigFrame::*edit;
        std::string typed;
        std::string kept;
        std::string sent;   // the line of the block that carries the field
    } cases[] = {
        {&TXeConfigFrame::Tab_Net, &TXeConfigFrame::Ed_Alias, "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOP",
         "^XSET,ALIAS,ABCDEFGHIJKLMNOP\r\n"},
        {&TXeConfigFrame::Tab_Net, &TXeConfigFrame::Ed_IP, "192.168.100.2001", "192.168.100.200",
         "^NSD,192.168.100.200,255.0.0.0,10.0.0.1,"},
        {&TXeConfigFrame::Tab_Net, &TXeConfigFrame::Ed_SubMask, "255.255.255.0000", "255.255.255.000",
         "^NSD,10.0.0.5,255.255.255.000,10.0.0.1,"},
        {&TXeConfigFrame::Tab_Net, &TXeConfigFrame::Ed_Gateway, "192.168.100.2541", "192.168.100.254",
         "^NSD,10.0.0.5,255.0.0.0,192.168.100.254,"},
        {&TXeConfigFrame::Tab_WiFi, &TXeConfigFrame::Ed_SSID, ssid33, ssid33.substr(0, 32),
         "^NW,WSETSSID," + ssid33.substr(0, 32) + "\r\n"},
        {&TXeConfigFrame::Tab_WiFi, &TXeConfigFrame::Ed_PSK, key64, key64.substr(0, 63),
         "^NW,WSETPSKY," + key64.substr(0, 63) + "\r\n"},
        {&TXeConfigFrame::Tab_BT, &TXeConfigFrame::Ed_PinCode, "12345", "1234", "^NW,BPINCODE,1234\r\n"},
    };
    for (const auto& c : cases) {
        QLineEdit* edit = frame.get()->*c.edit;
        SCOPED_TRACE(edit->objectName().toStdString());
        const QString before = edit->text();
        edit->clear();
        Type(edit, QString::fromStdString(c.typed));
        EXPECT_EQ(edit->text().toStdString(), c.kept);

        frame->PageCtrl_IO->setCurrentWidget(frame.get()->*c.page);
        port.Clear();
        boxes.boxes.clear();
        frame->Btn_Set_IO->click();
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Finished!"});
        std::string written;
        for (const std::string& w : port.Writes()) written += w;
        EXPECT_NE(written.find(c.sent), std::string::npos) << written;
        edit->setText(before);
    }
}

TEST_F(ConfigEdits, AKeyReadFromThePrinterGoesBackWhole) {
    // A 64-digit key is a WPA key given as hex; the field's limit is for typing only.
    const std::string key(64, 'A');
    frame->PageCtrl_IO->setCurrentWidget(frame->Tab_WiFi);
    port.ReplyTo("WVERSION", {"V1\r\n"});
    port.ReplyTo("WGETSY", {"4\r\n"});
    port.ReplyTo("WGETPSKY", {key + "\r\n"});
    frame->Btn_Get_IO->click();
    EXPECT_EQ(frame->Ed_PSK->text().toStdString(), key);

    port.Clear();
    frame->Btn_Set_IO->click();
    const Writes writes = port.Writes();
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_NE(writes[1].find("^NW,WSETPSKY," + key + "\r\n"), std::string::npos) << writes[1];
}

TEST_F(ConfigEdits, SpinEditsTakeTheTypedNumberAndClampIt) {
    const struct {
        const char* what;
        QSpinBox* TXeConfigFrame::*spin;
        QString typed;
        bool enter;   // else the field is left
        int value;
    } cases[] = {
        {"tear-off 55, Enter", &TXeConfigFrame::SpinEd_StopPos, "55", true, 40},
        {"tear-off 55, left", &TXeConfigFrame::SpinEd_StopPos, "55", false, 40},
        {"offset -500, Enter", &TXeConfigFrame::SpinEd_XOffset, "-500", true, -400},
        {"offset 1234, left", &TXeConfigFrame::SpinEd_YOffset, "1234", false, 400},
        {"labels per cut above range", &TXeConfigFrame::SpinEd_PerCut, "99999", true, 32767},
        {"network port below range", &TXeConfigFrame::SpinEd_NetPort, "80", false, 500},
        {"tear-off in range", &TXeConfigFrame::SpinEd_StopPos, "12", true, 12},
        {"letters are refused", &TXeConfigFrame::SpinEd_StopPos, "1x5", true, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QSpinBox* spin = frame.get()->*c.spin;
        spin->setValue(spin->minimum() < 0 ? 0 : spin->minimum() + 1);
        spin->selectAll();
        Type(spin, c.typed);
        if (c.enter)
            Key(spin, Qt::Key_Return, Qt::NoModifier, "\r");
        else
            Leave(spin);
        EXPECT_EQ(spin->value(), c.value);
        EXPECT_EQ(spin->text().toInt(), c.value);
    }
    // A pasted number loses its line break.
    frame->SpinEd_PerCut->selectAll();
    Paste(frame->SpinEd_PerCut, "1\r\n2");
    Key(frame->SpinEd_PerCut, Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(frame->SpinEd_PerCut->value(), 12);
}

}  // namespace

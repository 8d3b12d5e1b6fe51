// Texts the printer sends come back to it unchanged when the user leaves them alone, whatever
// the code page makes of their bytes.
#include "FakePortPage.h"

#include "tests/support/GuiCodePageScope.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace {

using Writes = std::vector<std::string>;

TEST_F(FakePortPage, EthernetGetThenSetWritesTheAliasAsItWasRead) {
    const struct {
        const char* codePage;
        std::string alias;
    } cases[] = {
        {"CP1252", "\xC5\x81odz"},            // UTF-8 bytes with one undefined in the code page
        {"CP1251", "\xCF\xF0\xE8\xED\xF2\xE5\xF0\x98"},
        {"CP932", "\x83\x89\x83\x78\x83\x8B\x81"},   // ends in half a pair
        {"UTF-8", "\xEF\xBB\xBF" "Dock"},   // begins with a byte-order mark
        {"GB18030", "\x84\x31\x95\x33" "Dock"},
    };
    frame->CompletionText = "Finished!";
    frame->PageCtrl_IO->setCurrentWidget(frame->Tab_Net);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePage);
        testsupport::GuiCodePageScope codePage(c.codePage);
        port.Clear();
        port.ReplyTo("XSET,ALIAS", {c.alias + "\r\n"});
        port.ReplyTo("^NS", {"P,10.0.0.5,255.0.0.0,10.0.0.1,,,,,6101\r\n"});
        frame->Btn_Get_IO->click();
        port.Clear();
        frame->Btn_Set_IO->click();
        EXPECT_EQ(port.Writes(),
                  Writes{"\r\n^XSET,ALIAS," + c.alias + "\r\n^NSP,10.0.0.5,255.0.0.0,10.0.0.1,,,,,6101\r\n\r\n"});
    }
}

}  // namespace

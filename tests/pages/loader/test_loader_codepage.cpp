// Object names in the printer's memory go back to it byte for byte, also bytes the code page
// leaves undefined or pairs that are no characters.
#include "LoaderPageFixture.h"

#include "pages/loader/LoaderDirectory.h"
#include "tests/support/GuiCodePageScope.h"

#include <QPushButton>

namespace {

using Texts = std::vector<std::string>;

TEST_F(LoaderPage, DeleteFileSendsTheNameThePrinterSent) {
    const struct {
        const char* codePage;
        std::string name;
    } cases[] = {
        {"CP1252", "A\x81" "B"},          // undefined in the code page
        {"CP1252", "\x8D\x8F\x90\x9D"},
        {"CP1251", "\xCC\xE5\xF2\xEA\xE0\x98"},
        {"CP932", "\x95\x5C\x8E\xA6"},   // a pair whose second byte is a backslash
        {"CP932", "X\x81" "1\xA0\xFD"},   // a lead byte before a digit, bytes that start nothing
        {"CP932", "\xEE\xEF"},            // a character the code page also holds elsewhere
        {"CP949", "\xA2\xE8"},            // a pair in range that names no character
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.codePage) + " " + c.name);
        testsupport::GuiCodePageScope codePage(c.codePage);
        port.Clear();
        port.ReplyTo("~MDIR", {"\r\n" + c.name + "  LBL  1 KB\r\n"});
        frame->Btn_Refresh->click();
        port.Clear();
        frame->TreeView1->setCurrentItem(frame->TreeRoot(0)->child(0));
        frame->Btn_Del->click();
        ASSERT_FALSE(port.Writes().empty());
        EXPECT_EQ(port.Writes()[0], "\r\n~MDELF," + c.name + "\r\n\r\n\r\n");
    }
}

}  // namespace

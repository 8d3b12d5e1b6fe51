// Language files in the code page of the machine's locale show their texts as written: the
// program takes the code page from the locale as it starts.
#include "pages/config/TXeConfigFrame.h"
#include "shell/ProgramEntry.h"
#include "tests/shell/StartupTestSupport.h"
#include "tests/support/GuiCodePageScope.h"

#include <QAction>
#include <QLabel>
#include <QMenu>

namespace {

class LanguageCodePage : public startuptest::ToolFolder {
protected:
    LanguageCodePage() : ToolFolder("MorvinConfig") {}
};

TEST_F(LanguageCodePage, FilesInTheLocalesCodePageShowTheirTexts) {
    const struct {
        const char* locale;
        std::string file;
        QString name, file_, open, darkness;
    } cases[] = {
        {"ru_RU.UTF-8",
         "[Main]\r\nName=\xD0\xF3\xF1\xF1\xEA\xE8\xE9\r\n[Common]\r\nFile=\xD4\xE0\xE9\xEB\r\nOpen=\xCE\xF2\xEA\xF0\xFB\xF2\xFC\r\n"
         "[XeConfig]\r\nLbl_Darkness=\xDF\xF0\xEA\xEE\xF1\xF2\xFC\r\n",
         QString::fromUtf8("Русский"), QString::fromUtf8("Файл"), QString::fromUtf8("Открыть"),
         QString::fromUtf8("Яркость")},
        // Second bytes 0x5C and 0x7C ("\" and "|") must not be taken for characters of their own.
        {"ja_JP.UTF-8",
         "[Main]\r\nName=\x93\xFA\x96\x7B\x8C\xEA\r\n[Common]\r\nFile=\x83\x74\x83\x40\x83\x43\x83\x8B\r\n"
         "Open=\x95\x5C\x8E\xA6\r\n[XeConfig]\r\nLbl_Darkness=\x94\x5A\x93\x78 \x83\x7C\r\n",
         QString::fromUtf8("日本語"), QString::fromUtf8("ファイル"), QString::fromUtf8("表示"),
         QString::fromUtf8("濃度 ポ")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        testsupport::GuiCodePageScope restore(platform::GuiCodePage());
        ChooseGuiCodePage([&](const char* name) { return std::string(name) == "LANG" ? c.locale : nullptr; });
        dir_.Write("language.lng", c.file);
        TMainForm& form = Start(TTool::Config);
        ASSERT_EQ(form.LanguageMenuItems.size(), 1u);
        EXPECT_EQ(form.LanguageMenuItems[0]->text(), c.name);
        EXPECT_EQ(form.mi_File->text(), c.file_);
        EXPECT_EQ(form.mi_Open->text(), c.open);
        EXPECT_EQ(form.ConfigFrame->Lbl_Darkness->text(), c.darkness);
    }
}

}  // namespace

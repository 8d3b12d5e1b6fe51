// Language files, the Language menu and the texts appliers.
#include "pages/config/TXeConfigFrame.h"
#include "platform/ProgramFile.h"
#include "printer/IniFile.h"
#include "printer/stDataInfo.h"
#include "shell/LanguageApply.h"
#include "gui/LanguageTextHolder.h"
#include "shell/TMainForm.h"
#include "shell/cLanguage.h"
#include "tests/shell/ShellTestApp.h"
#include "tests/support/TempDir.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sys/stat.h>

namespace {

using testsupport::BoxRecorder;
using testsupport::TempDir;

std::string Utf8(const QString& text) { return text.toStdString(); }

// The caption of a control or menu item as its kind shows it; a tab page's is its tab text.
std::string CaptionOf(QObject* root, const char* name) {
    // An action of that name wins over a widget of the same name; after it a button, a label and a
    // group box are tried in that order, each giving the text its own kind shows.
    if (auto* action = root->findChild<QAction*>(name)) return Utf8(action->text());
    QWidget* widget = root->findChild<QWidget*>(name);
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return Utf8(button->text());
    if (auto* label = qobject_cast<QLabel*>(widget)) return Utf8(label->text());
    if (auto* group = qobject_cast<QGroupBox*>(widget)) return Utf8(group->title());
    for (QWidget* up = widget ? widget->parentWidget() : nullptr; up; up = up->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(up)) return Utf8(tabs->tabText(tabs->indexOf(widget)));
    return "<none>";
}

// A language file whose every text is its key prefixed by a marker, so a text that lands in
// the wrong place shows where it came from.
std::string FullFile(const std::string& name, const std::string& marker) {
    // Texts are grouped by section, and `order` keeps the sections in the order their first key
    // appears, so the written file follows the key table instead of the map's alphabetical order.
    std::map<std::string, std::string> sections;
    std::vector<std::string> order;
    // Position 0 is left out because the [Main] Name line fills it; with marker "de", position 53
    // is written as its key followed by "=de53" in its own section.
    for (int i = 1; i < kLanguageTextCount; ++i) {
        const LanguageKey& key = LanguageKeys[i];
        if (!sections.count(key.Section)) order.push_back(key.Section);
        sections[key.Section] += std::string(key.Key) + "=" + marker + std::to_string(i) + "\r\n";
    }
    // Lines end in CR LF, as in a file written on Windows; NameOnly below uses bare LF, so both
    // line ends get read.
    std::string text = "[Main]\r\nName=" + name + "\r\n";
    for (const std::string& section : order) text += "[" + section + "]\r\n" + sections[section];
    return text;
}

// A failing check is reported with its position through the streamed number.
void ExpectTexts(const LanguageInfo& language, std::initializer_list<std::pair<int, std::string>> texts) {
    for (const auto& [position, text] : texts) EXPECT_EQ(language.Text(position), text) << position;
}

// A file holding only a name, so every text takes its default.
std::string NameOnly(const std::string& name) { return "[Main]\nName=" + name + "\n"; }

// The names in the global list, in the order the loader appended them.
std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const LanguageInfo& language : LanguageList) names.push_back(language.Name);
    return names;
}

// Language files in a folder that stands for the program's own.
class LanguageFolder : public ::testing::Test {
protected:
    // The loader looks beside the program file, so pointing that path into the temporary folder
    // makes this folder's files the program's language files. The list, its count, the exists flag
    // and the stored index are globals that outlive a test, so each test starts from an empty
    // list, count -1 and index 0.
    void SetUp() override {
        platform::SetProgramFilePath(dir.File("MorvinConfig"));
        LanguageList.clear();
        LanguageCount = -1;
        LanguageExists = false;
        DataInfo.LanguageIdx = 0;
    }
    // Clearing the path keeps later tests from looking into this test's folder.
    void TearDown() override { platform::SetProgramFilePath(""); }

    // Every call rewrites the same one.txt, so only the text given last is read.
    LanguageInfo ReadText(const std::string& text) {
        IniFile ini(dir.Write("one.txt", text));
        return cLanguage().ReadLanguageFile(ini);
    }

    TempDir dir;
};

TEST_F(LanguageFolder, MissingTextsTakeTheEnglishDefaults) {
    // Each case must give the default name "New" unless the file names one; the binary case passes
    // its length, 14, so its embedded NUL bytes stay in the string.
    struct Case {
        const char* what;
        std::string file;
        const char* name;
    } cases[] = {
        {"only the name", NameOnly("Deutsch"), "Deutsch"},
        {"no name", "[Common]\nFile=Datei\n", "New"},
        {"empty file", "", "New"},
        {"not an INI file", std::string("\x7f" "ELF\0\0\x01\xff[\n=\n\0]", 14), "New"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LanguageInfo language = ReadText(c.file);
        EXPECT_EQ(language.Name, c.name);
        // Each text from position 2 on must equal its table default with trailing blanks cut,
        // because the reader drops them; position 147 keeps its leading blank, as the list below
        // shows.
        for (int i = 2; i < kLanguageTextCount; ++i) {
            std::string expected = LanguageKeys[i].Default;
            while (!expected.empty() && expected.back() == ' ') expected.pop_back();
            ASSERT_EQ(language.Text(i), expected) << i;
        }
    }
    // A few defaults as the program shows them; those that end in a blank lose it.
    ExpectTexts(ReadText(""), {{1, "File"},
                               {94, "WEP Key #4"},
                               {147, " Access Printer File Setup"},
                               {149, "File in USB Flash Drive"},
                               {150, "USB Flash Drive Drive"},
                               {18, "Disable!"}});
}

// FullFile gives each position a distinct text, so a key read into a wrong position shows up as a
// wrong number.
TEST_F(LanguageFolder, EveryKeyReachesItsOwnPosition) {
    LanguageInfo language = ReadText(FullFile("Deutsch", "t"));
    EXPECT_EQ(language.Name, "Deutsch");
    // With marker "t", position 43 must read "t43".
    for (int i = 1; i < kLanguageTextCount; ++i) ASSERT_EQ(language.Text(i), "t" + std::to_string(i)) << i;
    // The members hold the positions in order.
    EXPECT_EQ(language.TxtCommonInfo[0], "t1");
    EXPECT_EQ(language.TxtXeDoctor[0], "t20");
    EXPECT_EQ(language.TxtXeConfig[0], "t43");
    EXPECT_EQ(language.TxtXeLoader[35], "t152");
    EXPECT_EQ(language.TxtXeUpdate[16], "t169");
    // Positions below 0 or from kLanguageTextCount on read as empty text.
    EXPECT_EQ(language.Text(-1), "");
    EXPECT_EQ(language.Text(kLanguageTextCount), "");
}

// Section names and keys match in any case. Btn_Get under [Common] counts for nothing, so position
// 49 keeps the default "Get"; the one key Btn_SelectAll lands at 72 or 168 by its section;
// surrounding quotes are removed while the blanks inside them stay.
TEST_F(LanguageFolder, KeysAreReadInTheirOwnSectionWithoutRegardToCase) {
    LanguageInfo language = ReadText(
        "[main]\nNAME=Fran\xE7" "ais\n"
        "[COMMON]\nfile=Fichier\nBtn_Get=wrong section\nUnknownKey=x\n"
        "[XeConfig]\nBtn_SelectAll=Tout choisir\n"
        "[XeUpdate]\nBtn_SelectAll=Tous\n"
        "[XeLoader]\nGrp_FileAccessSetup=\"  quoted  \"\n");
    ExpectTexts(language, {{0, "Fran\xE7" "ais"},  // 8-bit bytes as the file holds them
                           {1, "Fichier"},
                           {49, "Get"},
                           {72, "Tout choisir"},
                           {168, "Tous"},
                           {147, "  quoted  "}});
}

// Only entries ending in .lng, in either case, count: the backup, the dot file, the .ini and the
// folder named like a language file are skipped. A.LNG comes before b.lng, and c.lng, which names
// nothing, is listed as "New".
TEST_F(LanguageFolder, FilesAreListedByNameAndOnlyLanguageFilesCount) {
    dir.Write("b.lng", NameOnly("Zweite"));
    dir.Write("A.LNG", NameOnly("Erste"));
    dir.Write("c.lng", "[Common]\nFile=x\n");
    dir.Write("d.lng.bak", NameOnly("Backup"));
    dir.Write(".hidden.lng", NameOnly("Hidden"));
    dir.Write("e.ini", NameOnly("Ini"));
    std::filesystem::create_directory(dir.Path() / "folder.lng");

    cLanguage store;
    store.LoadLanguages();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Erste", "Zweite", "New"}));
    EXPECT_EQ(LanguageCount, 3);
    EXPECT_TRUE(LanguageExists);
}

// Without a language file the list keeps its earlier entry, while the count drops to 0 and the
// exists flag is cleared.
TEST_F(LanguageFolder, NoFileLeavesTheListAsItWas) {
    LanguageList.push_back(ReadText(NameOnly("Earlier")));
    LanguageExists = true;
    cLanguage store;
    store.LoadLanguages();
    EXPECT_FALSE(LanguageExists);
    EXPECT_EQ(LanguageCount, 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Earlier"}));
}

// The pipe, the link to an endless device and the file with a 2 MiB text are each listed under the
// default name "New" with default texts, and the reader still goes on to d.lng.
TEST_F(LanguageFolder, FilesThatAreNoPlainFilesReadAsEmptyOnes) {
    // A pipe would block the reader forever, an endless file would never end.
    ASSERT_EQ(::mkfifo(dir.File("a.lng").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", dir.Path() / "b.lng");
    dir.Write("c.lng", NameOnly("Huge") + "[Common]\nFile=" + std::string(2 * 1024 * 1024, 'x') + "\n");
    dir.Write("d.lng", NameOnly("Fine"));

    cLanguage store;
    store.LoadLanguages();
    EXPECT_EQ(Names(), (std::vector<std::string>{"New", "New", "New", "Fine"}));
    // Position 1 of the huge file reads as the default "File", not as its long text.
    EXPECT_EQ(LanguageList[2].Text(1), "File");
}

// The main window with the language files of the folder.
class LanguageMenu : public LanguageFolder {
protected:
    // The new window is built before the old one is released, so two windows exist for a moment;
    // the loops below reset `form` first.
    TMainForm& Start(TTool tool) {
        form = std::make_unique<TMainForm>(tool);
        return *form;
    }
    // The texts of the Language menu's items, in menu order.
    std::vector<std::string> ItemCaptions() const {
        std::vector<std::string> captions;
        for (QAction* item : form->mi_Lang->menu()->actions()) captions.push_back(Utf8(item->text()));
        return captions;
    }
    // The check marks of the window's own list of language items, in item order.
    std::vector<bool> Checked() const {
        std::vector<bool> checked;
        for (QAction* item : form->LanguageMenuItems) checked.push_back(item->isChecked());
        return checked;
    }

    BoxRecorder boxes;
    std::unique_ptr<TMainForm> form;
};

// With no .lng file the menu stays hidden and empty, captions keep their design texts, and no
// language counts as checked.
TEST_F(LanguageMenu, WithoutLanguageFilesTheMenuIsHiddenAndDesignTextsStay) {
    TMainForm& f = Start(TTool::Config);
    EXPECT_FALSE(f.mi_Lang->isVisible());
    EXPECT_TRUE(f.LanguageMenuItems.empty());
    EXPECT_TRUE(f.mi_Lang->menu()->actions().isEmpty());
    EXPECT_EQ(Utf8(f.mi_File->text()), "&File");
    EXPECT_EQ(Utf8(f.mi_Open->text()), "&Open");
    EXPECT_EQ(CaptionOf(f.ConfigFrame, "Lbl_Darkness"), "Darkness");
    EXPECT_EQ(CaptionOf(f.ConfigFrame, "Tab_IO"), "Printer I/O Setup");
    EXPECT_EQ(f.ConfigFrame->CompletionText, "Finished!");  // MorvinConfig's start-up preset
    EXPECT_EQ(CheckedLanguage(), nullptr);
    EXPECT_FALSE(LanguageMenuShown());
}

// The start language is the last item named exactly "English", case included, otherwise the first
// item; the stored index plays no part.
TEST_F(LanguageMenu, ListsTheLanguagesInFolderOrderAndStartsWithEnglish) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, std::string>> files;
        std::vector<std::string> items;
        int start;
    } cases[] = {
        {"English after Deutsch", {{"1.lng", FullFile("Deutsch", "de")}, {"2.lng", FullFile("English", "en")}},
         {"Deutsch", "English"}, 1},
        {"one language, not English", {{"x.lng", FullFile("Deutsch", "de")}}, {"Deutsch"}, 0},
        {"no English, the first",
         {{"1.lng", FullFile("Deutsch", "de")}, {"2.lng", FullFile("english", "lc")}}, {"Deutsch", "english"}, 0},
        {"two named English, the last",
         {{"1.lng", FullFile("English", "e1")}, {"2.lng", FullFile("Deutsch", "de")},
          {"3.lng", FullFile("English", "e3")}},
         {"English", "Deutsch", "English"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every entry, the previous case's .ini included, is removed so each case sees only its
        // own files.
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) std::filesystem::remove(entry);
        for (const auto& [name, text] : c.files) dir.Write(name, text);
        // MorvinConfig loads its own .ini after the language menu.
        dir.Write("MorvinConfig.ini", "[Main]\r\nLanguageIdx=7\r\n");
        // The index is set to 7 both in the .ini and in memory, so the check below tells whether
        // starting stored the start language.
        DataInfo.LanguageIdx = 7;
        TMainForm& f = Start(TTool::Config);

        EXPECT_TRUE(f.mi_Lang->isVisible());
        EXPECT_EQ(ItemCaptions(), c.items);
        EXPECT_EQ(f.LanguageMenuItems.size(), c.items.size());
        std::vector<bool> checked(c.items.size(), false);
        checked[c.start] = true;
        EXPECT_EQ(Checked(), checked);
        // Position 53 is Lbl_Darkness's text, so the start language's marker must show there, for
        // example "en53" when the English item at index 1 starts.
        const std::string& marker = LanguageList[c.start].Text(53);
        EXPECT_EQ(CaptionOf(f.ConfigFrame, "Lbl_Darkness"), marker);
        EXPECT_EQ(CheckedLanguageIndex(), c.start);
        EXPECT_EQ(DataInfo.LanguageIdx, 7);  // the start language is not stored
        // The window goes before the next case clears the folder and reloads the list.
        form.reset();
    }
}

// Each control must show "de" followed by its position; Btn_Get_Config and Btn_Get_IO share 49,
// Btn_Set_Config and Btn_Set_IO share 50.
TEST_F(LanguageMenu, ConfigurationTextsGoToTheirControlsByPosition) {
    dir.Write("de.lng", FullFile("Deutsch", "de"));
    TMainForm& f = Start(TTool::Config);
    TXeConfigFrame* page = f.ConfigFrame;
    struct Target {
        QObject* root;
        const char* name;
        int position;
    } targets[] = {
        {&f, "mi_File", 1},             {&f, "mi_Open", 2},              {&f, "mi_Save", 3},
        {&f, "mi_Port", 4},             {&f, "mi_Lang", 6},              {&f, "mi_Help", 7},
        {&f, "mi_Customize", 5},        {page, "Tab_Config", 43},        {page, "Tab_IO", 44},
        {page, "Tab_Com", 45},          {page, "Tab_WiFi", 47},          {page, "Tab_BT", 48},
        {page, "Tab_PortActive", 108},  {page, "Tab_Misc", 111},         {page, "Btn_Get_Config", 49},
        {page, "Btn_Set_Config", 50},   {page, "Btn_Get_IO", 49},        {page, "Btn_Set_IO", 50},
        {page, "RBtn_RtcByPC", 69},     {page, "RBtn_RtcByUser", 70},    {page, "Btn_Default", 71},
        {page, "Btn_SelectAll", 72},    {page, "Btn_UnselectAll", 73},   {page, "Btn_AutoSensing", 112},
        {page, "Lbl_PrinterModel", 51}, {page, "Lbl_Resolution", 52},    {page, "Lbl_Darkness", 53},
        {page, "Lbl_StopPos", 58},      {page, "Lbl_LcdPwd", 68},        {page, "Lbl_Baudrate", 74},
        {page, "Lbl_NetPort", 79},      {page, "RBtn_DHCP", 80},         {page, "Lbl_WepKey_4", 94},
        {page, "Lbl_PinCode", 100},     {page, "Lbl_Name", 101},         {page, "Lbl_PIN", 102},
        {page, "Lbl_LPT", 103},         {page, "Lbl_Bluetooth", 107},    {page, "Lbl_XOffset", 109},
        {page, "Lbl_YOffset", 110},     {page, "MItm_SensingNone", 113}, {page, "MItm_SensingAll", 116},
    };
    for (const Target& t : targets) EXPECT_EQ(CaptionOf(t.root, t.name), "de" + std::to_string(t.position)) << t.name;
    EXPECT_EQ(page->CompletionText, "de16");
    // Controls without a language key keep their design texts.
    EXPECT_EQ(CaptionOf(page, "Lbl_Width"), "Paper Width");
    EXPECT_EQ(CaptionOf(page, "Chk_Darkness"), "");
    // The window title is not taken from the language file.
    EXPECT_EQ(Utf8(f.windowTitle()), "MorvinConfig  V1.007");

    // The applier leaves Select All enabled, whatever its state before.
    page->Btn_SelectAll->setEnabled(false);
    // Applying index 0, the one language here, enables Select All again.
    f.ApplyLanguage(0);
    EXPECT_TRUE(page->Btn_SelectAll->isEnabled());
    // An index that names no language changes nothing.
    page->Lbl_Darkness->setText("kept");
    // With one language, indexes 1 and -1 are both out of range and leave the label as set.
    f.ApplyLanguage(1);
    f.ApplyLanguage(-1);
    EXPECT_EQ(CaptionOf(page, "Lbl_Darkness"), "kept");
}

// English is the first item and, by its name, the start language, so the page begins at "en53".
// Triggering item 1 checks it alone, stores 1 and rewrites page and menu texts with the "de"
// marker.
TEST_F(LanguageMenu, ClickingAnItemChecksItStoresItsIndexAndAppliesIt) {
    dir.Write("1.lng", FullFile("English", "en"));
    dir.Write("2.lng", FullFile("Deutsch", "de"));
    TMainForm& f = Start(TTool::Config);
    EXPECT_EQ(CaptionOf(f.ConfigFrame, "Lbl_Darkness"), "en53");

    f.LanguageMenuItems[1]->trigger();
    EXPECT_EQ(Checked(), (std::vector<bool>{false, true}));
    EXPECT_EQ(DataInfo.LanguageIdx, 1);
    EXPECT_EQ(CaptionOf(f.ConfigFrame, "Lbl_Darkness"), "de53");
    EXPECT_EQ(Utf8(f.mi_File->text()), "de1");
    EXPECT_EQ(CheckedLanguage(), &LanguageList[1]);

    // The checked item again: applied once more, its check stays.
    f.ConfigFrame->Lbl_Darkness->setText("changed");
    // Triggering the checked item again rewrites "changed" back to "de53".
    f.LanguageMenuItems[1]->trigger();
    EXPECT_EQ(Checked(), (std::vector<bool>{false, true}));
    EXPECT_EQ(CaptionOf(f.ConfigFrame, "Lbl_Darkness"), "de53");

    f.LanguageMenuItems[0]->trigger();
    EXPECT_EQ(Checked(), (std::vector<bool>{true, false}));
    EXPECT_EQ(DataInfo.LanguageIdx, 0);
    EXPECT_EQ(CaptionOf(f.ConfigFrame, "Tab_IO"), "en44");
}

// Items 0 and 2 share the name Deutsch: triggering item 0 checks both, stores 2 and applies the
// third file's texts, so Lbl_Darkness reads "d353".
TEST_F(LanguageMenu, LanguagesOfOneNameAreCheckedTogetherAndTheLastApplies) {
    dir.Write("1.lng", FullFile("Deutsch", "d1"));
    dir.Write("2.lng", FullFile("English", "en"));
    dir.Write("3.lng", FullFile("Deutsch", "d3"));
    TMainForm& f = Start(TTool::Config);
    f.LanguageMenuItems[0]->trigger();
    EXPECT_EQ(Checked(), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(DataInfo.LanguageIdx, 2);
    EXPECT_EQ(CaptionOf(f.ConfigFrame, "Lbl_Darkness"), "d353");
    // Dialogs take the first checked item's language.
    EXPECT_EQ(CheckedLanguageIndex(), 0);
}

// Each tool starts in turn from the same folder, its menu texts taken from positions 5, 6 and 7 of
// the file.
TEST_F(LanguageMenu, EveryToolStartsWithItsLanguageApplied) {
    dir.Write("de.lng", FullFile("Deutsch", "de"));
    for (TTool tool : {TTool::Update, TTool::Config, TTool::Loader, TTool::Doctor}) {
        TMainForm& f = Start(tool);
        EXPECT_TRUE(f.mi_Lang->isVisible());
        EXPECT_EQ(Utf8(f.mi_Lang->text()), "de6");
        EXPECT_EQ(Utf8(f.mi_Help->text()), "de7");
        EXPECT_EQ(Utf8(f.mi_Customize->text()), "de5");
        // Only MorvinConfig's applier writes the configuration page.
        EXPECT_EQ(CaptionOf(f.ConfigFrame, "Lbl_Darkness"), tool == TTool::Config ? "de53" : "Darkness");
        form.reset();
    }
}

// The pipe reads as an empty language named "New" and starts as the first item; the second file's
// name part is cut at 16 bytes, 12 for "[Main]\nName=" and 4 for the name, so its NUL byte stays
// in.
TEST_F(LanguageMenu, BrokenFilesStillStartTheProgram) {
    ASSERT_EQ(::mkfifo(dir.File("a.lng").c_str(), 0600), 0);
    // Bytes that the code page does not define, and a name far longer than a menu wants.
    dir.Write("b.lng", std::string("[Main]\nName=\x81\x8D\x00x", 16) + "\n[Common]\nFile=" + std::string(5000, 'F'));
    TMainForm& f = Start(TTool::Config);
    ASSERT_EQ(f.LanguageMenuItems.size(), 2u);
    EXPECT_EQ(CaptionOf(&f, "mi_File"), "File");  // start language: the first, all defaults
    // Triggering item 1 shows the 5000-letter File text whole.
    f.LanguageMenuItems[1]->trigger();
    EXPECT_EQ(f.mi_File->text(), QString(5000, 'F'));
    // The name keeps all 4 bytes, the NUL among them.
    EXPECT_EQ(LanguageList[1].Name, std::string("\x81\x8D\x00x", 4));
}

// A page as the later pages will be: named controls and text members.
class FakePage : public QFrame, public TLanguageTextHolder {
public:
    // Names beginning "Tab_" become pages of one tab widget, "Grp_" group boxes and all others
    // push buttons, Lbl_ names included; each starts captioned "design", so a control no applier
    // touched can be told apart.
    explicit FakePage(std::initializer_list<const char*> buttons) {
        tabs = new QTabWidget(this);
        for (const char* name : buttons) {
            QWidget* control = nullptr;
            if (std::string(name).rfind("Tab_", 0) == 0) {
                control = new QWidget;
                tabs->addTab(control, "design");
            } else if (std::string(name).rfind("Grp_", 0) == 0) {
                control = new QGroupBox("design", this);
            } else {
                control = new QPushButton("design", this);
            }
            control->setObjectName(name);
        }
    }
    // Texts that are no control caption land here, keyed by member name and entry; the tests read
    // single texts at entry -1.
    void SetLanguageText(const std::string& member, int entry, const std::string& text) override {
        members[{member, entry}] = text;
    }
    // A pair never set reads as empty text.
    std::string LanguageText(const std::string& member, int entry) const override {
        auto it = members.find({member, entry});
        return it == members.end() ? std::string() : it->second;
    }
    // CaptionOf takes a non-const object, hence the cast; its lookups leave the page unchanged.
    std::string Caption(const char* name) const { return CaptionOf(const_cast<FakePage*>(this), name); }
    bool Enabled(const char* name) const { return findChild<QWidget*>(name)->isEnabled(); }

    QTabWidget* tabs;
    std::map<std::pair<std::string, int>, std::string> members;
};

// One fake for each page the Update, Loader and Doctor appliers write.
struct Pages {
    FakePage loader{"Tab_FileManage", "Tab_Download", "Btn_Refresh", "BitBtn_Txt", "Btn_DisableAutoFileCopy",
                    "Btn_EnableAutoFileCopy", "Btn_DiskRefresh", "Grp_AutoFileCopy", "Lbl_UsbPath",
                    "Btn_Combine", "Btn_Exit"};
    FakePage update{"Btn_Stop", "Grp_PrinterList", "Btn_SearchAll", "Lbl_SettingFile", "Btn_FW_Update",
                    "Btn_LcdFW_Update", "Btn_LcdGraphic_Update", "Btn_SettingFile_Update",
                    "Btn_ObjDownload_Update", "Btn_SelectAll", "Btn_UnselectAll", "Lbl_ObjDownload"};
    FakePage doctor{"Btn_PrinterConfig", "Btn_Buzzer", "Btn_Dump", "Btn_ResetPrinter", "Btn_CmdClear",
                    "Tab_Default", "Tab_Customize"};

    // The lookup answers the loader, update and doctor fakes and gives null for any other page
    // kind.
    void Apply(TTool tool, const LanguageInfo& language) {
        ApplyTextSteps(LanguageSteps(tool), language, [this](TTextPage page) -> QObject* {
            switch (page) {
            case TTextPage::Loader: return &loader;
            case TTextPage::Update: return &update;
            case TTextPage::Doctor: return &doctor;
            default: return nullptr;
            }
        });
    }
};

// Matches the "p" marker of the file below, so P(121) is "p121".
std::string P(int position) { return "p" + std::to_string(position); }

// Both tools write the loader page, 19 member texts in all, and enable Refresh again; only
// MorvinUpdate also writes Btn_Combine, Btn_Exit and the update page and enables Stop, while under
// MorvinLoader the update page keeps its design captions and no member texts.
TEST_F(LanguageFolder, UpdateAndLoaderAppliersFillControlsAndPageTexts) {
    const LanguageInfo language = ReadText(FullFile("X", "p"));
    for (TTool tool : {TTool::Update, TTool::Loader}) {
        SCOPED_TRACE(tool == TTool::Update ? "MorvinUpdate" : "MorvinLoader");
        Pages pages;
        // Both buttons start disabled so that enabling them by the applier shows.
        pages.loader.findChild<QWidget*>("Btn_Refresh")->setEnabled(false);
        pages.update.findChild<QWidget*>("Btn_Stop")->setEnabled(false);
        pages.Apply(tool, language);
        FakePage& loader = pages.loader;
        FakePage& update = pages.update;

        EXPECT_EQ(loader.Caption("Tab_FileManage"), P(117));
        EXPECT_EQ(loader.Caption("Btn_Refresh"), P(121));
        EXPECT_EQ(loader.Caption("BitBtn_Txt"), P(130));
        EXPECT_TRUE(loader.Enabled("Btn_Refresh"));
        EXPECT_EQ(loader.Caption("Btn_DisableAutoFileCopy"), P(18));
        EXPECT_EQ(loader.Caption("Btn_EnableAutoFileCopy"), P(17));
        EXPECT_EQ(loader.Caption("Btn_DiskRefresh"), P(121));
        EXPECT_EQ(loader.Caption("Grp_AutoFileCopy"), P(146));
        EXPECT_EQ(loader.Caption("Lbl_UsbPath"), P(150));
        // LoaderTexts entry i holds position 117 + i, CommonTexts entry i position 1 + i.
        for (int entry : {14, 20, 28, 34, 35})
            EXPECT_EQ(loader.LanguageText("LoaderTexts", entry), P(117 + entry)) << entry;
        for (int entry : {7, 8}) EXPECT_EQ(loader.LanguageText("CommonTexts", entry), P(1 + entry)) << entry;
        EXPECT_EQ(loader.members.size(), 15u + 2u + 2u);

        const bool isUpdate = tool == TTool::Update;
        EXPECT_EQ(loader.Caption("Btn_Combine"), isUpdate ? P(19) : "design");
        EXPECT_EQ(loader.Caption("Btn_Exit"), isUpdate ? P(10) : "design");
        EXPECT_EQ(update.Caption("Btn_Stop"), isUpdate ? P(163) : "design");
        EXPECT_EQ(update.Enabled("Btn_Stop"), isUpdate);
        if (!isUpdate) {
            EXPECT_TRUE(update.members.empty());
            continue;
        }
        EXPECT_EQ(update.Caption("Grp_PrinterList"), P(12));
        EXPECT_EQ(update.Caption("Btn_SearchAll"), P(153));
        EXPECT_EQ(update.Caption("Lbl_SettingFile"), P(161));
        for (const char* button : {"Btn_FW_Update", "Btn_LcdFW_Update", "Btn_LcdGraphic_Update",
                                   "Btn_SettingFile_Update", "Btn_ObjDownload_Update"})
            EXPECT_EQ(update.Caption(button), P(162)) << button;
        EXPECT_EQ(update.Caption("Btn_SelectAll"), P(168));
        EXPECT_EQ(update.Caption("Btn_UnselectAll"), P(169));
        EXPECT_EQ(update.Caption("Lbl_ObjDownload"), P(166));
        EXPECT_EQ(update.LanguageText("Msg_NotLcdFW", -1), P(164));
        EXPECT_EQ(update.LanguageText("Msg_NotLcdGraphic", -1), P(165));
        EXPECT_EQ(update.LanguageText("Msg_FileNotExist", -1), P(167));
    }
}

// The preset suffix " (ON)" is appended to the newly stored DumpCaption, giving "p25 (ON)"; the
// Buzzer text is both stored and shown.
TEST_F(LanguageFolder, DoctorApplierRebuildsTheDumpCaptionWithItsSuffix) {
    const LanguageInfo language = ReadText(FullFile("X", "p"));
    Pages pages;
    pages.doctor.SetLanguageText("DumpSuffix", -1, " (ON)");
    pages.Apply(TTool::Doctor, language);
    FakePage& doctor = pages.doctor;
    EXPECT_EQ(doctor.Caption("Btn_PrinterConfig"), P(20));
    EXPECT_EQ(doctor.LanguageText("BuzzerCaption", -1), P(23));
    EXPECT_EQ(doctor.Caption("Btn_Buzzer"), P(23));
    EXPECT_EQ(doctor.LanguageText("DumpCaption", -1), P(25));
    EXPECT_EQ(doctor.Caption("Btn_Dump"), P(25) + " (ON)");
    EXPECT_EQ(doctor.Caption("Btn_ResetPrinter"), P(33));
    EXPECT_EQ(doctor.Caption("Btn_CmdClear"), P(37));
    EXPECT_EQ(doctor.Caption("Tab_Default"), P(38));
    EXPECT_EQ(doctor.Caption("Tab_Customize"), P(5));
    EXPECT_EQ(doctor.LanguageText("FactoryDefaultPrompt", -1), P(42));
}

}  // namespace

namespace {

// A second language as a user would drop it beside the program: Windows-1252 bytes.
const char kGerman[] =
    "[Main]\r\nName=Deutsch\r\n"
    "[Common]\r\nFile=Datei\r\nOpen=\xD6" "ffnen\r\nSave=Speichern\r\nPortSetting=Anschluss\r\n"
    "Language=Sprache\r\nHelp=Hilfe\r\nFinished=Fertig!\r\n"
    "[XeConfig]\r\nTab_Config=Druckereinstellungen\r\nTab_IO=Schnittstellen\r\nTab_Misc=Sonstiges\r\n"
    "Btn_Get=Lesen\r\nBtn_Set=Schreiben\r\nLbl_PrinterModel=Druckermodell\r\nLbl_Resolution=Aufl\xF6sung\r\n"
    "Lbl_Darkness=Schw\xE4rzung\r\nLbl_Speed=Geschwindigkeit\r\nLbl_Stripper=Spendekante\r\n"
    "Lbl_PerCut=Etiketten je Schnitt\r\nLbl_PrintingMode=Druckverfahren\r\nLbl_StopPos=Abrei\xDF" "position (mm)\r\n"
    "Lbl_AutoSensorMode=Sensor-Modus\r\nLbl_Codepage=Zeichensatz\r\nLbl_LcdLang=Displaysprache\r\n"
    "Lbl_Keyboard=Tastatur\r\nLbl_Buzzer=Summer\r\nLbl_SmartBack=R\xFC" "ckzug\r\nLbl_TopOfForm=Formularanfang\r\n"
    "Lbl_Simulation=Emulation\r\nLbl_RTC=Datum / Uhrzeit (nur Schreiben)\r\nRBtn_RtcByPC=Zeit des PCs\r\n"
    "RBtn_RtcByUser=Eigene Angabe\r\nBtn_SelectAll=Alle w\xE4hlen\r\nBtn_UnselectAll=Keine w\xE4hlen\r\n"
    "Lbl_XOffset=Horizontaler Versatz\r\nLbl_YOffset=Vertikaler Versatz\r\n";

// Deutsch.lng comes first and English.lng, by its name, is the start language, so triggering item
// 0 applies German; the file's 8-bit bytes must show as the letters the checks name, read through
// the code page.
TEST_F(LanguageMenu, EightBitTextsShowThroughTheCodePage) {
    dir.Write("Deutsch.lng", kGerman);
    dir.Write("English.lng", "[Main]\r\nName=English\r\n");
    TMainForm& f = Start(TTool::Config);
    f.LanguageMenuItems[0]->trigger();
    EXPECT_EQ(f.ConfigFrame->Lbl_Darkness->text(), QString::fromUtf8("Schw\u00e4rzung"));
    EXPECT_EQ(f.mi_Open->text(), QString::fromUtf8("\u00d6ffnen"));
    EXPECT_EQ(CaptionOf(f.ConfigFrame, "Lbl_StopPos"), "Abrei\u00dfposition (mm)");
    EXPECT_EQ(f.ConfigFrame->CompletionText, "Fertig!");
    // Keys the file lacks show the English defaults.
    EXPECT_EQ(CaptionOf(f.ConfigFrame, "Tab_BT"), "Bluetooth");

    // For a look at the page: MORVIN_SCREENS names a folder for the picture.
    if (const char* screens = std::getenv("MORVIN_SCREENS")) {
        f.show();
        // The window is shown and given 100 ms of events so it is laid out and painted before it
        // is grabbed.
        testsupport::PumpFor(std::chrono::milliseconds(100));
        // The folder name comes from the environment in the local 8-bit encoding.
        f.grab().save(QString::fromLocal8Bit(screens) + "/language.png");
    }
}

}  // namespace

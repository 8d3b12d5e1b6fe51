// The custom command buttons of the diagnostics page: Customize.ini into the page, and the
// Customize dialog that edits the file.
#include "shell/CustomButtons.h"

#include "pages/doctor/TXeDoctorFrame.h"
#include "platform/ProgramFile.h"
#include "printer/ConversionError.h"
#include "printer/IniFile.h"
#include "gui/GuiText.h"
#include "shell/LanguageApply.h"
#include "shell/TCustomizeForm.h"
#include "shell/TMainForm.h"
#include "shell/cLanguage.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace {

const char* const kMainSection = "Main";
const char* const kCountKey = "BtnNo";
const char* const kTextKey = "Text";
const char* const kCommandKey = "Command";
const char* const kCrLf = "\r\n";

std::string ButtonSection(int number) { return "Button_" + std::to_string(number); }

// Copies text to out, replacing each non-overlapping match of from, left to right; e.g. "a\r\nb"
// with the marker as to gives "am(>o<)mb".
std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to) {
    std::string out;
    size_t start = 0;
    for (size_t at; (at = text.find(from, start)) != std::string::npos; start = at + from.size())
        out.append(text, start, at - start).append(to);
    return out.append(text, start, std::string::npos);
}

}  // namespace

std::string CustomizeIniFileName() { return platform::ProgramFolder() + "Customize.ini"; }

std::string EncodeLineBreaks(const std::string& command) { return ReplaceAll(command, kCrLf, kCustomLineBreak); }

std::string DecodeLineBreaks(const std::string& stored) { return ReplaceAll(stored, kCustomLineBreak, kCrLf); }

// Reads all fourteen sections whatever BtnNo says, so the captions and commands of hidden buttons
// are kept.
TCustomButtons ReadCustomButtons(const IniFile& ini) {
    TCustomButtons buttons;
    buttons.BtnNo = ini.ReadInteger(kMainSection, kCountKey, 0);
    for (int n = 1; n <= kCustomButtonCount; ++n) {
        buttons.Text[n - 1] = ini.ReadString(ButtonSection(n), kTextKey, "");
        buttons.Command[n - 1] = DecodeLineBreaks(ini.ReadString(ButtonSection(n), kCommandKey, ""));
    }
    return buttons;
}

// BtnNo is written as given, unchecked, and all fourteen sections are written even past the count.
void WriteCustomButtons(IniFile& ini, const TCustomButtons& buttons) {
    ini.WriteInteger(kMainSection, kCountKey, buttons.BtnNo);
    for (int n = 1; n <= kCustomButtonCount; ++n) ini.WriteString(ButtonSection(n), kTextKey, buttons.Text[n - 1]);
    for (int n = 1; n <= kCustomButtonCount; ++n)
        ini.WriteString(ButtonSection(n), kCommandKey, EncodeLineBreaks(buttons.Command[n - 1]));
}

bool CustomButtonShown(int number, int btnNo) {
    return static_cast<unsigned>(number) <= static_cast<unsigned>(btnNo);
}

// Refreshes the diagnostics page from Customize.ini; with edit true it then runs the Customize
// dialog, saves on OK, and calls itself with false to show what the file now holds.
void TMainForm::LoadCustomButtons(bool edit) {
    // Writes stay in memory until the dialog's OK has them all, then go out in one save.
    IniFile ini(CustomizeIniFileName(), IniFile::Content::Load, IniFile::Writes::Buffered);
    const TCustomButtons stored = ReadCustomButtons(ini);
    const int n = stored.BtnNo;

    // CustomCommands ends with fourteen entries on either branch, so command j - 1 always belongs
    // to button j.
    DoctorFrame->CustomCommands.clear();
    TCustomButtons shown;   // what the dialog starts with
    // A count of 0 hides the tab and leaves shown empty, so the dialog then opens with blank
    // captions and commands whatever the file holds.
    if (n != 0) {
        DoctorFrame->SetCustomizeTabVisible(true);
        for (int j = 1; j <= kCustomButtonCount; ++j) {
            // Buttons beyond those the page holds are skipped, but their commands are still
            // listed.
            if (j <= static_cast<int>(DoctorFrame->Btn_Customize.size())) {
                QPushButton* button = DoctorFrame->Btn_Customize[j - 1];
                button->setVisible(CustomButtonShown(j, n));
                button->setText(ToQ(stored.Text[j - 1]));
            }
            shown.Text[j - 1] = stored.Text[j - 1];
            shown.Command[j - 1] = stored.Command[j - 1];
            DoctorFrame->CustomCommands.push_back(stored.Command[j - 1]);
        }
    } else {
        // The buttons keep their captions and visibility; the tab hides them all.
        DoctorFrame->SetCustomizeTabVisible(false);
        DoctorFrame->CustomCommands.assign(kCustomButtonCount, std::string());
    }
    if (!edit) return;

    // The unique_ptr deletes the dialog on every way out of this call, including when the count is
    // rejected.
    std::unique_ptr<TCustomizeForm> dialog(new TCustomizeForm(this));
    dialog->setWindowTitle(mi_Customize->text());
    dialog->Ed_BtnNo->setText(QString::number(n));
    // Without a checked language the dialog keeps its built-in captions; each of the fourteen rows
    // gets the same two label texts.
    if (const LanguageInfo* language = CheckedLanguage()) {
        SetCaption(dialog->Btn_OK, ToQ(language->Text(8)));
        SetCaption(dialog->Btn_Cancel, ToQ(language->Text(9)));
        SetCaption(dialog->Lbl_BtnNo, ToQ(language->Text(39)));
        for (int k = 0; k < kCustomButtonCount; ++k) {
            SetCaption(dialog->Lbl_Cmd[k], ToQ(language->Text(41)));
            SetCaption(dialog->Lbl_Text[k], ToQ(language->Text(40)));
        }
    }
    for (int k = 1; k <= kCustomButtonCount; ++k) {
        dialog->SetButtonText(k, shown.Text[k - 1]);
        dialog->SetButtonCommand(k, shown.Command[k - 1]);
    }

    // Cancel writes nothing but still refreshes the page below.
    if (dialog->exec() == QDialog::Accepted) {
        TCustomButtons edited;
        // A count that is not an integer ends here, before anything is written.
        edited.BtnNo = StrToInt(FromQ(dialog->Ed_BtnNo->text()));
        for (int k = 1; k <= kCustomButtonCount; ++k) {
            edited.Text[k - 1] = dialog->ButtonText(k);
            edited.Command[k - 1] = dialog->ButtonCommand(k);
        }
        // Written into the object loaded at the start and saved to disk in the single UpdateFile
        // call below.
        WriteCustomButtons(ini, edited);
        ini.UpdateFile();
    }
    // Runs with edit false, so it only rereads the file, after any save, and shows no dialog
    // again.
    LoadCustomButtons(false);
}

void TMainForm::mi_CustomizeClick() { LoadCustomButtons(true); }

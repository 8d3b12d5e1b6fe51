/*
 * Implements the font builders behind the loader page's "Font" button. BitBtn_FontClick shows the
 * font-type choice, refreshes the target view and runs one builder. The bitmap and TrueType
 * builders ask for an ID through TFontHost::PickFontId, save a download file in the temp folder,
 * add a list entry and redraw the grid. The soft font is rendered from a chosen face only after
 * checking that the face covers the code page's letters and digits. The TrueType builders put a
 * header before the font bytes. The Asian builder records the key and size its dialog reports.
 */
#include "pages/loader/fonts/FontBuilders.h"

#include "pages/loader/fonts/FontFiles.h"
#include "pages/loader/fonts/FontUi.h"
#include "pages/loader/fonts/SoftFont.h"
#include "pages/loader/fonts/TDownLoadAsianFontForm.h"
#include "pages/loader/fonts/TSelectFontTypeForm.h"
#include "pages/loader/fonts/TfrmDownloadTTFSelect.h"
#include "platform/CodePage.h"
#include "platform/EventPump.h"
#include "platform/ProgramFile.h"
#include "gui/FileDialogs.h"
#include "gui/GuiText.h"

#include <QFileDialog>
#include <QFontDialog>
#include <QPushButton>
#include <QRadioButton>

#include <cctype>
#include <memory>
#include <stdexcept>

namespace fonts {

namespace {

void CentreOn(QWidget& dialog, QWidget* owner) {
    // Centres the dialog on the owner's top-level window; with no owner it keeps its own position.
    if (QWidget* top = owner ? owner->window() : nullptr)
        dialog.move(top->geometry().center() - dialog.rect().center());
}

// Sets a caption from a language text; an empty text (no language loaded) keeps the design one.
void Caption(QWidget* widget, const std::string& text) {
    if (text.empty()) return;
    // A button takes the text as its label; any other widget, such as a dialog, takes it as its
    // window title.
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(ToQ(text));
    else
        widget->setWindowTitle(ToQ(text));
}

// Writes a TrueType font or table download file under the ID and adds its list entry.
void WriteTrueTypeDownload(TFontHost& host, const std::string& id, const std::string& name, const std::string& bytes,
                           bool table) {
    // The header uses only the second character of the two-character ID and the byte count of the
    // font; the font bytes follow it unchanged.
    std::string file = TrueTypeHeader(id[1], name, bytes.size(), table);
    file += bytes;
    EnsureTempFolder();
    // A table is saved under "Table" + id, so a table and a font with the same ID get separate
    // files.
    const std::string path = DownloadFilePath(table ? "Table" + id : id);
    const size_t size = SaveFileOrThrow(path, file);
    // The recorded size is the saved file's size, header included.
    host.AddDownloadEntry(table ? "TTF_TABLE" : "TTF", id, path, "", static_cast<int64_t>(size));
    host.FillDownloadGrid();
}

// True while a builder runs: the window stays live while fonts are rendered, and a second
// "Font" click then must not start another builder.
bool g_building = false;

// Only the guard that found g_building false clears it on destruction. A nested attempt therefore
// neither runs nor ends the first guard, and an exception out of a builder still releases the
// flag.
class BuildingScope {
public:
    BuildingScope() : acquired_(!g_building) { g_building = true; }
    ~BuildingScope() {
        if (acquired_) g_building = false;
    }
    BuildingScope(const BuildingScope&) = delete;
    BuildingScope& operator=(const BuildingScope&) = delete;
    bool Acquired() const { return acquired_; }

private:
    bool acquired_;
};

// A soft font is built from the characters of the code page; a face without the letters and
// digits would give a file of blank or missing-glyph marks.
void CheckSoftFontCharacters(const platform::GlyphRenderer& font, const std::string& faceName,
                             const std::string& codePage) {
    std::string missing;
    // Each digit and letter byte between '0' and 'z' is mapped through the code page to its first
    // code point; those the face lacks are collected.
    for (int c = '0'; c <= 'z'; ++c) {
        if (!std::isalnum(c)) continue;
        const char32_t cp = platform::FirstCodePoint(platform::ToUtf8(std::string(1, char(c)), codePage));
        if (!font.HasChar(cp)) missing += char(c);
    }
    if (missing.empty()) return;
    throw std::runtime_error("The font \"" + faceName + "\" has no characters for " + missing +
                             " of the code page " + codePage + "; it cannot be used as a soft font");
}

}  // namespace

void BitBtn_FontClick(TFontHost& host) {
    BuildingScope building;
    // A click that arrives while another builder runs returns without showing any dialog.
    if (!building.Acquired()) return;
    TSelectFontTypeForm form(host.Owner());
    CentreOn(form, host.Owner());
    // Captions are replaced only when the language supplies the RBtn_TTF text; otherwise all
    // design captions stay, even if other keys exist.
    if (!host.LoaderText("RBtn_TTF").empty()) {
        Caption(&form, host.LoaderText("Title_SelFontType"));
        Caption(form.RBtn_SoftFont, host.LoaderText("RBtn_SoftFont"));
        Caption(form.RBtn_AsianFont, host.LoaderText("RBtn_AsianFont"));
        Caption(form.RBtn_TTF, host.LoaderText("RBtn_TTF"));
        Caption(form.RBtn_TTFTable, host.LoaderText("RBtn_TTFTable"));
        Caption(form.Btn_OK, host.CommonText("OK"));
        Caption(form.Btn_Cancel, host.CommonText("Cancel"));
    }
    if (RunModal(form) != QDialog::Accepted) return;
    // The view is refreshed before any builder runs, so the tree roots the Asian builder reads
    // through TreeRootTexts are current.
    host.RefreshTargetView();
    // At most one branch runs; with no button checked nothing is built. RBtn_TTFFile gets no
    // language caption above.
    if (form.RBtn_SoftFont->isChecked())
        AddSoftFont(host);
    else if (form.RBtn_AsianFont->isChecked())
        AddAsianFont(host);
    else if (form.RBtn_TTF->isChecked())
        AddInstalledTrueTypeFont(host);
    else if (form.RBtn_TTFFile->isChecked())
        AddTrueTypeFontFile(host);
    else if (form.RBtn_TTFTable->isChecked())
        AddTrueTypeTable(host);
}

void AddSoftFont(TFontHost& host) {
    const std::string id = host.PickFontId("V", 2);
    // Any ID that is not two characters means the user declined, and nothing is written.
    if (id.size() != 2) return;
    // The host's font dialog is reused when it offers one, so the last choice persists. Otherwise
    // a dialog owned here lives only for this call.
    std::unique_ptr<QFontDialog> own;
    QFontDialog* dialog = host.FontDialog();
    if (!dialog) {
        own = std::make_unique<QFontDialog>(host.Owner());
        dialog = own.get();
    }
    // The dialog starts at Arial 11 pixels, then keeps the user's last choice.
    if (!dialog->property("morvinStarted").toBool()) {
        SetDialogStartFont(*dialog, "Arial", 11);
        dialog->setProperty("morvinStarted", true);
    }
    TFontChoice choice;
    if (!RunFontDialog(*dialog, choice)) return;
    const platform::FontFace face = FaceOfChoice(choice);
    // The family is converted from UTF-8 into the GUI code page, the encoding in which both the
    // soft-font file and the check's message receive it.
    const std::string faceName = platform::FromUtf8(face.family, platform::GuiCodePage());
    EnsureTempFolder();
    platform::GlyphRenderer font(face);
    font.SetEmPixels(choice.pixelHeight);
    // This check throws before any file is written, so an unusable face leaves no download entry.
    CheckSoftFontCharacters(font, faceName, platform::GuiCodePage());
    const std::string path = DownloadFilePath(id);
    // The callback pumps the event queue while the file is built, keeping the window live during a
    // long render.
    const std::string file = BuildSoftFontFile(id[1], font, faceName, platform::GuiCodePage(),
                                               [] { platform::ProcessEvents(); });
    const size_t size = SaveFileOrThrow(path, file);
    host.AddDownloadEntry("FNT", id, path, "", static_cast<int64_t>(size));
    host.FillDownloadGrid();
}

void AddAsianFont(TFontHost& host) {
    TDownLoadAsianFontForm form(host.Owner());
    CentreOn(form, host.Owner());
    if (!host.LoaderText("Title_SelAsianFont").empty()) {
        Caption(&form, host.LoaderText("Title_SelAsianFont"));
        Caption(form.rbBig5, host.LoaderText("RBtn_Big5"));
        Caption(form.rbGB, host.LoaderText("RBtn_GB"));
        Caption(form.rbJapan, host.LoaderText("RBtn_JP"));
        Caption(form.rbKorean, host.LoaderText("RBtn_KO"));
        Caption(form.btDownload, host.LoaderText("Btn_CreateFontFile"));
        auto take = [](std::string& field, const std::string& text) {
            if (!text.empty()) field = text;
        };
        take(form.OkText, host.CommonText("OK"));
        take(form.IdCaptionText, host.LoaderText("Title_SelFontName"));
        take(form.IdLabelText, host.LoaderText("Lbl_FontName"));
        take(form.DuplicateInListText, host.LoaderText("Msg_ExistInList"));
        take(form.DuplicateInPrinterText, host.LoaderText("Msg_ExistInPrinter"));
    }
    // Printer IDs are the first character of each child of tree root 3. Listed IDs are the third
    // character of each ASIAN entry name, so a name "ABC" gives "C".
    for (const std::string& text : host.TreeRootTexts(3))
        if (!text.empty()) form.PrinterIds.insert(text.substr(0, 1));
    const auto& types = host.EntryTypes();
    const auto& names = host.EntryNames();
    for (size_t i = 0; i < types.size() && i < names.size(); ++i)
        if (types[i] == "ASIAN" && names[i].size() >= 3) form.ListIds.insert(names[i].substr(2, 1));

    if (RunModal(form) != QDialog::Accepted) return;

    // An existing ASIAN entry with the same key is removed first, so re-creating a font replaces
    // its entry instead of duplicating it; only the first match is removed.
    for (size_t i = 0; i < host.EntryTypes().size(); ++i) {
        if (host.EntryTypes()[i] == "ASIAN" && host.EntryNames()[i] == form.FontKey) {
            host.RemoveDownloadEntry(static_cast<int>(i));
            break;
        }
    }
    EnsureTempFolder();
    // The path is derived from the key alone, and the size is whatever the dialog left in
    // FileSize.
    host.AddDownloadEntry("ASIAN", form.FontKey, DownloadFilePath(form.FontKey), "", form.FileSize);
    host.FillDownloadGrid();
}

void AddInstalledTrueTypeFont(TFontHost& host) {
    std::string name, file;
    {
        TfrmDownloadTTFSelect form(host.Owner());
        CentreOn(form, host.Owner());
        Caption(form.Button1, host.CommonText("OK"));
        Caption(form.Button2, host.CommonText("Cancel"));
        RunModal(form);
        name = form.FontName;
        file = form.FontFile;
    }
    if (name.empty()) return;
    const std::string bytes = LoadFileOrThrow(file);
    // The ID is asked for only after the file has loaded, so an unreadable file throws before the
    // user picks an ID.
    const std::string id = host.PickFontId("T", 4);
    if (id.size() != 2) return;
    WriteTrueTypeDownload(host, id, name, bytes, false);
}

void TFontHost::SetOpenDialogFolder(const std::string& folder) {
    // The default implementation points the host's open dialog at the folder; a host may override
    // it.
    OpenDialog().setDirectory(QString::fromStdString(folder));
}

void AddTrueTypeFontFile(TFontHost& host) {
    QFileDialog& dialog = host.OpenDialog();
    // The file name and filter are reset on each run because the open dialog belongs to the host.
    SetDialogFileName(dialog, "");
    SetDialogFilter(dialog, "ttf (*.ttf)|*.ttf");
    std::string path;
    if (!RunFileDialog(dialog, path)) return;
    std::string name;
    // A path whose name FileNameToPrinterText rejects ends the builder here, before the file is
    // read.
    if (!FileNameToPrinterText(path, NameFromPath(path), name)) return;
    const std::string bytes = LoadFileOrThrow(path);
    const std::string id = host.PickFontId("T", 4);
    if (id.size() != 2) return;
    WriteTrueTypeDownload(host, id, name, bytes, false);
}

void AddTrueTypeTable(TFontHost& host) {
    // The table builder always starts in the program's TTF_Table folder, while the .ttf builder
    // keeps whatever folder the dialog showed last.
    host.SetOpenDialogFolder(platform::ProgramFolder() + "TTF_Table/");
    QFileDialog& dialog = host.OpenDialog();
    SetDialogFilter(dialog, "*.bin (True Type Font Table)|*.bin|*.* |*.*");
    std::string path;
    if (!RunFileDialog(dialog, path)) return;
    std::string name;
    if (!FileNameToPrinterText(path, NameFromPath(path), name)) return;
    const std::string bytes = LoadFileOrThrow(path);
    // Tables pass 5 as the root argument to PickFontId, where fonts pass 4.
    const std::string id = host.PickFontId("T", 5);
    if (id.size() != 2) return;
    WriteTrueTypeDownload(host, id, name, bytes, true);
}

}  // namespace fonts

#pragma once
// The loader page's font builders: the "Font" button's choice, the bitmap soft font, the Asian
// font and the three TrueType builders. Each prepares a download file in "Temp" and adds it to
// the page's download list. The page gives them what they need through TFontHost.
#include <cstdint>
#include <string>
#include <vector>

class QFileDialog;
class QFontDialog;
class QWidget;

namespace fonts {

class TFontHost {
public:
    virtual ~TFontHost() = default;
    // The owner of the builders' dialogs (they are centred on it).
    virtual QWidget* Owner() = 0;
    // A page text of the language section XeLoader, or a common text; empty without a language.
    virtual std::string LoaderText(const std::string& key) = 0;
    virtual std::string CommonText(const std::string& key) = 0;
    // The page's font ID picker: the two-character ID, or empty when the user declined.
    virtual std::string PickFontId(const std::string& prefix, int root) = 0;
    // The texts of the children of tree root `root` of the current target's view.
    virtual std::vector<std::string> TreeRootTexts(int root) = 0;
    // Refreshes the view of the current target (printer directory or USB flash drive).
    virtual void RefreshTargetView() = 0;
    // The page's open dialog, and its font dialog (nullptr: the builders make their own).
    virtual QFileDialog& OpenDialog() = 0;
    // Sets the folder the open dialog shows next.
    virtual void SetOpenDialogFolder(const std::string& folder);
    virtual QFontDialog* FontDialog() = 0;
    // The download list.
    virtual const std::vector<std::string>& EntryTypes() = 0;
    virtual const std::vector<std::string>& EntryNames() = 0;
    virtual void AddDownloadEntry(const std::string& type, const std::string& name, const std::string& path,
                                  const std::string& extra, int64_t size) = 0;
    virtual void RemoveDownloadEntry(int index) = 0;
    virtual void FillDownloadGrid() = 0;
};

// The "Font" button: asks the kind of font and runs its builder.
void BitBtn_FontClick(TFontHost& host);
void AddSoftFont(TFontHost& host);
void AddAsianFont(TFontHost& host);
void AddInstalledTrueTypeFont(TFontHost& host);
void AddTrueTypeFontFile(TFontHost& host);
void AddTrueTypeTable(TFontHost& host);

}  // namespace fonts

/*
 * Forwards each TFontHost call to the loader page it was built with, so the font builders reach
 * the page's texts, tree, dialogs and download list only through this adapter. The host holds a
 * reference to the page and lives on the stack of LoaderFontButton for one BitBtn_FontClick run.
 */
#pragma once
// The loader page as the font builders' host, and the "Font" button handler that the page
// runs. Inline, so that this library does not depend on the page's library (the page links it).
// Install with TXeLoaderFrame::SetFontButtonHandler(fonts::LoaderFontButton) before a page is
// made.
#include "pages/loader/TXeLoaderFrame.h"
#include "pages/loader/fonts/FontBuilders.h"
#include "gui/GuiText.h"
#include "gui/LanguageInfo.h"

#include <QTreeWidgetItem>

namespace fonts {

class TLoaderFontHost : public TFontHost {
public:
    explicit TLoaderFontHost(TXeLoaderFrame& page) : page_(page) {}

    QWidget* Owner() override { return &page_; }
    std::string LoaderText(const std::string& key) override {
        // The page's text list starts at a known key, so a key's slot is its language position
        // minus that key's: a key three positions after Tab_FileManage reads LoaderTexts[3].
        return Slot(page_.LoaderTexts, LanguagePosition("XeLoader", key) - LanguagePosition("XeLoader", "Tab_FileManage"));
    }
    std::string CommonText(const std::string& key) override {
        // The same rule applies to Common, whose list starts at File.
        return Slot(page_.CommonTexts, LanguagePosition("Common", key) - LanguagePosition("Common", "File"));
    }
    std::string PickFontId(const std::string& prefix, int root) override { return page_.PickFontId(prefix, root); }
    std::vector<std::string> TreeRootTexts(int root) override {
        std::vector<std::string> texts;
        // An absent root gives an empty list; otherwise the result is the first-column text of
        // each child, in order.
        if (QTreeWidgetItem* item = page_.TreeRoot(root))
            for (int i = 0; i < item->childCount(); ++i) texts.push_back(FromQ(item->child(i)->text(0)));
        return texts;
    }
    void RefreshTargetView() override { page_.Btn_RefreshClick(); }
    QFileDialog& OpenDialog() override { return *page_.mOpenDialog; }
    void SetOpenDialogFolder(const std::string& folder) override {
        page_.mOpenDialog.SetDirectory(QString::fromStdString(folder));
    }
    QFontDialog* FontDialog() override { return page_.mFontDialog; }
    const std::vector<std::string>& EntryTypes() override { return TXeLoaderFrame::DownloadTypes; }
    const std::vector<std::string>& EntryNames() override { return TXeLoaderFrame::DownloadNames; }
    void AddDownloadEntry(const std::string& type, const std::string& name, const std::string& path,
                          const std::string& extra, int64_t size) override {
        page_.AddDownloadEntry(type, name, path, extra, size);
    }
    void RemoveDownloadEntry(int index) override { page_.RemoveDownloadEntry(index); }
    void FillDownloadGrid() override { page_.FillDownloadGrid(); }

private:
    // An index below 0 or past the end yields an empty string rather than failing, for example for
    // a key placed before the list's first key.
    static std::string Slot(const std::vector<std::string>& texts, int index) {
        return index >= 0 && index < static_cast<int>(texts.size()) ? texts[static_cast<size_t>(index)] : std::string();
    }
    TXeLoaderFrame& page_;
};

inline void LoaderFontButton(TXeLoaderFrame& page) {
    TLoaderFontHost host(page);
    BitBtn_FontClick(host);
}

}  // namespace fonts

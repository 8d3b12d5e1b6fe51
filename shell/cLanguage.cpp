/*
 * Loads the language files found beside the program into the shared LanguageList, and answers
 * which language the main window's Language menu has checked. LoadLanguages opens each ".lng" file
 * as an INI file, reads every text position with its default, and appends the results in listing
 * order. CheckedLanguage maps the first checked menu item's index into that list.
 */
#include "shell/cLanguage.h"

#include "platform/ProgramFile.h"
#include "printer/IniFile.h"
#include "shell/TMainForm.h"

#include <QAction>


std::vector<LanguageInfo> LanguageList;
int LanguageCount = 0;
bool LanguageExists = false;

cLanguage::cLanguage() : Func(std::make_unique<cFunc>()) {}

cLanguage::~cLanguage() = default;

void cLanguage::LoadLanguages() {
    const std::string folder = platform::ProgramFolder();
    std::vector<std::string> files;
    Func->ListFilesByExt(folder, ".lng", files);
    // The count is set before the empty check, so with no files it becomes 0 while LanguageList
    // keeps its earlier entries.
    LanguageCount = static_cast<int>(files.size());
    if (files.empty()) {
        LanguageExists = false;
        return;
    }
    LanguageList.clear();
    for (const std::string& file : files) {
        // A pipe, device or socket with the extension, or a file far above a language file's
        // size, reads as an empty one (all defaults).
        Ini = std::make_unique<IniFile>(file, IniFile::Content::Load, IniFile::Writes::WriteThrough,
                                        platform::FileKind::Language);
        LanguageList.push_back(ReadLanguageFile(*Ini));
        // Releases each file before the next one opens; Ini is empty again once the loop ends.
        Ini.reset();
    }
    LanguageExists = true;
}

LanguageInfo cLanguage::ReadLanguageFile(const IniFile& ini) {
    LanguageInfo language;
    for (int position = 0; position < kLanguageTextCount; ++position) {
        const LanguageKey& key = LanguageKeys[position];
        language.SetText(position, ini.ReadString(key.Section, key.Key, key.Default));
    }
    return language;
}

namespace {
// The language menu lives on the real main window only.
TMainForm* LanguageWindow() { return dynamic_cast<TMainForm*>(MainForm); }
}  // namespace

bool LanguageMenuShown() {
    TMainForm* form = LanguageWindow();
    return form && form->mi_Lang && form->mi_Lang->isVisible();
}

int CheckedLanguageIndex() {
    TMainForm* form = LanguageWindow();
    if (!form) return -1;
    const std::vector<QAction*>& items = form->LanguageMenuItems;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i]->isChecked()) return static_cast<int>(i);
    return -1;
}

const LanguageInfo* CheckedLanguage() {
    const int index = CheckedLanguageIndex();
    // With more checked-menu positions than loaded languages, for example index 3 of a two-entry
    // list, this gives nullptr rather than reading past the end.
    return index >= 0 && index < static_cast<int>(LanguageList.size()) ? &LanguageList[index] : nullptr;
}

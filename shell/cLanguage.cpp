#include "shell/cLanguage.h"

#include "platform/ProgramFile.h"
#include "printer/IniFile.h"
#include "shell/TMainForm.h"

#include <QAction>

#include <cstdint>
#include <filesystem>
#include <system_error>

std::vector<LanguageInfo> LanguageList;
int LanguageCount = 0;
bool LanguageExists = false;

namespace {

// A language file holds a few kilobytes; anything far larger is not one.
constexpr std::uintmax_t kMaxLanguageFileSize = 1024 * 1024;

// Only a regular file of sensible size is read. A pipe, device or socket with the
// extension would block or never end; such a file reads as an empty one (all defaults).
bool ReadableLanguageFile(const std::string& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::is_regular_file(status)) return false;
    const auto size = std::filesystem::file_size(path, ec);
    return !ec && size <= kMaxLanguageFileSize;
}

}  // namespace

cLanguage::cLanguage() : Func(std::make_unique<cFunc>()) {}

cLanguage::~cLanguage() = default;

void cLanguage::LoadLanguages() {
    const std::string folder = platform::ProgramFolder();
    std::vector<std::string> files;
    Func->ListFilesByExt(folder, ".lng", files);
    LanguageCount = static_cast<int>(files.size());
    if (files.empty()) {
        LanguageExists = false;
        return;
    }
    LanguageList.clear();
    for (const std::string& file : files) {
        Ini = std::make_unique<IniFile>(file, ReadableLanguageFile(file) ? IniFile::Content::Load
                                                                         : IniFile::Content::Empty);
        LanguageList.push_back(ReadLanguageFile(*Ini));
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
    return index >= 0 && index < static_cast<int>(LanguageList.size()) ? &LanguageList[index] : nullptr;
}

#pragma once
// The language store: reads every language file (".lng") beside the program once at start
// into LanguageList. Language files are only read, never written; a file that cannot be
// read, is not an INI file or lacks keys gives the English defaults for what it lacks.
#include "printer/cFunc.h"
#include "gui/LanguageInfo.h"

#include <memory>
#include <string>
#include <vector>

class IniFile;

// One entry per language file, in the order the files were listed; the index is the
// language index of the Language menu and the settings record.
extern std::vector<LanguageInfo> LanguageList;
// Number of language files found by the last load.
extern int LanguageCount;
// At least one language file was found by the last load (the Language menu is shown).
extern bool LanguageExists;

class cLanguage {
public:
    cLanguage();
    ~cLanguage();
    cLanguage(const cLanguage&) = delete;
    cLanguage& operator=(const cLanguage&) = delete;

    // Lists the ".lng" files of the program's folder (any letter case) and reads each one.
    // Without a file LanguageList is left as it was.
    void LoadLanguages();
    // Reads one language: every position from its key, with the English default.
    LanguageInfo ReadLanguageFile(const IniFile& ini);

private:
    std::unique_ptr<IniFile> Ini;  // the file being read, present only during a load
    std::unique_ptr<cFunc> Func;
};

// What the dialogs ask when they open, to take their texts from the language in use.
// Whether the main window's Language menu is shown (language files were found).
bool LanguageMenuShown();
// Index of the first checked item under the Language menu; -1 when none is checked.
int CheckedLanguageIndex();
// The language of that item; nullptr when none is checked (the dialogs then keep their
// design texts).
const LanguageInfo* CheckedLanguage();

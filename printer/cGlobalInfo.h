#pragma once
// The settings store: loads and saves the settings record (DataInfo) as an INI settings file,
// a recipe (".rcp") or the program's own ".ini".
#include "printer/cFunc.h"
#include "printer/stDataInfo.h"

#include <memory>
#include <string>

class IniFile;

class cGlobalInfo {
public:
    cGlobalInfo();
    ~cGlobalInfo();

    // Loads the file into DataInfo; an empty name means the program's own ".ini". A file that is
    // not the program's own ".ini" and whose [Main] APName is not exactly "Tabrino" is refused:
    // false, the record untouched. Missing keys (or a missing own ".ini") read their defaults.
    bool LoadConfigFile(const std::string& fileName);
    // Why the last load could not read an existing file (not a regular file, larger than a
    // settings file may be, unreadable); empty when it could.
    std::string LoadError;
    // Writes DataInfo to the file (empty name: the program's own ".ini"), replacing it whole.
    // The old file stays until the new one is complete; the file is readable by its owner only.
    // Throws IniFileError when the file cannot be written, and for an existing file that could
    // not be read (it is never written over).
    void SaveConfigFile(const std::string& fileName);

    // Every [PrinterConfig] and [PrinterIO] key on the INI object of the load or save.
    void ReadConfigKeys();
    void WriteConfigKeys();

    // The program's own settings file: the running program's path with its extension
    // replaced by ".ini".
    static std::string OwnIniFileName();

    cFunc Func;

private:
    std::unique_ptr<IniFile> Ini;   // present only during a load or save
};

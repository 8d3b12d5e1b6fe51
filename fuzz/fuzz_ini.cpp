// The INI reader that settings, language, port-setting and button files go through: every
// section and key read back, a value written, and the text as it would be saved.
#include "fuzz/FuzzSupport.h"
#include "printer/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzing::ScratchFile file("fuzz.ini");
    IniFile ini(file.Write(fuzzing::Bytes(data, size)), IniFile::Content::Load, IniFile::Writes::Buffered);
    for (const std::string& section : ini.ReadSections()) {
        ini.SectionExists(section);
        for (const std::string& key : ini.ReadSection(section)) {
            ini.ReadString(section, key, "");
            ini.ReadInteger(section, key, 0);
            ini.ReadBool(section, key, false);
        }
        ini.ReadSectionValues(section);
    }
    ini.WriteString("Main", "APName", "Tabrino");
    ini.WriteString("New Section", "Key", "value \"quoted\"");
    const std::string saved = ini.Text();
    // What is saved reads back with the value as written.
    IniFile again(file.Write(saved), IniFile::Content::Load, IniFile::Writes::Buffered);
    if (again.ReadString("New Section", "Key", "") != "value \"quoted\"") __builtin_trap();
    return 0;
}

// Customize.ini: the count of custom buttons and each button's caption and command.
#include "fuzz/FuzzSupport.h"
#include "printer/IniFile.h"
#include "shell/CustomButtons.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzing::ScratchFile file("Customize.ini");
    const IniFile ini(file.Write(fuzzing::Bytes(data, size)));
    const TCustomButtons buttons = ReadCustomButtons(ini);
    for (int n = 1; n <= kCustomButtonCount; ++n) CustomButtonShown(n, buttons.BtnNo);
    for (const std::string& command : buttons.Command)
        if (DecodeLineBreaks(EncodeLineBreaks(command)) != command) __builtin_trap();
    return 0;
}

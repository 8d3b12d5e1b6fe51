/*
 * Looks up a device path's USB printer description under a key with every backslash turned into
 * '#'.
 */
#include "printer/cFunc.h"

#include "platform/UsbPrinters.h"

std::string cFunc::GetUsbPortDescription(const std::string& devicePath) {
    std::string keyName = devicePath;
    for (char& c : keyName)
        if (c == '\\') c = '#';
    return platform::UsbPrinterDescriptionForKey(keyName);
}

/*
 * Fills one search result from the interface name, passed through ToUpperText, plus one address
 * and number; each interface stores them in its own fields, and an unknown interface sets only
 * Interface.
 */
#include "printer/strConnPara.h"

#include "printer/TCom.h"

strConnPara::strConnPara(const std::string& interfaceText, const std::string& address, int number)
    : Interface(ToUpperText(interfaceText)) {
    if (Interface == "USB") {
        UsbPath = address;
    } else if (Interface == "COM") {
        ComName = address;
        BaudRate = number;
    } else if (interfaceText == "DRIVER") {   // only the upper-case text selects a driver
        DriverName = address;
    } else if (Interface == "NET") {
        IpAddress = address;
        NetPort = number;
    } else if (Interface == "LPT") {
        // Any other LPT address leaves LptSelector at 0.
        if (address == "LPT2") LptSelector = 5;
    }
}

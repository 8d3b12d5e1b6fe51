// The spooler printer list with its name filter, against a private CUPS scheduler.
#include "printer/VorlaPrinter.h"
#include "tests/support/PrivateCups.h"

#include <gtest/gtest.h>

using testsupport::PrivateCups;

TEST(DriverPrinterList, FilterMatchesAnywhereInAnyLetterCase) {
    std::string why = PrivateCups::Unavailable();
    if (!why.empty()) GTEST_SKIP() << why;
    PrivateCups cups;
    // The queues never print: their device is a closed port on loopback.
    const std::string uri = "socket://127.0.0.1:9";
    ASSERT_TRUE(cups.Start(why)) << why;
    for (const char* q : {"Office_Laser", "VORLA_VR310", "Lab-vorla", "Vorl"})
        ASSERT_TRUE(cups.AddRawQueue(q, uri, why)) << why;

    VorlaPrinter printer;
    struct Case { const char* filter; std::vector<std::string> want; };
    const Case cases[] = {
        {"", {"Lab-vorla", "Office_Laser", "VORLA_VR310", "Vorl"}},
        {"Vorla", {"Lab-vorla", "VORLA_VR310"}},
        {"laser", {"Office_Laser"}},
        {"Zebra", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(printer.GetDriverPrinterList(c.filter), c.want);
    }
}

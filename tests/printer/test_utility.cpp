// The shared helpers: file lists by extension, text splitting, the stopwatch and the record of
// a printer found by a search.
#include "printer/cFunc.h"
#include "printer/cQryTmDef.h"
#include "printer/strConnPara.h"

#include "platform/EventPump.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

using ::testing::ElementsAre;

namespace {

TEST(ListFilesByExt, MatchesTheExtensionInAnyCaseSkipsHiddenAndKeepsEarlierEntries) {
    testsupport::TempDir dir;
    dir.Write("b.lng", "");
    dir.Write("A.LNG", "");
    dir.Write(".hidden.lng", "");
    dir.Write("c.lng.bak", "");
    dir.Write("lng", "");
    dir.Write("d.ln", "");
    dir.Write("e.v2.Lng", "");   // the extension is the text from the last dot
    std::filesystem::create_directory(dir.File("sub.lng"));

    int pumps = 0;
    platform::SetEventPump([&] { ++pumps; });
    std::vector<std::string> list{"earlier"};
    cFunc f;
    const std::string folder = dir.Path().string();
    // The return value is the list's total size, not the number found: the one earlier entry plus
    // three matches gives 4. The match compares the text after the last dot without regard to
    // case, so c.lng.bak, the dot-less lng and d.ln fail while e.v2.Lng passes, and the hidden
    // file and the sub.lng folder are left out.
    EXPECT_EQ(f.ListFilesByExt(folder, ".LNG", list), 4);
    // The pump captures the local counter by reference, so it is removed before the counter goes
    // out of scope.
    platform::SetEventPump(nullptr);
    // Sorted by name, full paths, with the earlier entry kept.
    EXPECT_THAT(list, ElementsAre("earlier", folder + "/A.LNG", folder + "/b.lng", folder + "/e.v2.Lng"));
    EXPECT_EQ(pumps, 3);

    // A folder given with its trailing delimiter gives the same paths.
    std::vector<std::string> again;
    EXPECT_EQ(f.ListFilesByExt(folder + "/", ".lng", again), 3);
    EXPECT_THAT(again, ElementsAre(folder + "/A.LNG", folder + "/b.lng", folder + "/e.v2.Lng"));

    std::vector<std::string> none{"x"};
    // A missing folder adds nothing, so the return is the untouched size of 1.
    EXPECT_EQ(f.ListFilesByExt(dir.File("missing"), ".lng", none), 1);
}

struct SplitCase {
    const char* delimiter;
    std::string text;
    std::vector<std::string> parts;
};

TEST(SplitText, SplitsAtEveryDelimiterKeepingEmptyParts) {
    const SplitCase cases[] = {
        {" ", "A  B", {"A", "", "B"}},
        {" ", "", {}},
        {"\r\n", "a\r\nb\r\n", {"a", "b", ""}},
        {"\r\n", "\r\n", {"", ""}},
        {",", "no comma", {"no comma"}},
        {"", "abc", {"abc"}},
        // Occurrences are taken left to right without overlapping.
        {"aa", "aaaaa", {"", "", "a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The stale entry shows that the output is replaced rather than appended to, unlike the
        // file listing, and empty text yields no parts at all.
        std::vector<std::string> parts{"stale"};
        EXPECT_EQ(cFunc::SplitText(c.delimiter, c.text, parts), static_cast<int>(c.parts.size()));
        EXPECT_EQ(parts, c.parts);
    }
}

struct LastSplitCase {
    const char* delimiter;
    const char* text;
    bool found;
    const char* head;
    const char* tail;
};

// The last match comes from a left-to-right scan without overlap: in aaa with delimiter aa the
// only match starts at 0, so head is aa and tail is a. With no match or an empty delimiter the
// result is false and head is emptied.
TEST(SplitAtLastDelimiter, HeadEndsWithTheLastDelimiter) {
    const LastSplitCase cases[] = {
        {"\\", "C:\\Labels\\x.lbl", true, "C:\\Labels\\", "x.lbl"},
        {",", "a,b,,c", true, "a,b,,", "c"},
        {",", "a,", true, "a,", ""},
        {",", "no comma", false, "", "no comma"},
        {"::", "a::b::c", true, "a::b::", "c"},
        {"", "abc", false, "", "abc"},
        {"aa", "aaa", true, "aa", "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string head = "old", tail = "old";
        EXPECT_EQ(cFunc::SplitAtLastDelimiter(c.delimiter, c.text, head, tail), c.found);
        EXPECT_EQ(head, c.head);
        EXPECT_EQ(tail, c.tail);
    }
}

TEST(Stopwatch, MeasuresFromConstructionNotFromTheLastRead) {
    cQryTmDef watch;
    double first = watch.ElapsedMs();
    double second = watch.ElapsedMs();
    EXPECT_GE(first, 0.0);
    // The second read must be larger, so a read does not restart the measurement.
    EXPECT_GT(second, first);
}

// The interface text is upper-cased and picks the field that takes the second argument. The third
// argument is the baud rate for COM and the network port for Net, while the USB case keeps the
// default baud rate 9600 despite its 5.
TEST(ConnectionRecord, FillsTheFieldsOfItsInterface) {
    strConnPara com("com", "COM3", 19200);
    EXPECT_EQ(com.Interface, "COM");
    EXPECT_EQ(com.ComName, "COM3");
    EXPECT_EQ(com.BaudRate, 19200);
    EXPECT_EQ(com.NetPort, 9100);

    strConnPara net("Net", "192.0.2.7", 9101);
    EXPECT_EQ(net.IpAddress, "192.0.2.7");
    EXPECT_EQ(net.NetPort, 9101);
    EXPECT_EQ(net.BaudRate, 9600);

    strConnPara usb("usb", "Label Printer#A1", 5);
    EXPECT_EQ(usb.UsbPath, "Label Printer#A1");
    EXPECT_EQ(usb.BaudRate, 9600);

    EXPECT_EQ(strConnPara("DRIVER", "Queue", 0).DriverName, "Queue");
    // Only the upper-case text selects a driver.
    strConnPara driver("driver", "Queue", 0);
    EXPECT_EQ(driver.Interface, "DRIVER");
    EXPECT_EQ(driver.DriverName, "");

    // Only LPT2 maps to selector 5, and the name is compared in the case given, so lpt2 gets 0
    // like LPT1.
    EXPECT_EQ(strConnPara("LPT", "LPT2", 0).LptSelector, 5);
    EXPECT_EQ(strConnPara("LPT", "LPT1", 0).LptSelector, 0);
    EXPECT_EQ(strConnPara("lpt", "lpt2", 0).LptSelector, 0);

    strConnPara other("Bluetooth", "x", 1);
    EXPECT_EQ(other.Interface, "BLUETOOTH");
    EXPECT_EQ(other.Resolution, "200");
    EXPECT_EQ(other.Emulation, "Auto");
    EXPECT_TRUE(other.BootMode);
    EXPECT_FALSE(other.LcdType);
    EXPECT_EQ(other.UsbPath + other.ComName + other.DriverName + other.IpAddress, "");
}

}  // namespace

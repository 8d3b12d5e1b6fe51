// Identifying a printer: the three questions on the wire, each reply form, the EEPROM numbers,
// the firmware letters, the PrinterModel.xml look-up, and the port closed on every way out.
#include "printer/Identification.h"

#include "platform/Asker.h"
#include "platform/FileRead.h"
#include "platform/Roots.h"
#include "printer/ConversionError.h"
#include "printer/TGlobalData.h"
#include "printer/VorlaPrinter.h"
#include "tests/support/FakePort.h"
#include "tests/support/PrinterSimulator.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestClock.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::FakePort;
using testsupport::TempDir;
namespace fs = std::filesystem;

namespace {

const char* const kModels =
    "<?xml version=\"1.0\"?>\r\n"
    "<Models>\r\n"
    "  <Model Name=\"VR-310\">\r\n"
    "    <Resolution>300</Resolution>\r\n"
    "  <Model Name=\"VR-3\">\r\n"
    "    <Resolution>600</Resolution>\r\n"
    "  <Model Name=\"VR-320\">\r\n"
    "    <Dpi>203</Dpi>\r\n"
    "  <Model Name=\"VR-330\">\r\n"
    "  <Model Name=\"VR-340\">\r\n"
    "    <Resolution>203</Resolution>\r\n"
    "  <Model Name=\"Short\">\n"
    "    <Resolution>20\n"
    "  <Model Name=\"Twice\">\n"
    "  </Model>\n"
    "  <Model Name=\"Twice\">\n"
    "    <Resolution>300</Resolution>\n"
    "  <Model Name=\"Last\">";

// Runs the test in a folder holding PrinterModel.xml, as the program finds it in its working folder.
class InModelFolder {
public:
    explicit InModelFolder(const char* xml) : previous_(fs::current_path()) {
        if (xml) dir_.Write("PrinterModel.xml", xml);
        fs::current_path(dir_.Path());
    }
    ~InModelFolder() { fs::current_path(previous_); }
private:
    TempDir dir_;
    fs::path previous_;
};

struct RecordingHooks : IdentifyHooks {
    std::vector<std::string> languages;
    int fills = 0;
    int statusUpdates = 0;
    int disconnected = 0;
    void FillLcdLanguages(const std::vector<std::string>& l) override {
        languages = l;
        ++fills;
    }
    void UpdateStatusBar(VorlaPrinter&) override { ++statusUpdates; }
    void ShowDisconnected() override { ++disconnected; }
};

// The printer's answer to each of the three commands, as the port delivers it.
struct Script {
    std::vector<std::string> eeprom;
    std::vector<std::string> lcdType;
    std::vector<std::string> ident;
};

void Play(FakePort& port, const Script& s) {
    port.OnWrite([s](FakePort& p, const std::string& written) {
        const std::vector<std::string>* chunks = nullptr;
        if (written == std::string(kEepromQueryCommand) + "\r\n") chunks = &s.eeprom;
        else if (written == std::string(kLcdTypeQueryCommand) + "\r\n") chunks = &s.lcdType;
        else if (written == std::string(kIdentifyCommand) + "\r\n") chunks = &s.ident;
        if (chunks)
            for (const std::string& c : *chunks) p.Reply(c);
    });
}

class IdentificationTest : public ::testing::Test {
protected:
    void SetUp() override {
        GlobalData.Emulation = "Before";
        ASSERT_TRUE(printer.OpenPortByName("COM3"));
        ASSERT_EQ(port.OpenCount(), 1);
    }

    testsupport::TestClock clock;
    FakePort port;
    VorlaPrinter printer;
    RecordingHooks hooks;
};

}  // namespace

TEST(Identification, EepromNumbersGiveResolutions) {
    const std::pair<const char*, const char*> cases[] = {
        {"EEPROM[24]=84\r\n", "300"},  {"EEPROM[24]=104\r\n", "203"}, {"EEPROM[24]=108\r\n", "203"},
        {"EEPROM[24]=156\r\n", "300"}, {"EEPROM[24]=216\r\n", "203"}, {"EEPROM[24]=312\r\n", "600"},
        {"EEPROM[24]=324\r\n", "300"}, {"EEPROM[24]=100\r\n", ""},    {"EEPROM[24]=0", ""},
        {"ok EEPROM[24]=\t 216 \r\n", "203"},   // text before the marker; blanks and controls trimmed
        {"EEPROM[23]=104\r\n", ""},             // another address: no marker
        {"", ""},
    };
    for (const auto& [reply, resolution] : cases) EXPECT_EQ(ResolutionFromEepromReply(reply), resolution) << reply;
    for (const char* bad : {"EEPROM[24]=abc\r\n", "EEPROM[24]=\r\n", "EEPROM[24]=104 203\r\n"})
        EXPECT_THROW(ResolutionFromEepromReply(bad), ConversionError) << bad;
}

TEST(Identification, FirmwareLetterSelectsEmulation) {
    const std::pair<const char*, const char*> cases[] = {
        {"D1.00", "KDPL"}, {"E1.00", "KEPL"}, {"G2.005", "KVPL"}, {"P1.00", "KCPL"},
        {"T1.00", "KPOS"}, {"V1.00", "Auto"}, {"Z1.00", "KZPL"},
        {"GZ1.010", "KZPL"},        // the letter two places before the first "."
        {"VR-310 G2.005", "KVPL"},
        {"X9.100", "Before"},       // a letter naming no emulation
        {"g2.005", "Before"},       // letters are exact
        {"1.23", "Before"},         // "." at the second character
        {".G2.0", "Before"},
        {"G200", "Before"},         // no "."
        {"", "Before"},
    };
    for (const auto& [firmware, emulation] : cases) {
        GlobalData.Emulation = "Before";
        EXPECT_EQ(GlobalData.EmulationFromFirmware(firmware), emulation) << firmware;
        EXPECT_EQ(GlobalData.Emulation.Get(), emulation) << firmware;
    }
}

TEST(Identification, ModelLookupLineByLine) {
    TempDir dir;
    const std::string xml = dir.Write("PrinterModel.xml", kModels);
    const std::pair<const char*, const char*> cases[] = {
        {"VR-310", "300"},
        {"VR-3", "600"},        // the quotes keep VR-3 from matching VR-310
        {"VR-320", ""},         // next line has no <Resolution>
        {"VR-330", ""},         // next line is another model: the search ends there
        {"VR-340", "203"},
        {"Short", "20"},        // fewer than three characters after the tag
        {"Twice", ""},          // the first matching line ends the search
        {"Last", ""},           // no line after it
        {"vr-310", ""},         // case-sensitive
        {"VR-999", ""},
    };
    for (const auto& [model, resolution] : cases) EXPECT_EQ(LookupResolutionInFile(xml, model), resolution) << model;
    EXPECT_EQ(LookupResolutionInFile(dir.File("none.xml"), "VR-310"), "");
    // Lines ended by CR alone are lines too.
    EXPECT_EQ(LookupResolutionInFile(dir.Write("cr.xml", "<M Name=\"A\">\r<Resolution>203</Resolution>\r"), "A"), "203");
    // The program looks in its working folder.
    {
        InModelFolder folder(kModels);
        EXPECT_EQ(LookupResolution("VR-340"), "203");
    }
    InModelFolder empty(nullptr);
    EXPECT_EQ(LookupResolution("VR-340"), "");
}

// A model file that is a FIFO (with or without a writer that never writes) or an endless
// device is no model file: the lookup returns at once with no resolution, and a file above
// the model file's size limit is not read.
TEST(Identification, ModelFileThatIsNoRegularFileIsNotRead) {
    TempDir dir;
    const std::string fifo = dir.File("PrinterModel.xml");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(LookupResolutionInFile(fifo, "VR-340"), "");
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    EXPECT_EQ(LookupResolutionInFile(fifo, "VR-340"), "");
    ::close(writer);
    ::close(reader);
    EXPECT_EQ(LookupResolutionInFile("/dev/zero", "VR-340"), "");

    // The model and its resolution, after enough padding to pass the limit.
    const std::string big = dir.File("big.xml");
    {
        std::ofstream out(big, std::ios::binary);
        out << std::string(platform::FileKindLimit(platform::FileKind::PrinterModels), ' ');
        out << "\n<Model Name=\"VR-340\">\n<Resolution>203</Resolution>\n";
    }
    EXPECT_EQ(LookupResolutionInFile(big, "VR-340"), "");
}

// A model file above its limit is refused with a message naming it and the limit, told once
// however many printers are identified, and again once the file has changed.
TEST(Identification, ModelFileAboveTheLimitIsReportedByName) {
    struct Told : platform::Asker {
        Told() { platform::SetAsker(this); }
        ~Told() override { platform::SetAsker(nullptr); }
        bool AskYesNo(const std::string&, const std::string&) override { return false; }
        void Tell(const std::string& text) override { messages.push_back(text); }
        std::vector<std::string> messages;
    } told;
    TempDir dir;
    const std::string big = dir.File("PrinterModel.xml");
    const std::string padding(platform::FileKindLimit(platform::FileKind::PrinterModels), ' ');
    std::ofstream(big, std::ios::binary) << "<Model Name=\"VR-340\">\n<Resolution>203</Resolution>\n" << padding;
    EXPECT_EQ(LookupResolutionInFile(big, "VR-340"), "");
    EXPECT_EQ(LookupResolutionInFile(big, "VR-310"), "");
    const std::vector<std::string> once = {"\"" + big + "\" is larger than 16 MiB, the most a printer model file may hold."};
    EXPECT_EQ(told.messages, once);
    std::ofstream(big, std::ios::binary | std::ios::app) << "more";
    EXPECT_EQ(LookupResolutionInFile(big, "VR-340"), "");
    EXPECT_EQ(told.messages.size(), 2u);
    // Within the limit again: read, and nothing to tell.
    std::ofstream(big, std::ios::binary | std::ios::trunc) << "<Model Name=\"VR-340\">\n<Resolution>203</Resolution>\n";
    EXPECT_EQ(LookupResolutionInFile(big, "VR-340"), "203");
    EXPECT_EQ(told.messages.size(), 2u);
}

TEST_F(IdentificationTest, NativeReplySendsThreeCommandsAndIdentifies) {
    Play(port, {{"EEPROM[24]=104\r\n"}, {"LCD Type[1]\r\n", "VR-310 G2.005\r\n"}, {"VR-310 G2.005\r\n"}});
    EXPECT_TRUE(IdentifyPrinterExchange(printer, hooks));
    EXPECT_EQ(port.Writes(), (std::vector<std::string>{"\r\n~~INTERNALCOMMANDM5,24\r\n\r\n",
                                                       "\r\n^XSET,LCDTYPE,\r\n~B\r\n\r\n", "\r\n~B\r\n\r\n"}));
    EXPECT_EQ(port.OpenCount(), 0);
    EXPECT_EQ(printer.Resolution, "203");
    EXPECT_EQ(printer.IdentText, "VR-310 G2.005");
    EXPECT_FALSE(printer.BootMode);
    EXPECT_TRUE(printer.LcdType);
    EXPECT_EQ(GlobalData.Emulation.Get(), "KVPL");
    EXPECT_EQ(printer.Model, "");   // this identification leaves model and firmware alone
    EXPECT_EQ(hooks.fills, 1);
    EXPECT_EQ(hooks.languages, (std::vector<std::string>{"English", "German", "French", "Spanish", "Italian",
                                                         "Simplified Chinese", "Traditonal Chinese", "Turkish",
                                                         "Polish", "Russian", "Japanese", "Korean"}));
    EXPECT_EQ(hooks.statusUpdates, 1);
    EXPECT_EQ(hooks.disconnected, 0);
}

struct ReplyCase {
    const char* name;
    Script script;
    bool result;
    const char* resolution;   // printer.Resolution afterwards (it starts as "old")
    const char* identText;    // printer.IdentText afterwards (it starts as "old")
    bool bootMode;            // printer.BootMode afterwards (it starts true)
    const char* emulation;
    bool lcdType;
};

TEST_F(IdentificationTest, ReplyForms) {
    InModelFolder folder(kModels);
    const ReplyCase cases[] = {
        {"unknown EEPROM number: the model look-up supplies it",
         {{"EEPROM[24]=100\r\n"}, {}, {"VR-310 E1.00\r\n"}}, true, "300", "VR-310 E1.00", false, "KEPL", false},
        {"no EEPROM answer and a model PrinterModel.xml lacks: empty",
         {{}, {}, {"VR-999 E1.00\r\n"}}, true, "", "VR-999 E1.00", false, "KEPL", false},
        {"boot loader with F/W : model and firmware",
         {{}, {}, {"BOOT LOADER\r\nF/W : VR-340 Z1.10\r\n"}}, true, "203", "VR-340 Z1.10", true, "KZPL", false},
        {"boot loader: the EEPROM resolution wins over the model's",
         {{"EEPROM[24]=312\r\n"}, {}, {"BOOT\r\nF/W : VR-340 T1.10\r\n"}}, true, "600", "VR-340 T1.10", true, "KPOS", false},
        {"boot loader, F/W : without a blank: resolution kept",
         {{"EEPROM[24]=312\r\n"}, {}, {"BOOT F/W : Z1.10\r\nX"}}, true, "old", "Z1.10", true, "KZPL", false},
        {"boot loader without F/W : the whole reply on one line",
         {{}, {}, {"BOOT F/W\r\nV1.0\r\n"}}, true, "old", "BOOT F/W  V1.0", true, "Auto", false},
        {"two blanks between model and firmware: three parts",
         {{"EEPROM[24]=104\r\n"}, {"LCD Type[1]\r\nVR-310  G2.005\r\n"}, {"VR-310  G2.005\r\n"}}, false, "old", "old", true, "Before", true},
        {"one word", {{}, {}, {"READY\r\n"}}, false, "old", "old", true, "Before", false},
        {"F/W without BOOT is no boot-loader reply", {{}, {}, {"F/W : VR-310 G1.0\r\n"}}, false, "old", "old", true, "Before", false},
        {"no reply at all", {}, false, "old", "old", true, "Before", false},
        {"LCD type on a one-line answer only", {{}, {"LCD Type[1]\r\n"}, {"A P1.0"}}, true, "", "A P1.0", false, "KCPL", false},
        {"LCD type line not first", {{}, {"X\r\nLCD Type[1]\r\n"}, {"A P1.0"}}, true, "", "A P1.0", false, "KCPL", false},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        port.Clear();
        GlobalData.Emulation = "Before";
        printer.Resolution = "old";
        printer.IdentText = "old";
        printer.BootMode = true;
        printer.LcdType = true;
        hooks = RecordingHooks{};
        ASSERT_TRUE(printer.OpenPortByName("COM3"));
        Play(port, c.script);
        EXPECT_EQ(IdentifyPrinterExchange(printer, hooks), c.result);
        EXPECT_EQ(port.Writes().size(), 3u);
        EXPECT_EQ(port.OpenCount(), 0);
        EXPECT_EQ(printer.Resolution, c.resolution);
        EXPECT_EQ(printer.IdentText, c.identText);
        EXPECT_EQ(printer.BootMode, c.bootMode);
        EXPECT_EQ(GlobalData.Emulation.Get(), c.emulation);
        EXPECT_EQ(printer.LcdType, c.lcdType);
        EXPECT_EQ(hooks.fills, c.lcdType ? 1 : 0);
        EXPECT_EQ(hooks.statusUpdates, c.result ? 1 : 0);
        EXPECT_EQ(hooks.disconnected, c.result ? 0 : 1);
    }
}

TEST_F(IdentificationTest, NonNumericEepromValueRaisesAndClosesThePort) {
    Play(port, {{"EEPROM[24]=abc\r\n"}, {"LCD Type[1]\r\nx\r\n"}, {"VR-310 G2.005\r\n"}});
    EXPECT_THROW(IdentifyPrinterExchange(printer, hooks), ConversionError);
    EXPECT_EQ(port.Writes(), (std::vector<std::string>{"\r\n~~INTERNALCOMMANDM5,24\r\n\r\n"}));
    EXPECT_EQ(port.OpenCount(), 0);   // the next open of this USB printer is not blocked
    EXPECT_EQ(GlobalData.Emulation.Get(), "Before");
    EXPECT_EQ(hooks.statusUpdates + hooks.disconnected + hooks.fills, 0);
}

// End to end: a printer played by the simulator behind a pseudo-terminal reached as "COM33".
TEST(IdentificationEndToEnd, BootLoaderPrinterOverSerialLine) {
    TempDir dev;
    struct DevRootGuard {
        std::string previous = platform::DevRoot();
        ~DevRootGuard() { platform::SetDevRoot(previous); }
    } devRoot;
    platform::SetDevRoot(dev.Path().string());
    testsupport::TestClock clock;
    testsupport::PrinterSimulator sim;   // answers on the clock
    clock.Connect(sim);
    ASSERT_FALSE(sim.StartPty().empty());
    ASSERT_TRUE(sim.LinkPty(dev.File("ttyUSB0")));
    // The answer to "~B" ends with the "F/W" line, so the LCD-type read ends at its marker.
    sim.OnLine("~B", testsupport::Reply::Text("BOOT 1.2\r\nF/W : VR-310 Z2.005\r\n"));
    GlobalData.Emulation = "";
    VorlaPrinter printer;
    RecordingHooks hooks;
    ASSERT_TRUE(printer.OpenPortByName("COM33"));
    printer.SetBaudRate(9600);
    EXPECT_TRUE(IdentifyPrinterExchange(printer, hooks));
    EXPECT_EQ(printer.Resolution, "203");
    EXPECT_EQ(printer.IdentText, "VR-310 Z2.005");
    EXPECT_TRUE(printer.BootMode);
    EXPECT_TRUE(printer.LcdType);
    EXPECT_EQ(GlobalData.Emulation.Get(), "KZPL");
    const std::string sent = "\r\n~~INTERNALCOMMANDM5,24\r\n\r\n\r\n^XSET,LCDTYPE,\r\n~B\r\n\r\n\r\n~B\r\n\r\n";
    EXPECT_TRUE(sim.WaitForBytes(sent.size()));
    EXPECT_EQ(sim.Received(), sent);
}

// Callers ignore the open's result: a port that did not open gives "Disconnected", no more.
TEST_F(IdentificationTest, PortThatDidNotOpen) {
    port.RejectOpen("COM4");
    EXPECT_FALSE(printer.OpenPortByName("COM4"));
    EXPECT_FALSE(IdentifyPrinterExchange(printer, hooks));
    EXPECT_TRUE(port.Writes().empty());
    EXPECT_EQ(hooks.disconnected, 1);
    EXPECT_EQ(GlobalData.Emulation.Get(), "Before");
}

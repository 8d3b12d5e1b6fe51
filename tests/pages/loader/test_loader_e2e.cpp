// The loader page against the printer simulator, over a real pseudo-terminal (serial port
// COM33) and over TCP on 127.0.0.1: the directory read into the tree, a delete, and a
// download whose bytes arrive at the printer exactly as sent.
#include "pages/loader/TXeLoaderFrame.h"
#include "platform/FileSave.h"
#include "platform/ProgramFile.h"
#include "platform/Roots.h"
#include "printer/VorlaPrinter.h"
#include "tests/support/BoxRecorder.h"
#include "tests/support/PrinterSimulator.h"
#include "tests/support/SimulatorLink.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestApplication.h"
#include "tests/support/TestClock.h"

#include <QApplication>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Every test calls this before it builds a widget, so the one shared QApplication exists by then.
QApplication& App() { return testsupport::TestApplication("loader_e2e_tests"); }

using testsupport::Link;

class LoaderE2E : public ::testing::TestWithParam<Link> {
protected:
    // The steps run in this order so the frame sees the printer. The dev root moves into the
    // temporary folder first, and the simulator is made current there. Only then is the frame
    // built. ClearDownloadList empties the static download list that an earlier test may have
    // filled.
    void SetUp() override {
        App();
        // Kept so that TearDown can put the dev root back for the tests that follow.
        previousDevRoot_ = platform::DevRoot();
        std::filesystem::create_directory(dir.File("dev"));
        platform::SetDevRoot(dir.File("dev"));
        platform::SetProgramFilePath(dir.File("MorvinLoader"));
        clock.Connect(sim);
        ASSERT_TRUE(testsupport::MakeSimulatorCurrent(sim, GetParam(), dir.File("dev")));
        frame = std::make_unique<TXeLoaderFrame>();
        frame->ClearDownloadList();
    }

    // TearDown undoes SetUp: the frame is destroyed before the simulator stops, the paths are
    // restored, and the last connection record is cleared so the next test starts with none.
    void TearDown() override {
        frame.reset();
        sim.Stop();
        platform::SetProgramFilePath("");
        platform::SetDevRoot(previousDevRoot_);
        SetLastConnection(LastConnectionRecord{});
    }

    // Returns the column-0 texts of the children of tree root `root`, in the order the tree holds
    // them.
    std::vector<std::string> Children(int root) const {
        std::vector<std::string> texts;
        for (int i = 0; i < frame->TreeRoot(root)->childCount(); ++i)
            texts.push_back(frame->TreeRoot(root)->child(i)->text(0).toStdString());
        return texts;
    }

    testsupport::TempDir dir;
    testsupport::TestClock clock;   // the printer answers on it
    testsupport::PrinterSimulator sim;
    std::unique_ptr<TXeLoaderFrame> frame;
    testsupport::BoxRecorder boxes;

private:
    std::string previousDevRoot_;
};

// A refresh sorts the printer's lines by type: the LBL line goes under root 0, the IMG line under
// root 1 and the free space under root 8. For example, "LABEL1    LBL    12 KB" is shown as
// "LABEL1   (12 KB)".
TEST_P(LoaderE2E, DirectoryAndDeleteReachThePrinter) {
    // The directory comes in two pieces, the second well within the three empty reads the
    // page's read ends on (10 ms each over the network).
    sim.OnLine("~MDIR", testsupport::Reply::Chunks({"\r\nLABEL1    LBL    12 KB\r\nLOGO  IMG", "  3 KB\r\n1200 KB free\r\n"}, 10));
    frame->Btn_Refresh->click();
    EXPECT_EQ(Children(0), std::vector<std::string>{"LABEL1   (12 KB)"});
    EXPECT_EQ(Children(1), std::vector<std::string>{"LOGO   (3 KB)"});
    EXPECT_EQ(Children(8), std::vector<std::string>{"1200 KB free"});

    // Only the traffic from the delete is compared. Waiting for "~MDIR" waits for the refresh that
    // follows the delete.
    sim.ClearRecord();
    frame->TreeView1->setCurrentItem(frame->TreeRoot(1)->child(0));
    frame->Btn_Del->click();
    ASSERT_TRUE(sim.WaitForLine("~MDIR"));
    EXPECT_EQ(sim.Received(), "\r\n~MDELG,LOGO\r\n\r\n\r\n\r\n~MDIR\r\n\r\n");
}

TEST_P(LoaderE2E, DownloadedBytesArriveAsSent) {
    std::string data;
    // i % 251 gives the bytes 0 to 250 over and over, so the 1500 bytes include NUL, CR and LF.
    // They must pass through both links unchanged.
    for (int i = 0; i < 1500; ++i) data += static_cast<char>(i % 251);
    const std::string label = dir.File("L1.cmd");
    const std::string text = dir.File("NOTE.txt");
    ASSERT_TRUE(platform::SaveFileReplacing(label, "^L\r\nE\r\n", platform::FileAccess::KeepOrDefault));
    ASSERT_TRUE(platform::SaveFileReplacing(text, data, platform::FileAccess::KeepOrDefault));
    // The sizes match the files: "^L\r\nE\r\n" is 7 bytes and the text file is 1500.
    frame->AddDownloadEntry("LBL", "L1", label, "", 7);
    frame->AddDownloadEntry("TXT", "NOTE", text, "", 1500);
    frame->Btn_Download->click();

    ASSERT_TRUE(sim.WaitForLine("~MDIR"));
    // The TXT entry's header ends in CR and the size padded to eight digits (1500 gives 00001500),
    // followed by the raw bytes.
    EXPECT_EQ(sim.Received(), "\r\n~MDELF,L1\r\n^FL1\r\n^L\r\nE\r\n"
                              "\r\n~MDELT,NOTE\r\n~MSETT,NOTE\r00001500" + data + "\r\n~MDIR\r\n\r\n");
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Download Complete!!"});
    EXPECT_TRUE(TXeLoaderFrame::DownloadTypes.empty());
}

// Each test runs once over the pseudo-terminal and once over TCP, named by LinkName.
INSTANTIATE_TEST_SUITE_P(Links, LoaderE2E, ::testing::Values(Link::Pty, Link::Tcp),
                         [](const auto& info) { return std::string(testsupport::LinkName(info.param)); });

}  // namespace

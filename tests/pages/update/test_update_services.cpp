// The update page on a stand-in main window: the page builds and runs with its own library
// and a small fake of the main-window services, which records what the page asks of them.
#include "pages/update/TXeUpdateFrame.h"
#include "gui/GuiText.h"
#include "gui/MainFormServices.h"
#include "gui/StatusPanels.h"
#include "tests/support/SysfsFixture.h"
#include "tests/support/TestApplication.h"

#include <QApplication>
#include <QComboBox>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Tests how the update page uses the main-window services, through FakeMainForm, which registers
// itself as MainForm while it lives and records menu switches, adapter-list refreshes and the
// selected adapter. The fixture seeds AdapterList with "stale" before building the frame, so a
// test can tell that the page asked for a fresh list and did not show what was already there.
// Panels and Items read the status bar and the adapter combo back as strings, to compare with what
// the page should show at start, around a search and after a grid click.
QApplication& App() { return testsupport::TestApplication("update_services_tests"); }

class FakeMainForm : public TMainFormServices {
public:
    explicit FakeMainForm(std::vector<std::string> adapters) : adapters_(std::move(adapters)) {
        // Every panel starts as "untouched", so a test can see which panels the page actually
        // overwrote.
        MyStatusBar = new TStatusPanels({120, 100, 260, 50}, &window_);
        MyStatusBar->SetPanels({"untouched", "untouched", "untouched", "untouched"});
        // Set in the constructor: main is declared before frame in the fixture, so this is in
        // place before SetUp builds the page.
        MainForm = this;
    }
    // Cleared so that no later test reaches a destroyed form.
    ~FakeMainForm() override { MainForm = nullptr; }

    void EnableMenus(bool enable) override { menus.push_back(enable); }
    void RefreshAdapterList() override {
        ++refreshes;
        // One refresh swaps the seeded "stale" entry for the constructor's three adapters.
        AdapterList = adapters_;
    }
    void SetSelectedAdapter(const std::string& adapter) override { SelectedAdapter = adapter; }

    std::vector<std::string> Panels() const {
        std::vector<std::string> texts;
        for (int i = 0; i < MyStatusBar->PanelCount(); ++i) texts.push_back(MyStatusBar->PanelText(i));
        return texts;
    }

    std::vector<bool> menus;
    int refreshes = 0;

private:
    QWidget window_;
    std::vector<std::string> adapters_;
};

class UpdatePageServices : public ::testing::Test {
protected:
    void SetUp() override {
        // If the page skipped the refresh, the combo would list "stale" and the checks on Items
        // would fail.
        main.AdapterList = {"stale"};
        frame = std::make_unique<TXeUpdateFrame>();
    }

    QApplication& app = App();
    testsupport::SysfsFixture sysfs;   // a machine without USB printers
    FakeMainForm main{{"Default Adapter", "127.0.0.2", "127.0.0.3"}};
    std::unique_ptr<TXeUpdateFrame> frame;
};

std::vector<std::string> Items(const QComboBox& box) {
    std::vector<std::string> items;
    for (int i = 0; i < box.count(); ++i) items.push_back(FromQ(box.itemText(i)));
    return items;
}

}  // namespace

TEST_F(UpdatePageServices, StartShowsNoPrinterAndOffersAFreshAdapterList) {
    EXPECT_EQ(main.Panels(), (std::vector<std::string>{"Disconnected", "", "", ""}));
    // The page refreshes the adapter list exactly once while it is built, and selects the first
    // entry.
    EXPECT_EQ(main.refreshes, 1);
    EXPECT_EQ(Items(*frame->CbbNetAdapter),
              (std::vector<std::string>{"Default Adapter", "127.0.0.2", "127.0.0.3"}));
    EXPECT_EQ(main.SelectedAdapter, "Default Adapter");

    frame->CbbNetAdapterChange(2);
    EXPECT_EQ(main.SelectedAdapter, "127.0.0.3");
}

TEST_F(UpdatePageServices, SearchSwitchesTheMenusOffAndOnAgain) {
    // Cleared first, so only the search's own calls are recorded: menus off at the start, on at
    // the end.
    main.menus.clear();
    frame->Btn_USBClick();
    EXPECT_EQ(main.menus, (std::vector<bool>{false, true}));
}

TEST_F(UpdatePageServices, ChoosingARowShowsThatPrinterInTheStatusBar) {
    strConnPara first("NET", "127.0.0.7", 9100);
    strConnPara second("NET", "127.0.0.8", 9100);
    second.Model = "VR-310";
    frame->Controller.Printers = {first, second};
    frame->FillPrinterGrid();

    // Row 1 is the second printer, so its address and model must reach panels 2 and 3.
    frame->Grid_PrinterClick(1, 0);
    const std::vector<std::string> panels = main.Panels();
    ASSERT_EQ(panels.size(), 4u);
    EXPECT_EQ(panels[0], "Connected");
    EXPECT_NE(panels[2].find("127.0.0.8"), std::string::npos) << panels[2];
    EXPECT_NE(panels[3].find("VR-310"), std::string::npos) << panels[3];
}

// Help shows the version box with the tool's code name and version.
#include "shell/TForm_Version.h"
#include "shell/TMainForm.h"
#include "tests/shell/ShellTestApp.h"
#include "tests/support/SysfsFixture.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <memory>

namespace {

// One tool the window is built for, with the title and version label its box must show while up;
// before Help, every tool's box reads "Tabrino" in both.
struct HelpCase {
    TTool tool;
    const char* caption;
    const char* label;
};

class VersionBox : public ::testing::TestWithParam<HelpCase> {};

TEST_P(VersionBox, HelpShowsCodeNameAndVersionModally) {
    const HelpCase& c = GetParam();
    testsupport::BoxRecorder boxes;
    testsupport::SysfsFixture fixture;
    auto form = std::make_unique<TMainForm>(c.tool);
    TForm_Version* box = form->VersionForm;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle().toStdString(), "Tabrino");
    // The label ends in a space before Help, and it holds the tool's version only once Help has
    // shown the box.
    EXPECT_EQ(box->Lbl_Version->text().toStdString(), "Tabrino ");

    // Looked at while the box runs its own modal loop; then closed with its close box.
    bool seen = false;
    // A zero-delay timer runs inside the box's modal loop, where the box is checked and then
    // closed so the loop returns.
    QTimer::singleShot(0, [&] {
        seen = true;
        EXPECT_TRUE(box->isVisible());
        EXPECT_TRUE(box->isModal());
        EXPECT_EQ(QApplication::activeModalWidget(), box);
        EXPECT_EQ(box->windowTitle().toStdString(), c.caption);
        EXPECT_EQ(box->Lbl_Version->text().toStdString(), c.label);
        EXPECT_FALSE(box->Btn_OK->isVisible());
        EXPECT_FALSE(box->Image1->isVisible());
        EXPECT_FALSE(box->ImgNusk->isVisible());
        // Shown without its OK button or images, at a fixed size.
        EXPECT_EQ(box->size(), QSize(561, 85));
        // Only when this variable is set is the shown box grabbed and saved to the path it names.
        if (const char* shot = std::getenv("MORVIN_VERSION_SHOT")) box->grab().save(shot);
        box->close();
    });
    // Returns only after the modal loop ends, so the timer's checks have already run.
    form->mi_Help->trigger();
    EXPECT_TRUE(seen);
    EXPECT_FALSE(box->isVisible());
    EXPECT_TRUE(boxes.boxes.empty());
}

// Each case is named by its caption, which differs for every tool.
INSTANTIATE_TEST_SUITE_P(Tools, VersionBox,
                         ::testing::Values(HelpCase{TTool::Doctor, "MorvinDoctor", "MorvinDoctor  V1.007"},
                                           HelpCase{TTool::Config, "MorvinConfig", "MorvinConfig  V1.007"},
                                           HelpCase{TTool::Loader, "MorvinLoader", "MorvinLoader  V1.007"},
                                           HelpCase{TTool::Update, "MorvinUpdate", "MorvinUpdate  V1.007"}),
                         [](const ::testing::TestParamInfo<HelpCase>& info) { return std::string(info.param.caption); });

}  // namespace

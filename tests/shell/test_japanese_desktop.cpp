// A Japanese desktop: fontconfig's stand-in for Arial there is a Japanese face with fixed-pitch
// Latin letters and a full stop like a comma. The tools' windows show Latin text (a firmware
// version "G2.005") in a proportional Latin face, and Japanese text in a Japanese face.
//
// With MORVIN_SCREENSHOTS set to a folder, the update page is saved there as PNG.
#include <cstdlib>

// fontconfig takes the desktop's language once, when it starts: before the application object
// (inline, so that it is set up before the application object of the included fixture).
inline const bool kJapaneseDesktop = setenv("FC_LANG", "ja", 1) == 0;

#include "pages/update/TXeUpdateFrame.h"
#include "tests/shell/JapaneseLanguage.h"
#include "tests/shell/StartupTestSupport.h"
#include "tests/support/GuiCodePageScope.h"

#include <QCoreApplication>
#include <QFontInfo>
#include <QGlyphRun>
#include <QLabel>
#include <QRawFont>
#include <QTableWidget>
#include <QTextLayout>

#include <set>
#include <string>
#include <vector>

namespace {

// The faces that lay out the part [from, from + length) of `text` in `font`, and whether every
// glyph of it was found in them.
struct Faces {
    std::set<std::string> names;
    bool allGlyphs = true;
};

Faces FacesOf(const QFont& font, const QString& text, int from, int length) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    Faces faces;
    for (const QGlyphRun& run : layout.glyphRuns(from, length)) {
        faces.names.insert(run.rawFont().familyName().toStdString());
        for (quint32 glyph : run.glyphIndexes()) faces.allGlyphs = faces.allGlyphs && glyph != 0;
    }
    return faces;
}

class JapaneseDesktop : public startuptest::ToolFolder {
protected:
    JapaneseDesktop() : ToolFolder("MorvinTool") {}
};

TEST_F(JapaneseDesktop, LatinTextKeepsAProportionalLatinFace) {
    ASSERT_TRUE(kJapaneseDesktop);
    testsupport::GuiCodePageScope codePage("CP932");
    dir_.Write("ja.lng", shelltest::kJapaneseLanguageFile);
    TMainForm& f = Start(TTool::Update);
    TXeUpdateFrame& page = *f.UpdateFrame;
    page.Controller.Printers.clear();
    strConnPara printer;
    printer.Interface = "NET";
    printer.Model = "VR-310";
    printer.FwVersion = "G2.005";
    page.Controller.Printers.push_back(printer);
    page.FillPrinterGrid();
    f.show();
    QCoreApplication::processEvents();
    if (const char* folder = std::getenv("MORVIN_SCREENSHOTS"))
        f.grab().save(QString::fromStdString(std::string(folder) + "/ja-desktop-update.png"));

    // The grid's firmware cell, the status bar and a Japanese caption, in the fonts they show in.
    QTableWidget& grid = *page.Grid_Printer;
    const QTableWidgetItem* firmware = nullptr;
    for (int c = 0; c < grid.columnCount(); ++c)
        if (grid.item(0, c) && grid.item(0, c)->text() == "G2.005") firmware = grid.item(0, c);
    ASSERT_NE(firmware, nullptr);
    const QFont cellFont = firmware->data(Qt::FontRole).isValid() ? firmware->font() : grid.font();
    for (const QFont& font : {cellFont, f.MyStatusBar->font(), page.Lbl_FW->font()}) {
        SCOPED_TRACE(QFontInfo(font).family().toStdString());
        // Proportional: narrow and wide letters take different room.
        const QFontMetrics metrics(font);
        EXPECT_LT(metrics.horizontalAdvance("iiii"), metrics.horizontalAdvance("WWWW"));
        const QString latin = "G2.005";
        const Faces latinFaces = FacesOf(font, latin, 0, latin.size());
        ASSERT_EQ(latinFaces.names.size(), 1u);
        EXPECT_TRUE(latinFaces.allGlyphs);
        const std::string latinFace = *latinFaces.names.begin();
        EXPECT_EQ(latinFace.find("IPA"), std::string::npos) << latinFace;

        // Japanese text in the same font: its letters from a face that has them, the Latin
        // letters after it still in the Latin face.
        const QString japanese = page.Lbl_FW->text();
        const QString mixed = japanese + " " + latin;
        const Faces japaneseFaces = FacesOf(font, mixed, 0, japanese.size());
        EXPECT_TRUE(japaneseFaces.allGlyphs);
        EXPECT_EQ(japaneseFaces.names.count(latinFace), 0u);
        EXPECT_EQ(FacesOf(font, mixed, japanese.size() + 1, latin.size()).names, latinFaces.names);
    }
}

}  // namespace

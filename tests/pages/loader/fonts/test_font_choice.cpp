// Font choice from a real font dialog: every family and style the dialog lists resolves to an
// installed face that can be rendered, with the face the dialog means; a family that is not
// installed is still refused. Faces with out-of-proportion metrics are refused before use.
#include "pages/loader/fonts/FontUi.h"
#include "pages/loader/fonts/SoftFont.h"
#include "tests/pages/loader/fonts/FontFixture.h"
#include "tests/pages/loader/fonts/FontTestApp.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace fonts;

namespace {


// The family names treated as generic aliases; for these the loop below skips the name checks and
// only requires a face that resolves and renders.
bool IsGeneric(const QString& family) { return family == "Sans Serif" || family == "Serif" || family == "Monospace"; }

// What the dialog holds after the user picked the family and style in it.
TFontChoice DialogChoice(QFontDialog& dialog, const QString& family, const QString& style) {
    // Point size 12 is arbitrary here. The choice is read back from the dialog's currentFont
    // rather than built from the arguments, so the test sees what the dialog itself reports for
    // the listed family and style.
    dialog.setCurrentFont(QFontDatabase::font(family, style, 12));
    return ChoiceOfFont(dialog.currentFont());
}

// Only the file name is compared, so the expectations hold wherever the fonts are installed.
std::string FileName(const platform::FontFace& face) { return std::filesystem::path(face.file).filename().string(); }

}  // namespace

TEST(FontChoice, EveryFamilyAndStyleTheDialogListsCanBeRendered) {
    QFontDialog dialog;
    const QStringList families = QFontDatabase::families();
    // Requiring one known family keeps an empty or broken font database from passing with nothing
    // checked.
    ASSERT_TRUE(families.contains("DejaVu Sans"));
    int checked = 0;
    for (const QString& family : families) {
        for (const QString& style : QFontDatabase::styles(family)) {
            const TFontChoice choice = DialogChoice(dialog, family, style);
            // The dialog must keep the listed family string exactly, foundry suffix included, or
            // the name checks below would test a different family.
            ASSERT_EQ(choice.family, family.toStdString());
            platform::FontFace face;
            try {
                face = FaceOfChoice(choice);
            } catch (const std::exception& e) {
                // A failure is recorded per family and style and the loop goes on, so one unusable
                // face does not hide the others.
                ADD_FAILURE() << family.toStdString() << " / " << style.toStdString() << ": " << e.what();
                continue;
            }
            if (!IsGeneric(family)) {
                std::string name, foundry;
                // A listed name such as "Nimbus Sans [urw]" is split into the bare name and the
                // foundry. The face must carry the bare name among its names and report it as its
                // family.
                platform::SplitFoundry(family.toStdString(), name, foundry);
                EXPECT_NE(std::find(face.names.begin(), face.names.end(), name), face.names.end())
                    << family.toStdString() << " gave " << face.family;
                EXPECT_EQ(face.family, name);
            }
            platform::GlyphRenderer font(face);
            font.SetEmPixels(11);
            // A positive line height at 11 pixels shows the face really renders, not just that a
            // file was found.
            EXPECT_GT(font.Metrics().height, 0) << family.toStdString();
            ++checked;
        }
    }
    // At least ten checked entries, so a nearly empty list cannot pass.
    EXPECT_GE(checked, 10);
}

TEST(FontChoice, TheDialogsStyleSelectsItsFace) {
    // The generic aliases are expected to land on whatever files fontconfig matches for
    // "sans-serif" and "monospace", so their cases take the file names from these faces.
    const auto sans = platform::MatchFont("sans-serif");
    const auto mono = platform::MatchFont("monospace");
    ASSERT_TRUE(sans && mono);
    struct Case {
        QString family, style;
        std::string file;
    };
    const Case cases[] = {
        {"DejaVu Sans", "Book", "DejaVuSans.ttf"},
        {"DejaVu Sans", "Bold", "DejaVuSans-Bold.ttf"},
        {"DejaVu Sans", "Bold Oblique", "DejaVuSans-BoldOblique.ttf"},
        {"DejaVu Sans Condensed", "Bold", "DejaVuSansCondensed-Bold.ttf"},
        {"DejaVu Sans Mono", "Oblique", "DejaVuSansMono-Oblique.ttf"},
        {"DejaVu Serif", "Bold", "DejaVuSerif-Bold.ttf"},
        {"Sans Serif", "Normal", FileName(*sans)},
        {"Monospace", "Normal", FileName(*mono)},
        {"WenQuanYi Micro Hei Mono", "Regular", "wqy-microhei.ttc"},
    };
    QFontDialog dialog;
    for (const Case& c : cases) {
        const platform::FontFace face = FaceOfChoice(DialogChoice(dialog, c.family, c.style));
        EXPECT_EQ(FileName(face), c.file) << c.family.toStdString() << " " << c.style.toStdString();
    }
    // A file name cannot tell the faces of a collection apart, so the family of the resolved face
    // is checked as well.
    EXPECT_EQ(FaceOfChoice(DialogChoice(dialog, "WenQuanYi Micro Hei Mono", "Regular")).family,
              "WenQuanYi Micro Hei Mono");
    // One family from two foundries (fonts-urw-base35 ships OpenType and Type 1 files): the
    // dialog lists it once per foundry, and each entry builds from its own foundry's file.
    for (const char* foundry : {"UKWN", "urw"}) {
        const QString family = QString("Nimbus Sans [%1]").arg(foundry);
        ASSERT_TRUE(QFontDatabase::families().contains(family)) << foundry;
        const platform::FontFace face = FaceOfChoice(DialogChoice(dialog, family, "Regular"));
        EXPECT_EQ(face.foundry, foundry);
        // rfind with position 0 is a starts-with test. Only the stem is fixed because the two
        // foundries ship different file kinds and so different extensions.
        EXPECT_EQ(FileName(face).rfind("NimbusSans-Regular.", 0), 0u) << face.file;
    }
}

TEST(FontChoice, FoundryAndOtherNamesAreHonouredAndMissingFamiliesRefused) {
    const auto dejavu = platform::FindFont("DejaVu Sans", "Book");
    ASSERT_TRUE(dejavu);
    struct Case {
        std::string family;
        bool installed;
    };
    // The foundry in the first case comes from the installed face, so it matches whatever foundry
    // the system reports. Lower case, generic names and unknown foundries or families cover both
    // outcomes.
    const Case cases[] = {
        {"DejaVu Sans [" + dejavu->foundry + "]", true},
        {"dejavu sans condensed", true},
        {"sans-serif", true},
        {"DejaVu Sans [no such foundry]", false},
        {"No Such Family Here", false},
        {"Arial Unicode Nowhere", false},
    };
    for (const Case& c : cases) {
        platform::FontQuery query;
        query.family = c.family;
        EXPECT_EQ(platform::ResolveFont(query).has_value(), c.installed) << c.family;
    }
    try {
        // Fields are family, style and pixel height. An unknown family must throw runtime_error
        // with exactly this message rather than fall back to another face.
        FaceOfChoice({"No Such Family Here", "", 11});
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "The font \"No Such Family Here\" is not installed");
    }
}

TEST(FontChoice, AcceptedDialogStartsAtArialElevenPixels) {
    // Arial where it is installed, else the face fontconfig takes for it.
    const auto arial = platform::MatchFont("Arial");
    ASSERT_TRUE(arial);
    QFontDialog dialog;
    SetDialogStartFont(dialog, "Arial", 11);
    // The zero-delay timer fires only once the dialog's event loop is running inside
    // RunFontDialog, so the modal run ends accepted without a user.
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.accept(); });
    TFontChoice choice;
    ASSERT_TRUE(RunFontDialog(dialog, choice));
    EXPECT_EQ(choice.pixelHeight, 11);
    const platform::FontFace face = FaceOfChoice(choice);
    EXPECT_EQ(face.file, arial->file);
    // File and index are both compared because a collection file holds several faces.
    EXPECT_EQ(face.index, arial->index);
}

TEST(FontProportions, OutOfProportionLineMetricsAreRefused) {
    testsupport::TempDir dir;
    struct Case {
        int ascent, descent;
        bool refused;
    };
    const Case cases[] = {
        {1901, 483, false},     // DejaVu Sans as it is
        {9000, 6000, false},    // tall (math fonts reach four ems), within eight
        {40781, 32889, true},   // 36 ems: cells of 900 pixels for 25-pixel characters
        {12000, 5000, true},    // just over eight ems
    };
    for (const Case& c : cases) {
        // Each case starts from fresh DejaVu bytes with only the line metrics changed, so the
        // cases cannot affect one another.
        std::string bytes = fontfixture::DejaVuBytes();
        fontfixture::SetLineMetrics(bytes, c.ascent, c.descent);
        platform::FontFace face;
        face.family = "DejaVu Sans";
        // The ascent in the name keeps each case's file distinct in the shared directory.
        face.file = dir.Write("m" + std::to_string(c.ascent) + ".ttf", bytes);
        if (!c.refused) {
            platform::GlyphRenderer font(face);
            font.SetEmPixels(25);
            // Accepted faces must keep the cell within eight ems: at 25 pixels that is at most 201
            // pixels, with one pixel allowed for rounding.
            EXPECT_LE(font.Metrics().height, 8 * 25 + 1) << c.ascent;
            continue;
        }
        try {
            // Refusal is expected from the constructor itself. The lambda runs only if
            // construction succeeded, so that the failure message can report the oversized cell
            // height.
            platform::GlyphRenderer font(face);
            ADD_FAILURE() << c.ascent << "/" << c.descent << " accepted, cell " << [&] {
                font.SetEmPixels(25);
                return font.Metrics().height;
            }();
        } catch (const platform::FontError& e) {
            EXPECT_NE(std::string(e.what()).find("DejaVu Sans\" cannot be used"), std::string::npos) << e.what();
            // The message must give the sum of ascent and descent, for example 40781 + 32889 =
            // 73670 units.
            EXPECT_NE(std::string(e.what()).find(std::to_string(c.ascent + c.descent) + " units"), std::string::npos)
                << e.what();
        }
    }
}

TEST(FontChoice, ShotOfTheRestrictedDialog) {
    const char* screens = std::getenv("MORVIN_SCREENS");
    // The screenshots are written only when MORVIN_SCREENS names a directory; otherwise the test
    // is skipped.
    if (!screens) GTEST_SKIP();
    QFontDialog dialog;
    dialog.setCurrentFont(QFont("WenQuanYi Micro Hei Mono", 24));
    RestrictFontDialog(dialog, "ja", true);
    dialog.show();
    dialog.grab().save(QString::fromLocal8Bit(screens) + "/asian-font-dialog.png");
    QFontDialog start;
    SetDialogStartFont(start, "Arial", 11);
    start.show();
    start.grab().save(QString::fromLocal8Bit(screens) + "/soft-font-dialog.png");
}

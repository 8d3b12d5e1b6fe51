// Windows, pages, tabs and dialogs at their design sizes: captions and values shown whole in
// every desktop language, wrapped captions with the height of their lines, grids with a header
// of their own, the update page's row buttons and the object-download composer's placement.
// Fonts: the faces the tools use for Arial (the URW metric clone, whose lines are taller than
// Arial's), so what fits here fits with Arial too.
//
// With MORVIN_SCREENSHOTS set to a folder, every window looked at is also saved there as PNG.
#include "pages/config/TXeConfigFrame.h"
#include "pages/doctor/TXeDoctorFrame.h"
#include "pages/loader/TSelectDelimiterForm.h"
#include "pages/loader/TXeLoaderFrame.h"
#include "pages/loader/TfrmInputTTFontName.h"
#include "pages/loader/fonts/FontUi.h"
#include "pages/loader/fonts/TDownLoadAsianFontForm.h"
#include "pages/loader/fonts/TSelectFontTypeForm.h"
#include "pages/loader/fonts/TfrmDownloadTTFSelect.h"
#include "pages/update/TXeUpdateFrame.h"
#include "gui/Application.h"
#include "gui/CaptionStyle.h"
#include "gui/FileDialogs.h"
#include "shell/TForm_Version.h"
#include "shell/TPortSettingForm.h"
#include "tests/shell/GermanLanguage.h"
#include "tests/shell/JapaneseLanguage.h"
#include "tests/shell/RussianLanguage.h"
#include "tests/shell/StartupTestSupport.h"
#include "tests/support/GuiCodePageScope.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QTranslator>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

using startuptest::Texts;

void UseToolFaces() { UseLatinFacesForArial(); }

int TextWidth(const QWidget* w, const QString& text) { return QFontMetrics(w->font()).horizontalAdvance(text); }

std::string Name(const QWidget* w) {
    return w->objectName().isEmpty() ? std::string(w->metaObject()->className()) : w->objectName().toStdString();
}

// Controls under `root` (shown ones only) whose caption or value does not fit their place.
Texts CutControls(QWidget* root) {
    Texts cut;
    auto report = [&cut](const QWidget* w, const QString& text) {
        cut.push_back(Name(w) + ": \"" + text.toStdString() + "\"");
    };
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root) || w->width() <= 0) continue;
        QStyle* style = w->style();
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->text().isEmpty() || label->pixmap().cacheKey() != 0) continue;
            const QRect room = label->contentsRect();
            if (label->wordWrap()) {
                // Wrapped at blanks: every word fits the width, all lines the height.
                const QRect need = QFontMetrics(label->font()).boundingRect(room, Qt::TextWordWrap, label->text());
                if (need.width() > room.width() || need.height() > room.height()) report(label, label->text());
                continue;
            }
            for (const QString& line : label->text().split('\n'))
                if (TextWidth(label, line) > label->contentsRect().width() - 2 * label->margin()) report(label, line);
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            // On one line, or broken at blanks onto lines the button has room for, clear of
            // the button's bevel by the style's margin.
            const QRect inside = TCaptionStyle::CaptionRoom(*button);
            if (TextWidth(button, button->text()) > inside.width() &&
                TCaptionStyle::WrappedCaptionRect(QFontMetrics(button->font()), button->text(), inside, button->rect())
                    .isEmpty())
                report(button, button->text());
        } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            auto* box = static_cast<QAbstractButton*>(w);
            if (box->text().isEmpty()) continue;
            QStyleOptionButton option;
            option.initFrom(box);
            option.text = box->text();
            const auto element = qobject_cast<QCheckBox*>(w) ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents;
            if (TextWidth(box, box->text()) > style->subElementRect(element, &option, box).width()) report(box, box->text());
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            if (TextWidth(group, group->title()) + 16 > group->width()) report(group, group->title());
        } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i) {
                if (!tabs->isTabVisible(i)) continue;
                const QRect r = tabs->tabRect(i);
                if (TextWidth(tabs, tabs->tabText(i)) > r.width() - 8 || r.right() > tabs->width())
                    report(tabs, tabs->tabText(i));
            }
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            // The drive list holds the machine's own mount paths, of any length (its tip shows them).
            if (combo->isEditable() || combo->currentText().isEmpty() || combo->objectName() == "DriveCbo") continue;
            QStyleOptionComboBox option;
            option.initFrom(combo);
            const QRect field = style->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
            if (TextWidth(combo, combo->currentText()) > field.width()) report(combo, combo->currentText());
        } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
            const QLineEdit* edit = spin->findChild<QLineEdit*>();
            if (edit && TextWidth(edit, edit->text()) > edit->contentsRect().width() - 4) report(spin, edit->text());
        } else if (auto* header = qobject_cast<QHeaderView*>(w)) {
            const auto* table = qobject_cast<QTableWidget*>(header->parentWidget());
            if (!table || header->orientation() != Qt::Horizontal) continue;
            for (int c = 0; c < header->count(); ++c) {
                const QTableWidgetItem* item = table->horizontalHeaderItem(c);
                if (!item || header->isSectionHidden(c) || header->sectionSize(c) == 0) continue;
                if (TextWidth(header, item->text()) + 8 > header->sectionSize(c)) report(header, item->text());
            }
        }
    }
    return cut;
}

// Shown sibling controls under `root` that lie over one another.
Texts OverlappingControls(QWidget* root) {
    Texts overlaps;
    auto isControl = [](const QWidget* w) {
        return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLabel*>(w) ||
               qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
               qobject_cast<const QLineEdit*>(w) || qobject_cast<const QGroupBox*>(w) ||
               qobject_cast<const QTableWidget*>(w);
    };
    for (QWidget* parent : root->findChildren<QWidget*>()) {
        if (!parent->isVisibleTo(root)) continue;
        QList<QWidget*> shown;
        for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!child->isWindow() && child->isVisibleTo(root) && isControl(child)) shown.push_back(child);
        for (int i = 0; i < shown.size(); ++i)
            for (int j = i + 1; j < shown.size(); ++j)
                if (shown[i]->geometry().intersects(shown[j]->geometry()))
                    overlaps.push_back(Name(shown[i]) + " over " + Name(shown[j]));
    }
    return overlaps;
}

// Looks at one top-level window as it is now: saves its picture when asked to and returns
// what is cut, each entry marked with the view's name.
Texts LookAt(QWidget* window, const std::string& view) {
    window->show();
    QCoreApplication::processEvents();
    if (const char* folder = std::getenv("MORVIN_SCREENSHOTS")) {
        window->grab().save(QString::fromStdString(std::string(folder) + "/" + view + ".png"));
    }
    Texts cut = CutControls(window);
    const Texts overlaps = OverlappingControls(window);
    cut.insert(cut.end(), overlaps.begin(), overlaps.end());
    for (std::string& c : cut) c = view + " " + c;
    return cut;
}

// Every tab of every tab widget under `window`, one after another (nested ones included).
Texts LookAtEveryTab(QWidget* window, const std::string& view) {
    Texts cut;
    std::function<void(QTabWidget*, const std::string&)> walk = [&](QTabWidget* tabs, const std::string& name) {
        const int before = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabVisible(i)) continue;
            tabs->setCurrentIndex(i);
            const std::string here = name + "-" + tabs->widget(i)->objectName().toStdString();
            const Texts seen = LookAt(window, here);
            cut.insert(cut.end(), seen.begin(), seen.end());
            for (QTabWidget* inner : tabs->widget(i)->findChildren<QTabWidget*>())
                if (inner->isVisibleTo(window)) walk(inner, here);
        }
        tabs->setCurrentIndex(before);
    };
    const Texts seen = LookAt(window, view);
    cut.insert(cut.end(), seen.begin(), seen.end());
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>())
        if (tabs->isVisibleTo(window) && !tabs->parentWidget()->inherits("QStackedWidget")) walk(tabs, view);
    return cut;
}

// Runs `open`, which shows a modal dialog, and looks at that dialog before closing it.
Texts LookAtModal(const std::function<void()>& open, const std::string& view) {
    Texts cut;
    bool seen = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || seen) return;
        seen = true;
        cut = LookAt(modal, view);
        modal->close();
    });
    poll.start();
    open();
    EXPECT_TRUE(seen) << view;
    return cut;
}

class Layout : public startuptest::ToolFolder {
protected:
    Layout() : ToolFolder("MorvinTool") { UseToolFaces(); }
    void TearDown() override {
        TXeLoaderFrame::SetDialogHook({});
        fonts::SetModalHook({});
        SetFileDialogHook({});
        ToolFolder::TearDown();
    }

    // Every view of the tool's window and of the dialogs it opens.
    Texts LookAtTool(TTool tool, const std::string& language) {
        TMainForm& f = Start(tool);
        if (tool == TTool::Config) {
            // The WiFi tab, which the tool shows for printers that have WiFi.
            QTabWidget* io = f.ConfigFrame->PageCtrl_IO;
            io->setTabVisible(io->indexOf(f.ConfigFrame->Tab_WiFi), true);
        }
        const char* names[] = {"update", "config", "loader", "doctor"};
        const std::string view = language + "-" + names[static_cast<int>(tool)];
        Texts cut = LookAtEveryTab(&f, view);
        auto add = [&cut](const Texts& more) { cut.insert(cut.end(), more.begin(), more.end()); };
        add(LookAtModal([&] { f.mi_HelpClick(); }, view + "-version"));
        if (tool == TTool::Config) add(LookAtModal([&] { f.mi_PortClick(); }, view + "-port"));
        if (tool == TTool::Doctor) {
            add(LookAtModal([&] { f.mi_CustomizeClick(); }, view + "-customize"));
            // The command area below the reply log, as Command Mode shows it.
            f.DoctorFrame->Btn_CmdModeClick();
            add(LookAt(&f, view + "-commands"));
        }
        if (tool == TTool::Loader) add(LookAtLoaderDialogs(*f.LoaderFrame, view));
        if (tool == TTool::Update) {
            // The composer behind the update page.
            f.UpdateFrame->Btn_ObjDownloadClick();
            add(LookAt(&f, view + "-composer"));
        }
        form_.reset();
        return cut;
    }

    Texts LookAtLoaderDialogs(TXeLoaderFrame& page, const std::string& view) {
        Texts cut;
        auto add = [&cut](const Texts& more) { cut.insert(cut.end(), more.begin(), more.end()); };
        int shown = 0;
        TXeLoaderFrame::SetDialogHook([&](QDialog& dialog) {
            add(LookAt(&dialog, view + "-dialog" + std::to_string(++shown)));
            return int(QDialog::Accepted);
        });
        page.PickFontId("V", 2);
        // A large CSV file: the size warning, then the delimiter choice.
        const std::string csv = dir_.File("big.csv");
        std::ofstream(csv) << std::string(1000001, 'x');
        SetFileDialogHook([&](QFileDialog&, std::string& chosen) {
            chosen = csv;
            return true;
        });
        page.BitBtn_DBFClick();
        EXPECT_EQ(shown, 3);

        // The font type choice, then each builder's own dialog, left with Cancel.
        for (int choice : {1, 2}) {
            bool typeShown = false;
            fonts::SetModalHook([&](QDialog& dialog) {
                if (auto* type = qobject_cast<TSelectFontTypeForm*>(&dialog)) {
                    if (!typeShown) add(LookAt(type, view + "-fonttype"));
                    typeShown = true;
                    (choice == 1 ? type->RBtn_AsianFont : type->RBtn_TTF)->setChecked(true);
                    return int(QDialog::Accepted);
                }
                add(LookAt(&dialog, view + "-font" + std::to_string(choice)));
                return int(QDialog::Rejected);
            });
            page.BitBtn_FontClick();
        }
        TfrmSelectID id(&page);
        add(LookAt(&id, view + "-fontid"));
        return cut;
    }
};

TEST_F(Layout, EveryViewShowsItsCaptionsAndValuesWhole) {
    for (TTool tool : {TTool::Update, TTool::Config, TTool::Loader, TTool::Doctor})
        EXPECT_EQ(LookAtTool(tool, "en"), Texts{});
}

TEST_F(Layout, EveryViewShowsItsTranslatedCaptionsAndValuesWhole) {
    // Each language file in the code page of a desktop of its language.
    const struct {
        const char* language;
        const char* codePage;
        const char* file;
        const char* firmwareCaption;   // as UTF-8, to see that the texts were taken
    } languages[] = {
        {"de", "CP1252", shelltest::kGermanLanguageFile, "Drucker-Firmware"},
        {"ru", "CP1251", shelltest::kRussianLanguageFile, "Микропрограмма принтера"},
        {"ja", "CP932", shelltest::kJapaneseLanguageFile, "プリンタファームウェア"},
    };
    for (const auto& l : languages) {
        testsupport::GuiCodePageScope codePage(l.codePage);
        const std::string file = std::string(l.language) + ".lng";
        dir_.Write(file, l.file);
        EXPECT_EQ(Start(TTool::Update).UpdateFrame->Lbl_FW->text(), QString::fromUtf8(l.firmwareCaption));
        form_.reset();
        for (TTool tool : {TTool::Update, TTool::Config, TTool::Loader, TTool::Doctor})
            EXPECT_EQ(LookAtTool(tool, l.language), Texts{});
        std::filesystem::remove(dir_.File(file));
    }
}

// MorvinUpdate's object-download composer: the loader page behind the update page with only
// its download tab, Combine in place of Start Download, Exit shown, and its page control at
// top 8 with the client width - 16 and the client height - 42, however the page lays out.
TEST_F(Layout, ComposerIsSetUpAndPlacedAsDesigned) {
    TMainForm& f = Start(TTool::Update);
    f.show();
    QCoreApplication::processEvents();
    TXeLoaderFrame& page = *f.LoaderFrame;
    QTabWidget& tabs = *page.PageCtrl_Main;

    EXPECT_TRUE(page.isVisibleTo(&f));
    EXPECT_EQ(tabs.currentWidget(), page.Tab_Download);
    EXPECT_FALSE(tabs.isTabVisible(tabs.indexOf(page.Tab_FileManage)));
    EXPECT_TRUE(page.Btn_Combine->isVisibleTo(&page));
    EXPECT_TRUE(page.Btn_Exit->isVisibleTo(&page));
    EXPECT_FALSE(page.Btn_Download->isVisibleTo(&page));
    EXPECT_FALSE(page.Grp_FileAccessSetup->isVisibleTo(&page));
    EXPECT_FALSE(page.Grp_AutoFileCopy->isVisibleTo(&page));
    // Combine stands where Start Download stood: first in the row of the list's buttons.
    EXPECT_EQ(page.Btn_Combine->y(), page.Btn_DelObject->y());
    EXPECT_LT(page.Btn_Combine->x(), page.Btn_DelObject->x());

    const QRect placed(tabs.x(), 8, 744, 478);
    EXPECT_EQ(tabs.geometry(), placed);
    EXPECT_EQ(tabs.x(), 8);
    // The page lays itself out again (shown in front, resized, its layout run): the page
    // control stays where it was put.
    f.UpdateFrame->Btn_ObjDownloadClick();
    page.resize(page.width() + 10, page.height() + 10);
    page.layout()->activate();
    QCoreApplication::processEvents();
    EXPECT_EQ(tabs.geometry(), placed);
    EXPECT_TRUE(tabs.isVisible());
}

// The header of a grid: a real header row that stays in place, carries the header texts, lets
// the user size the columns and cannot be selected; the table's rows are the data rows only.
void ExpectRealHeader(QTableWidget& grid, const Texts& headers) {
    QHeaderView* header = grid.horizontalHeader();
    EXPECT_TRUE(header->isVisibleTo(&grid));
    EXPECT_FALSE(header->sectionsClickable());
    for (int c = 0; c < static_cast<int>(headers.size()); ++c) {
        ASSERT_NE(grid.horizontalHeaderItem(c), nullptr) << c;
        EXPECT_EQ(grid.horizontalHeaderItem(c)->text().toStdString(), headers[c]);
        EXPECT_EQ(header->sectionResizeMode(c), QHeaderView::Interactive) << c;
    }
    // Its texts are not cells: no row of the table holds them.
    for (int r = 0; r < grid.rowCount(); ++r)
        if (QTableWidgetItem* item = grid.item(r, 1)) EXPECT_NE(item->text().toStdString(), headers[1]) << r;
}

TEST_F(Layout, DownloadListHasARealHeaderAndShowsLongPathsFromTheirStart) {
    TMainForm& f = Start(TTool::Loader);
    f.show();
    TXeLoaderFrame& page = *f.LoaderFrame;
    QTableWidget& grid = *page.Grid_Download;
    ExpectRealHeader(grid, {"", "Type", "Object Name", "Original File", "Size"});
    EXPECT_EQ(grid.rowCount(), 0);   // the empty list shows its header alone

    const std::string path = "/home/user/labels/" + std::string(200, 'x') + "/Logo.bmp";
    TXeLoaderFrame::DownloadTypes = {"IMG"};
    TXeLoaderFrame::DownloadNames = {"Logo"};
    TXeLoaderFrame::DownloadFiles = {path};
    TXeLoaderFrame::DownloadExtras = {""};
    TXeLoaderFrame::DownloadSizes = {5};
    page.FillDownloadGrid();
    ASSERT_EQ(grid.rowCount(), 1);
    QTableWidgetItem* file = grid.item(0, 3);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->toolTip().toStdString(), path);
    EXPECT_EQ(grid.textElideMode(), Qt::ElideRight);
    EXPECT_FALSE(grid.wordWrap());
    // The header row cannot be selected: selecting all takes data rows only.
    grid.selectAll();
    for (const QTableWidgetSelectionRange& range : grid.selectedRanges()) EXPECT_GE(range.topRow(), 0);
    page.Btn_ClearAllClick();
}

// The desktops the views are laid out for: each language with its language file in the code
// page of a desktop of that language.
struct DesktopLanguage {
    const char* language;
    const char* codePage;
    const char* file;   // nullptr: no language file, the design texts
};
const DesktopLanguage kDesktopLanguages[] = {
    {"en", "CP1252", nullptr},
    {"de", "CP1252", shelltest::kGermanLanguageFile},
    {"ru", "CP1251", shelltest::kRussianLanguageFile},
    {"ja", "CP932", shelltest::kJapaneseLanguageFile},
};

// The download list shows every column without scrolling sideways in every language, in
// MorvinLoader's download tab and in MorvinUpdate's composer, where translated button
// captions take more of the width.
TEST_F(Layout, DownloadListShowsEveryColumnInEveryLanguage) {
    for (const auto& l : kDesktopLanguages) {
        for (TTool tool : {TTool::Loader, TTool::Update}) {
            SCOPED_TRACE(std::string(l.language) + (tool == TTool::Loader ? ", MorvinLoader" : ", MorvinUpdate"));
            testsupport::GuiCodePageScope codePage(l.codePage);
            if (l.file) dir_.Write("language.lng", l.file);
            TMainForm& f = Start(tool);
            f.show();
            TXeLoaderFrame& page = *f.LoaderFrame;
            if (tool == TTool::Update)
                f.UpdateFrame->Btn_ObjDownloadClick();
            else
                page.PageCtrl_Main->setCurrentWidget(page.Tab_Download);
            QCoreApplication::processEvents();
            QTableWidget& grid = *page.Grid_Download;
            QHeaderView* header = grid.horizontalHeader();
            const int room = grid.viewport()->width();
            EXPECT_EQ(grid.horizontalScrollBar()->maximum(), 0);
            for (int c = 0; c < header->count(); ++c)
                EXPECT_LE(header->sectionPosition(c) + header->sectionSize(c), room)
                    << grid.horizontalHeaderItem(c)->text().toStdString();
            form_.reset();
            std::filesystem::remove(dir_.File("language.lng"));
        }
    }
}

TEST_F(Layout, PortDialogListHasARealHeader) {
    TMainForm& f = Start(TTool::Config);
    TPortSettingForm dialog(&f);
    QTableWidget& grid = *dialog.Grid_Printer;
    ExpectRealHeader(grid, {"", "Interface", "Model", "DPI", "USB / COM Baudrate", "IP Address", "Port"});
    EXPECT_EQ(dialog.GridRowCount(), 1);   // the header row alone, no empty row to select
    EXPECT_EQ(dialog.Cell(4, 0), "USB / COM Baudrate");
    EXPECT_EQ(grid.rowCount(), 0);
}

// The update page's row buttons: inset in their cells as designed, and a Stop button only on
// the rows that take part in a run, also after the grid lays its cells out again.
TEST_F(Layout, UpdateRowButtonsAreInsetAndStopShowsOnlyOnRowsOfTheRun) {
    TMainForm& f = Start(TTool::Update);
    f.show();
    TXeUpdateFrame& page = *f.UpdateFrame;
    page.Controller.Printers.clear();
    for (const char* model : {"A", "B", "C"}) {
        strConnPara printer;
        printer.Interface = "NET";
        printer.Model = model;
        page.Controller.Printers.push_back(printer);
    }
    page.FillPrinterGrid();
    ASSERT_EQ(page.DetailButtons.size(), 3u);
    QCoreApplication::processEvents();

    QTableWidget& grid = *page.Grid_Printer;
    auto placedIn = [&grid](QWidget* button, int row, int column) {
        const QRect cell = grid.visualRect(grid.model()->index(row, column));
        const QRect at(button->mapTo(grid.viewport(), QPoint(0, 0)), button->size());
        EXPECT_EQ(at, QRect(cell.left() + 5, cell.top() + 2, cell.width() - 15, cell.height() - 4))
            << button->objectName().toStdString();
    };
    placedIn(page.DetailButtons[1], 1, 5);
    EXPECT_TRUE(page.DetailButtons[1]->isVisible());

    // Rows 1 and 3 take part; the run shows its columns.
    page.CheckBoxes[0]->setChecked(true);
    page.CheckBoxes[2]->setChecked(true);
    page.ShowStatusColumns();
    QCoreApplication::processEvents();
    auto stopShown = [&page] {
        std::vector<bool> shown;
        for (QPushButton* stop : page.StopButtons) shown.push_back(stop->isVisible());
        return shown;
    };
    EXPECT_EQ(stopShown(), (std::vector<bool>{true, false, true}));
    placedIn(page.StopButtons[0], 0, 8);
    // The page during the run, with its Status and Stop columns, shows its texts whole.
    EXPECT_EQ(LookAt(&f, "en-update-run"), Texts{});

    // The grid lays out again: a column resized by the user, the grid resized, scrolled.
    grid.setColumnWidth(2, 120);
    grid.resize(grid.width() - 20, grid.height());
    grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
    QCoreApplication::processEvents();
    EXPECT_FALSE(page.StopButtons[1]->isVisible());
    EXPECT_FALSE(page.StopButtons[1]->isVisibleTo(&grid));

    // A finished row loses its Stop button; the end of the run hides them all.
    grid.item(0, 7)->setText("100%");
    page.Grid_PrinterDrawCell();
    EXPECT_EQ(stopShown(), (std::vector<bool>{false, false, true}));
    page.HideStatusColumns();
    grid.setColumnWidth(2, 100);
    QCoreApplication::processEvents();
    EXPECT_EQ(stopShown(), (std::vector<bool>{false, false, false}));
}

// The update page's printer grid at the design size, in every language: every column, the
// row buttons and, during a run, Status and Stop show without scrolling sideways, with few
// printers and with more than the grid shows at once. A larger window gives the grid more room.
TEST_F(Layout, UpdateGridShowsEveryColumnWithoutScrolling) {
    // What of the grid lies beyond its visible width.
    auto beyond = [](TXeUpdateFrame& page) {
        Texts out;
        QTableWidget& grid = *page.Grid_Printer;
        QHeaderView* header = grid.horizontalHeader();
        const int room = grid.viewport()->width();
        if (grid.horizontalScrollBar()->maximum() > 0) out.push_back("the grid scrolls sideways");
        for (int c = 0; c < header->count(); ++c)
            if (!header->isSectionHidden(c) && header->sectionPosition(c) + header->sectionSize(c) > room)
                out.push_back("column " + grid.horizontalHeaderItem(c)->text().toStdString());
        for (const auto* buttons : {&page.DetailButtons, &page.StopButtons})
            for (QPushButton* b : *buttons) {
                if (!b->isVisible()) continue;
                const QRect at(b->mapTo(grid.viewport(), QPoint(0, 0)), b->size());
                if (at.left() < 0 || at.right() >= room) out.push_back(b->objectName().toStdString());
            }
        return out;
    };
    for (const auto& l : kDesktopLanguages) {
        for (int printers : {3, 12}) {
            SCOPED_TRACE(std::string(l.language) + ", " + std::to_string(printers) + " printers");
            testsupport::GuiCodePageScope codePage(l.codePage);
            if (l.file) dir_.Write("language.lng", l.file);
            TMainForm& f = Start(TTool::Update);
            f.show();
            TXeUpdateFrame& page = *f.UpdateFrame;
            page.Controller.Printers.clear();
            for (int i = 0; i < printers; ++i) {
                strConnPara printer;
                printer.Interface = "NET";
                printer.Model = "Model " + std::to_string(i + 1);
                printer.FwVersion = "V1.23G.004";
                page.Controller.Printers.push_back(printer);
            }
            page.FillPrinterGrid();
            QCoreApplication::processEvents();
            const std::string view = std::string(l.language) + "-update-" + std::to_string(printers);
            EXPECT_EQ(beyond(page), Texts{}) << "idle";
            EXPECT_EQ(LookAt(&f, view), Texts{});

            page.Btn_SelectAllClick();
            page.CheckBoxes[1]->setChecked(false);
            page.ShowStatusColumns();
            QCoreApplication::processEvents();
            EXPECT_EQ(beyond(page), Texts{}) << "run";
            EXPECT_EQ(LookAt(&f, view + "-run"), Texts{});

            page.HideStatusColumns();
            QCoreApplication::processEvents();
            EXPECT_EQ(beyond(page), Texts{}) << "after the run";

            // A larger window: the grid takes the extra room and its columns fill it.
            const int gridWidth = page.Grid_Printer->width();
            f.resize(f.width() + 200, f.height() + 100);
            page.ShowStatusColumns();
            QCoreApplication::processEvents();
            EXPECT_EQ(page.Grid_Printer->width(), gridWidth + 200);
            EXPECT_EQ(beyond(page), Texts{}) << "run, larger window";
            EXPECT_EQ(page.Grid_Printer->horizontalHeader()->length(), page.Grid_Printer->viewport()->width());
            EXPECT_EQ(LookAt(&f, view + "-run-larger"), Texts{});
            page.HideStatusColumns();
            form_.reset();
        }
        std::filesystem::remove(dir_.File("language.lng"));
    }
}

// A caption that a language gives the update page while it shows: the file rows make room.
TEST_F(Layout, UpdateFileLabelsFollowTheirCaptions) {
    TMainForm& f = Start(TTool::Update);
    f.show();
    QCoreApplication::processEvents();
    TXeUpdateFrame& page = *f.UpdateFrame;
    const QString captions[] = {QString::fromUtf8("Микропрограмма принтера"),
                                QString::fromUtf8("プリンタファームウェア"),
                                // Wider than the labels' column may grow: on two lines.
                                QString::fromUtf8("Микропрограмма принтера для обновления по сети")};
    for (const QString& caption : captions) {
        page.Lbl_FW->setText(caption);
        QCoreApplication::processEvents();
        EXPECT_EQ(LookAt(&f, "update-caption"), Texts{}) << caption.toStdString();
        EXPECT_EQ(page.Ed_FW->x(), page.Ed_LcdFW->x());
        EXPECT_GE(page.Ed_FW->width(), 250);
    }
    page.Lbl_FW->setText("Printer F/W");
    QCoreApplication::processEvents();
    EXPECT_EQ(page.Lbl_FW->geometry(), QRect(16, 285, 140, 20));
    EXPECT_EQ(page.Ed_FW->geometry(), QRect(160, 282, 400, 26));
}

// Qt's own dialogs in the desktop's language: the file dialog, the font dialog and the
// message boxes' buttons, from Qt's translations for the locale.
TEST(QtDialogs, SpeakTheDesktopsLanguage) {
    UseToolFaces();
    const struct {
        const char* locale;
        const char* yes;
        const char* no;
        const char* cancel;
        const char* open;        // the file dialog's accept button
        const char* fontTitle;   // the font dialog's title
    } cases[] = {
        {"de_DE", "&Ja", "&Nein", "Abbrechen", "&\u00d6ffnen", "Schriftart ausw\u00e4hlen"},
        {"ru_RU", "&\u0414\u0430", "&\u041d\u0435\u0442", "\u041e\u0442\u043c\u0435\u043d\u0430",
         "&\u041e\u0442\u043a\u0440\u044b\u0442\u044c",
         "\u0412\u044b\u0431\u043e\u0440 \u0448\u0440\u0438\u0444\u0442\u0430"},
        {"ja_JP", "\u306f\u3044(&Y)", "\u3044\u3044\u3048(&N)", "\u30ad\u30e3\u30f3\u30bb\u30eb",
         "\u958b\u304f(&O)", "\u30d5\u30a9\u30f3\u30c8\u306e\u9078\u629e"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        QTranslator* translator = LoadQtTranslations(QLocale(QString::fromLatin1(c.locale)));
        ASSERT_NE(translator, nullptr);

        QMessageBox box;
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        EXPECT_EQ(box.button(QMessageBox::Yes)->text().toStdString(), std::string(c.yes));
        EXPECT_EQ(box.button(QMessageBox::No)->text().toStdString(), std::string(c.no));
        EXPECT_EQ(box.button(QMessageBox::Cancel)->text().toStdString(), std::string(c.cancel));

        QFileDialog files;
        files.setOption(QFileDialog::DontUseNativeDialog);
        files.setAcceptMode(QFileDialog::AcceptOpen);
        const QDialogButtonBox* buttons = files.findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        EXPECT_EQ(buttons->button(QDialogButtonBox::Open)->text().toStdString(), std::string(c.open));
        files.setDirectory(QDir::rootPath());
        LookAt(&files, std::string(c.locale) + "-file-dialog");
        files.close();

        QFontDialog fonts;
        fonts.setOption(QFontDialog::DontUseNativeDialog);
        EXPECT_EQ(fonts.windowTitle().toStdString(), std::string(c.fontTitle));
        LookAt(&fonts, std::string(c.locale) + "-font-dialog");
        fonts.close();

        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    // English where Qt has no translation: nothing is installed.
    EXPECT_EQ(LoadQtTranslations(QLocale(QLocale::C)), nullptr);
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text().toStdString(), "&Yes");
}

// The delimiter choices name their character in brackets and quotes.
TEST(DelimiterChoice, ItemsNameTheirCharacter) {
    UseToolFaces();
    TSelectDelimiterForm dialog(nullptr);
    Texts items;
    for (int i = 0; i < dialog.Cbo_Delimiter->count(); ++i) items.push_back(dialog.Cbo_Delimiter->itemText(i).toStdString());
    EXPECT_EQ(items, (Texts{"Comma (\",\")", "Semicolon (\";\")", "Space (\" \")", "Tab"}));
    dialog.Cbo_Delimiter->setCurrentIndex(2);
    EXPECT_EQ(dialog.Delimiter(), " ");
}

}  // namespace

/*
 * Implements the Asian font download dialog and the small ID picker it opens. Radio buttons set a
 * hidden combo box whose index selects the code set and which size list is shown. The Create
 * button asks for an ID 1 to 4 and warns about IDs already used. It then proposes a font in a
 * restricted font dialog and checks that the chosen face covers the set's language. Finally it
 * renders the glyphs, writes the coded file to the work folder, and sets FontKey and FileSize
 * before accepting. busy_ guards the work against re-entry and closing while events are pumped.
 */
#include "pages/loader/fonts/TDownLoadAsianFontForm.h"

#include "pages/loader/fonts/AsianFont.h"
#include "pages/loader/fonts/FontFiles.h"
#include "pages/loader/fonts/FontUi.h"
#include "platform/CodePage.h"
#include "platform/EventPump.h"
#include "gui/GuiText.h"
#include "gui/MessageBox.h"

#include <QComboBox>
#include <QFontDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include <filesystem>

TfrmSelectID::TfrmSelectID(QWidget* owner) : QDialog(owner) {
    setObjectName("frmSelectID");
    setWindowTitle("Select Asian Font ID");
    setFixedSize(260, 110);
    Label1 = new QLabel("Select Asian Font ID: (1-4)", this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(16, 12, 230, 20);
    cbFontID = new QComboBox(this);
    cbFontID->setObjectName("cbFontID");
    cbFontID->setGeometry(16, 38, 120, 24);
    for (const char* item : {"1", "2", "3", "4"}) cbFontID->addItem(item);
    BitBtn1 = new QPushButton("OK", this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn1->setGeometry(160, 72, 80, 28);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
}

// Runs on every show, so the picker opens on its first item.
void TfrmSelectID::FormShow() { cbFontID->setCurrentIndex(0); }

void TfrmSelectID::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

TDownLoadAsianFontForm::TDownLoadAsianFontForm(QWidget* owner) : QDialog(owner) {
    setObjectName("DownLoadAsianFontForm");
    setWindowTitle("Download Asian Font");
    setFixedSize(445, 299);
    QFont arial("Arial");
    arial.setPixelSize(16);
    setFont(arial);
    auto radio = [this](const char* name, const char* caption, int top) {
        return fonts::NewRadio(this, name, caption, 24, top, 400);
    };
    rbBig5 = radio("rbBig5", "Chinese Traditional (Big5)", 16);
    rbGB = radio("rbGB", "Chinese Simplified (GB)", 44);
    rbJapan = radio("rbJapan", "Japanese", 72);
    rbKorean = radio("rbKorean", "Korean (KS X 1001:1992)", 100);
    rbBig5->setChecked(true);
    auto sizes = [this](const char* name, const char* small, const char* large) {
        auto* c = new QComboBox(this);
        c->setObjectName(name);
        c->setGeometry(24, 140, 300, 26);
        c->addItem(small);
        c->addItem(large);
        return c;
    };
    // Item 0 is 16x16 and item 1 is 24x24; btDownloadClick takes the size from the text's leading
    // 16, so any other text means 24.
    cbBig5FontSize = sizes("cbBig5FontSize", "16x16 (Size: 440,320 bytes)", "24x24 (Size: 991,232 bytes)");
    cbGBFontSize = sizes("cbGBFontSize", "16x16 (Size: 264,192 bytes)", "24x24 (Size: 595,968 bytes)");
    cbJapanFontSize = sizes("cbJapanFontSize", "16x16 (Size: 366,592 bytes)", "24x24 (Size: 823,296 bytes)");
    cbKoreanFontSize = sizes("cbKoreanFontSize", "16x16 (Size: 282,624 bytes)", "24x24 (Size: 636,928 bytes)");
    cbCountry = new QComboBox(this);
    cbCountry->setObjectName("cbCountry");
    // Hidden; its index 0 to 3 is the set the radio buttons select, shared by SizeList and
    // AsianCodeSetAt, and index 2 has no caption.
    cbCountry->addItems({"Chinese Traditional (Big5)", "Chinese Simplified (GB)", "", "KOREAN (KS X 1001:1992)"});
    cbCountry->hide();
    btDownload = new QPushButton("Create Font File", this);
    btDownload->setObjectName("btDownload");
    btDownload->setGeometry(24, 184, 200, 32);
    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    Label1->setTextFormat(Qt::PlainText);
    Label1->setGeometry(24, 226, 400, 22);
    Gauge = new QProgressBar(this);
    Gauge->setObjectName("Gauge");
    Gauge->setGeometry(0, 299 - 24, 445, 24);
    Gauge->setTextVisible(true);
    Gauge->setStyleSheet("QProgressBar::chunk { background: blue; }");
    dlFont = new QFontDialog(this);
    dlFont->setObjectName("dlFont");
    // Fixed pitch only is FixedPitchOnly: the toolkit's own option counts dual-pitch CJK faces
    // as proportional and would list none of them.

    connect(rbBig5, &QRadioButton::clicked, this, &TDownLoadAsianFontForm::rbBig5Click);
    connect(rbGB, &QRadioButton::clicked, this, &TDownLoadAsianFontForm::rbGBClick);
    connect(rbJapan, &QRadioButton::clicked, this, &TDownLoadAsianFontForm::rbJapanClick);
    connect(rbKorean, &QRadioButton::clicked, this, &TDownLoadAsianFontForm::rbKoreanClick);
    connect(cbCountry, qOverload<int>(&QComboBox::activated), this, &TDownLoadAsianFontForm::cbCountryChange);
    connect(btDownload, &QPushButton::clicked, this, &TDownLoadAsianFontForm::btDownloadClick);
    FormCreate();
}

// Any index outside 1 to 3, including -1 for no selection, gives the Big5 list.
QComboBox* TDownLoadAsianFontForm::SizeList(int country) const {
    switch (country) {
        case 1: return cbGBFontSize;
        case 2: return cbJapanFontSize;
        case 3: return cbKoreanFontSize;
        default: return cbBig5FontSize;
    }
}

void TDownLoadAsianFontForm::FormCreate() {
    cbGBFontSize->hide();
    // Starts at 24x24 for every set and at Big5, with only Big5's size list shown.
    for (QComboBox* c : {cbBig5FontSize, cbGBFontSize, cbJapanFontSize, cbKoreanFontSize}) c->setCurrentIndex(1);
    cbCountry->setCurrentIndex(0);
    cbCountryChange();
}

void TDownLoadAsianFontForm::cbCountryChange() {
    for (QComboBox* c : {cbBig5FontSize, cbGBFontSize, cbJapanFontSize, cbKoreanFontSize}) c->hide();
    SizeList(cbCountry->currentIndex())->show();
}

void TDownLoadAsianFontForm::rbBig5Click() { cbCountry->setCurrentIndex(0); cbCountryChange(); }
void TDownLoadAsianFontForm::rbGBClick() { cbCountry->setCurrentIndex(1); cbCountryChange(); }
void TDownLoadAsianFontForm::rbJapanClick() { cbCountry->setCurrentIndex(2); cbCountryChange(); }
void TDownLoadAsianFontForm::rbKoreanClick() { cbCountry->setCurrentIndex(3); cbCountryChange(); }

// repaint draws at once, since the work below runs inside the click handler without returning to
// the event loop.
void TDownLoadAsianFontForm::RepaintNow() {
    Label1->repaint();
    Gauge->repaint();
    repaint();
}

void TDownLoadAsianFontForm::btDownloadClick() {
    // ProcessEvents during rendering can still deliver a click, so a second run is refused here.
    if (busy_) return;
    TfrmSelectID idForm(this);
    idForm.setWindowTitle(ToQ(IdCaptionText));
    idForm.Label1->setText(ToQ(IdLabelText));
    idForm.BitBtn1->setText(ToQ(OkText));
    idForm.cbFontID->clear();
    for (const char* item : {"1", "2", "3", "4"})
        idForm.cbFontID->addItem(PrinterIds.count(item) ? QString(item) + ":Used" : QString(item));
    if (fonts::RunModal(idForm) != QDialog::Accepted) {
        // Cancelling the ID picker closes the whole form.
        reject();
        return;
    }
    const std::string chosen = FromQ(idForm.cbFontID->currentText());
    const std::string idText = chosen.substr(0, 1);
    // 3:Used gives idText 3 and id 3; an empty text gives an empty idText and id 1.
    const int id = chosen.empty() ? 1 : chosen[0] - '0';

    // An ID found in both the list and the printer gets only the list warning; answering No closes
    // the form.
    if (ListIds.count(idText)) {
        if (!ShowBox(TBoxKind::WarningYesNo, "XeLoader", DuplicateInListText)) {
            reject();
            return;
        }
    } else if (PrinterIds.count(idText)) {
        if (!ShowBox(TBoxKind::WarningYesNo, "XeLoader", DuplicateInPrinterText)) {
            reject();
            return;
        }
    }

    const int country = cbCountry->currentIndex();
    const fonts::AsianCodeSet& set = fonts::AsianCodeSetAt(country);
    const int d = SizeList(country)->currentText().startsWith("16") ? 16 : 24;
    QFont proposed(ProposedFamily(country));
    // The proposal is sized in points. The glyphs are rendered at d whatever size is chosen, since
    // only d reaches RenderAsianGlyphs and FaceOfChoice ignores the size.
    proposed.setPointSize(d);
    dlFont->setCurrentFont(proposed);
    fonts::RestrictFontDialog(*dlFont, set.language, FixedPitchOnly);
    // Prefilled from the proposal, so a dialog hook starts from it; on a real run RunFontDialog
    // replaces it.
    fonts::TFontChoice choice = fonts::ChoiceOfFont(dlFont->currentFont());
    choice.pixelHeight = d;
    // Cancelling the font dialog leaves the form open, unlike the ID picker.
    if (!fonts::RunFontDialog(*dlFont, choice)) return;
    const platform::FontFace face = fonts::FaceOfChoice(choice);
    // The resolved face is checked again, since resolution may yield a face other than the listed
    // family.
    if (!platform::FontSupportsLanguage(face, set.language)) {
        std::string text = set.wrongFontText;
        // The first %s in wrongFontText is replaced by the face's family in the GUI code page.
        text.replace(text.find("%s"), 2, platform::FromUtf8(face.family, platform::GuiCodePage()));
        ShowBox(TBoxKind::Error, "Error", text);
        return;
    }

    // The window keeps processing events while the set is rendered; the dialog's controls are
    // off and closing it waits until the file is written.
    busy_ = true;
    SetControlsEnabled(false);
    struct Done {
        TDownLoadAsianFontForm* form;
        // The destructor runs on every exit, including an exception from rendering or saving, so
        // busy_ is cleared and the controls come back.
        ~Done() {
            form->busy_ = false;
            form->SetControlsEnabled(true);
        }
    } done{this};
    Label1->setText("Initial system Please wait......");
    RepaintNow();
    platform::GlyphRenderer font(face);
    size_t halfWidthOffset = 0;
    // Pumping events keeps the window painted; clicks and closing are held off by busy_ and the
    // disabled controls.
    auto progress = [this](int step, int steps) {
        Gauge->setRange(0, steps);
        Gauge->setValue(step);
        Gauge->repaint();
        platform::ProcessEvents();
    };
    // halfWidthOffset is filled by RenderAsianGlyphs and handed on to the file coder.
    const std::string glyphs = fonts::RenderAsianGlyphs(set, font, d, halfWidthOffset, progress);
    Label1->setText("Font Downloading......");
    RepaintNow();
    WriteFontFile(glyphs, set.letter, id, d, halfWidthOffset);
    Label1->setText("   ");
    busy_ = false;
    accept();
}

QString TDownLoadAsianFontForm::ProposedFamily(int country) const {
    const fonts::AsianCodeSet& set = fonts::AsianCodeSetAt(country);
    const std::string preferred = platform::ToUtf8(set.defaultFace, set.codePage);
    if (auto face = platform::FontForLanguage(preferred, set.language, FixedPitchOnly))
        return fonts::DialogFamilyOf(*face);
    // Returns the preferred name converted to UTF-8, even when no installed face covers the
    // language.
    return QString::fromStdString(preferred);
}

void TDownLoadAsianFontForm::reject() {
    // Escape and the close button reach reject; while busy_ is set they are ignored.
    if (busy_) return;
    QDialog::reject();
}

void TDownLoadAsianFontForm::SetControlsEnabled(bool enabled) {
    for (QWidget* w : std::initializer_list<QWidget*>{rbBig5, rbGB, rbJapan, rbKorean, cbBig5FontSize, cbGBFontSize,
                                                      cbJapanFontSize, cbKoreanFontSize, btDownload})
        w->setEnabled(enabled);
}

void TDownLoadAsianFontForm::WriteFontFile(const std::string& glyphs, const std::string& letter, int id, int d,
                                           size_t halfWidthOffset) {
    // The range is in thousands of glyph bytes; the callback ignores its second argument, so this
    // range governs the bar.
    Gauge->setRange(0, int(glyphs.size() / 1000));
    const std::string file = fonts::CodeAsianFontFile(glyphs, letter, id, d, halfWidthOffset, [this](int step, int) {
        Gauge->setValue(step);
        Gauge->repaint();
        platform::ProcessEvents();
    });
    // ID 2 gives key AZ2 and the file name program name + _AZ2.Bin in the work folder.
    FontKey = "AZ" + std::to_string(id);
    fonts::EnsureTempFolder();
    const std::string path = fonts::DownloadFilePath(FontKey);
    fonts::SaveFileOrThrow(path, file);
    FileSize = GetFileSizeBytes(path);
}

int64_t TDownLoadAsianFontForm::GetFileSizeBytes(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // A size that cannot be read is reported as 0 instead of throwing.
    return ec ? 0 : static_cast<int64_t>(size);
}

#pragma once
// The Asian font dialog: code set, size, font ID and font, then the download file in "Temp".
#include <QDialog>

#include <cstdint>
#include <set>
#include <string>

class QComboBox;
class QFontDialog;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;

// The Asian font ID picker (1-4).
class TfrmSelectID : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSelectID(QWidget* owner = nullptr);
    QLabel* Label1 = nullptr;
    QComboBox* cbFontID = nullptr;
    QPushButton* BitBtn1 = nullptr;
    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;
};

class TDownLoadAsianFontForm : public QDialog {
    Q_OBJECT
public:
    explicit TDownLoadAsianFontForm(QWidget* owner = nullptr);

    QRadioButton* rbBig5 = nullptr;
    QRadioButton* rbGB = nullptr;
    QRadioButton* rbJapan = nullptr;
    QRadioButton* rbKorean = nullptr;
    QComboBox* cbBig5FontSize = nullptr;
    QComboBox* cbGBFontSize = nullptr;
    QComboBox* cbJapanFontSize = nullptr;
    QComboBox* cbKoreanFontSize = nullptr;
    QComboBox* cbCountry = nullptr;
    QPushButton* btDownload = nullptr;
    QLabel* Label1 = nullptr;
    QProgressBar* Gauge = nullptr;
    QFontDialog* dlFont = nullptr;

    std::string FontKey;
    int64_t FileSize = 0;
    // The font dialog offers fixed-pitch faces only (dual-pitch CJK faces count as fixed).
    bool FixedPitchOnly = true;
    std::string IdCaptionText = "Select Font Name";
    std::string IdLabelText = "Font Name";
    std::string OkText = "OK";
    std::string DuplicateInListText = "Duplicate file in download list. Do you want to overwrite it ?";
    std::string DuplicateInPrinterText = "Duplicate file in the printer. Do you want to overwrite it ?";
    std::set<std::string> PrinterIds;
    std::set<std::string> ListIds;

    void FormCreate();
    void cbCountryChange();
    void rbBig5Click();
    void rbGBClick();
    void rbJapanClick();
    void rbKoreanClick();
    void btDownloadClick();
    // Codes the glyphs into the download file and saves it in "Temp"; sets FontKey and FileSize.
    void WriteFontFile(const std::string& glyphs, const std::string& letter, int id, int d, size_t halfWidthOffset);
    static int64_t GetFileSizeBytes(const std::string& path);
    // The family the font dialog proposes for the set: an installed face that covers it, the
    // one fontconfig ranks first for the set's default face; the default face when none does.
    QString ProposedFamily(int country) const;

public slots:
    void reject() override;

private:
    bool busy_ = false;
    void SetControlsEnabled(bool enabled);
    QComboBox* SizeList(int country) const;
    void RepaintNow();
};

#pragma once
// The list of installed TrueType fonts to choose one for download.
#include "platform/Fonts.h"

#include <QDialog>

#include <array>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;
class QWidget;

// One row of the list: the font's name with its "(TrueType)" remark (8-bit text), its file's
// full path, and the file's size as "<bytes> Bytes".
using TTrueTypeRow = std::array<std::string, 3>;
// The rows for the installed faces: TrueType faces in .ttf/.ttc files, sorted by name
// without letter case. A file whose size cannot be read shows 4294967295 Bytes.
std::vector<TTrueTypeRow> TrueTypeFontRows(const std::vector<platform::FontFace>& faces);

class TfrmDownloadTTFSelect : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDownloadTTFSelect(QWidget* owner = nullptr);

    QTableWidget* StringGrid1 = nullptr;
    QWidget* Panel1 = nullptr;
    QLabel* stText = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

    std::string FontName;
    std::string FontFile;

    void FormCreate();
    void FormShow() {}
    void StringGrid1SelectCell(int column, int row);
    void Button1Click();
    void Button2Click();
};

/*
 * Lists the installed TrueType faces in a three-column grid (name, file, size) and lets one be
 * chosen. TrueTypeFontRows filters and formats the faces. FormCreate fills the grid from those
 * rows and keeps each cell's row bytes under Qt::UserRole. Moving to a row previews its face in
 * stText. Button1Click copies the current row's stored name and path into FontName and FontFile
 * before accepting, and Button2Click clears both before rejecting.
 */
#include "pages/loader/fonts/TfrmDownloadTTFSelect.h"

#include "platform/CodePage.h"
#include "gui/GuiText.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <strings.h>

namespace {

// Matches four style names without regard to case and also treats an empty style as regular. For
// example, style "Bold" makes "Arial Bold (TrueType)", while "regular" makes "Arial (TrueType)".
bool IsRegularStyle(const std::string& style) {
    for (const char* s : {"Regular", "Book", "Normal", "Roman"})
        if (strcasecmp(style.c_str(), s) == 0) return true;
    return style.empty();
}

// The cast to unsigned char keeps bytes above 127 from reaching toupper as negative values.
std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return s;
}

// Only spaces are cut; an empty or all-space string gives "". Example: "  Arial  " has a=2 and a
// last non-space at 6, so substr(2, 5) gives "Arial".
std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// With no '/', npos+1 wraps to 0 and the whole path is returned.
std::string FileNameOf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// A file name too wide for its column keeps its beginning and its extension.
class MiddleElideDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->textElideMode = Qt::ElideMiddle;
    }
};

}  // namespace

std::vector<TTrueTypeRow> TrueTypeFontRows(const std::vector<platform::FontFace>& faces) {
    std::vector<TTrueTypeRow> rows;
    for (const platform::FontFace& f : faces) {
        if (f.format != "TrueType") continue;
        const std::string ext = Upper(std::filesystem::path(f.file).extension().string());
        // The upper-cased extension only has to contain TTF or TTC, so ".ttf" and ".Ttc" both
        // pass.
        if (ext.find("TTF") == std::string::npos && ext.find("TTC") == std::string::npos) continue;
        std::string name = f.family;
        if (!IsRegularStyle(f.style)) name += " " + f.style;
        name += " (TrueType)";
        std::error_code ec;
        // The error_code overload reports failure in ec instead of throwing.
        const uintmax_t size = std::filesystem::file_size(f.file, ec);
        // An unreadable size shows as the platform's invalid size printed unsigned; a real one in
        // full, also past 4 GiB.
        const uint64_t shown = ec ? uint64_t(UINT32_MAX) : uint64_t(size);
        // Only the name is converted to the GUI code page; the path stays as the file system gave
        // it.
        rows.push_back({platform::FromUtf8(name, platform::GuiCodePage()), f.file, std::to_string(shown) + " Bytes"});
    }
    // Names that differ only in letter case keep the order the faces came in.
    std::stable_sort(rows.begin(), rows.end(), [](const TTrueTypeRow& a, const TTrueTypeRow& b) {
        return strcasecmp(a[0].c_str(), b[0].c_str()) < 0;
    });
    return rows;
}

TfrmDownloadTTFSelect::TfrmDownloadTTFSelect(QWidget* owner) : QDialog(owner) {
    setObjectName("frmDownloadTTFSelect");
    setWindowTitle("True Type Font Select");
    resize(617, 374);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    StringGrid1 = new QTableWidget(this);
    StringGrid1->setObjectName("StringGrid1");
    StringGrid1->setColumnCount(3);
    StringGrid1->horizontalHeader()->hide();
    StringGrid1->verticalHeader()->hide();
    // The widths set in FormCreate replace this default for all three columns.
    StringGrid1->horizontalHeader()->setDefaultSectionSize(240);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setWordWrap(false);
    // A name wider than its column keeps its beginning; the cell's tip shows it whole.
    StringGrid1->setTextElideMode(Qt::ElideRight);
    StringGrid1->setItemDelegateForColumn(1, new MiddleElideDelegate(StringGrid1));
    StringGrid1->verticalHeader()->setDefaultSectionSize(22);
    StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(StringGrid1);
    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFixedHeight(52);
    auto* bottom = new QHBoxLayout(Panel1);
    stText = new QLabel(Panel1);
    stText->setObjectName("stText");
    stText->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    stText->setTextFormat(Qt::PlainText);
    QFont preview("Arial");
    preview.setPixelSize(15);
    stText->setFont(preview);
    bottom->addWidget(stText, 1);
    Button1 = new QPushButton("OK", Panel1);
    Button1->setObjectName("Button1");
    Button2 = new QPushButton("Cancel", Panel1);
    Button2->setObjectName("Button2");
    bottom->addWidget(Button1);
    bottom->addWidget(Button2);
    layout->addWidget(Panel1);
    connect(Button1, &QPushButton::clicked, this, &TfrmDownloadTTFSelect::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmDownloadTTFSelect::Button2Click);
    // currentCellChanged gives (row, column), but StringGrid1SelectCell takes (column, row), so
    // the lambda swaps them.
    connect(StringGrid1, &QTableWidget::currentCellChanged, this,
            [this](int row, int column, int, int) { StringGrid1SelectCell(column, row); });
    FormCreate();
}

void TfrmDownloadTTFSelect::FormCreate() {
    FontName.clear();
    FontFile.clear();
    // The list comes from fontconfig; there is no fonts folder window to deal with.
    const auto rows = TrueTypeFontRows(platform::InstalledFonts());
    // The blocker lasts to the end of the function, so neither filling nor setCurrentCell emits
    // currentCellChanged; this is why the preview is set by an explicit call.
    const QSignalBlocker block(StringGrid1);
    StringGrid1->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < 3; ++c) {
            // Column 1 shows the file's name as the file system names it, the tip its full path;
            // the item keeps the path's own bytes.
            const std::string& text = rows[r][c];
            auto* item = new QTableWidgetItem(c == 1 ? FileNameToQ(FileNameOf(text)) : ToQ(text));
            item->setData(Qt::UserRole, QByteArray::fromStdString(text));
            item->setToolTip(c == 1 ? FileNameToQ(text) : item->text());
            StringGrid1->setItem(r, c, item);
        }
    StringGrid1->setColumnWidth(0, 280);
    StringGrid1->setColumnWidth(1, 150);
    StringGrid1->setColumnWidth(2, 150);
    // With no rows, no row is current, so OK finds no items and stores two empty strings.
    if (rows.empty()) return;
    StringGrid1->setCurrentCell(0, 0);
    // The dialog opens with the preview of its current row.
    StringGrid1SelectCell(0, StringGrid1->currentRow());
}

// The preview family is the text before the first '(', trimmed: "Arial Bold (TrueType)" gives
// "Arial Bold". The column argument is not used.
void TfrmDownloadTTFSelect::StringGrid1SelectCell(int column, int row) {
    auto* item = StringGrid1->item(row, 0);
    if (!item) return;
    const std::string text = FromQ(item->text());
    const size_t bracket = text.find('(');
    const std::string face = Trim(bracket == std::string::npos ? text : text.substr(0, bracket));
    QFont preview = stText->font();
    preview.setFamily(ToQ(face));
    stText->setFont(preview);
    stText->setText(item->text());
}

void TfrmDownloadTTFSelect::Button1Click() {
    const int row = StringGrid1->currentRow();
    auto* name = StringGrid1->item(row, 0);
    auto* file = StringGrid1->item(row, 1);
    // The stored 8-bit row text is taken, not the displayed QString, so FontName matches the row
    // bytes TrueTypeFontRows produced.
    FontName = name ? name->data(Qt::UserRole).toByteArray().toStdString() : std::string();
    FontFile = file ? file->data(Qt::UserRole).toByteArray().toStdString() : std::string();
    accept();
}

void TfrmDownloadTTFSelect::Button2Click() {
    FontName.clear();
    FontFile.clear();
    reject();
}

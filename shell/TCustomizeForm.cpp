/*
 * Builds the Customize dialog in code: a count edit with its OK button, a tab widget with one tab
 * per custom button holding a caption edit and a command memo, and OK and Cancel. The count is
 * applied to the tabs by one method, reached from its OK button, from Enter released in the count
 * edit (through the event filter), and on each programmatic show. The accessors take 1-based
 * button numbers and index the parallel vectors filled in the constructor.
 */
#include "shell/TCustomizeForm.h"

#include "printer/ConversionError.h"
#include "shell/CustomButtons.h"
#include "gui/GuiText.h"
#include "gui/WidgetParts.h"

#include <QEvent>
#include <QKeyEvent>
#include <QShowEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include <cctype>

namespace {

// Windows' virtual key code of Enter.
constexpr int kEnterKey = 13;

// Numbers run from 1 to kCustomButtonCount; callers index the vectors with number - 1.
bool ValidNumber(int number) { return number >= 1 && number <= kCustomButtonCount; }

// Plain text format keeps a caption from being read as rich text.
QLabel* MakeLabel(QWidget* parent, const char* text, const QString& name, int x, int y, int width) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(x, y, width, 21);
    return label;
}

}  // namespace

TCustomizeForm::TCustomizeForm(QWidget* owner) : QDialog(owner) {
    setObjectName("CustomizeForm");
    setWindowTitle("Customize");
    setFixedSize(421, 359);

    Lbl_BtnNo = MakeLabel(this, "The Number of Buttons", "Lbl_BtnNo", 12, 14, 180);
    Ed_BtnNo = new widgets::TEdit("0", this);
    Ed_BtnNo->setObjectName("Ed_BtnNo");
    Ed_BtnNo->setGeometry(200, 12, 60, 24);
    // Key releases in the count edit reach eventFilter, which turns Enter into the count being
    // applied.
    Ed_BtnNo->installEventFilter(this);
    Btn_BtnNoOK = new QPushButton("OK", this);
    Btn_BtnNoOK->setObjectName("Btn_BtnNoOK");
    Btn_BtnNoOK->setGeometry(270, 11, 75, 26);
    connect(Btn_BtnNoOK, &QPushButton::clicked, this, &TCustomizeForm::Btn_BtnNoOKClick);

    PgCtrl = new QTabWidget(this);
    PgCtrl->setObjectName("PgCtrl");
    PgCtrl->setGeometry(8, 46, 405, 268);
    // Tab n - 1 belongs to button n in every vector and in the tab widget, which the count and the
    // accessors rely on.
    for (int n = 1; n <= kCustomButtonCount; ++n) {
        const QString number = QString::number(n);
        auto* tab = new QWidget(PgCtrl);
        tab->setObjectName("Tab_Button_" + number);
        QLabel* text = MakeLabel(tab, "Text", "Lbl_Text_" + number, 8, 12, 80);
        auto* edit = new widgets::TEdit(tab);
        edit->setObjectName("Edit" + number);
        edit->setGeometry(92, 10, 296, 24);
        QLabel* cmd = MakeLabel(tab, "Command", "Lbl_Cmd_" + number, 8, 46, 80);
        auto* memo = new QPlainTextEdit(tab);
        memo->setObjectName("Memo" + number);
        memo->setGeometry(92, 44, 296, 180);
        memo->setLineWrapMode(QPlainTextEdit::NoWrap);
        PgCtrl->addTab(tab, "Button_" + number);
        Tab_Button.push_back(tab);
        Lbl_Text.push_back(text);
        Edit.push_back(edit);
        Lbl_Cmd.push_back(cmd);
        Memo.push_back(memo);
    }

    Btn_OK = new QPushButton("OK", this);
    Btn_OK->setObjectName("Btn_OK");
    Btn_OK->setGeometry(250, 324, 75, 26);
    connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
    Btn_Cancel = new QPushButton("Cancel", this);
    Btn_Cancel->setObjectName("Btn_Cancel");
    Btn_Cancel->setGeometry(334, 324, 75, 26);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Enter in the count applies the count; it must not also press a button of the dialog.
    for (QPushButton* button : {Btn_BtnNoOK, Btn_OK, Btn_Cancel}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
}

// Accepts optional blanks, an optional sign, digits with an optional fraction, an optional
// exponent with at least one digit, then optional blanks and nothing more: ".5" and "5." pass, "."
// and "1e" fail.
bool TCustomizeForm::IsNumber(const std::string& text) {
    size_t i = 0;
    const size_t n = text.size();
    auto blank = [&](size_t at) { return at < n && (text[at] == ' ' || text[at] == '\t'); };
    auto digits = [&]() {
        const size_t start = i;
        while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
        return i - start;
    };
    while (blank(i)) ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    size_t mantissa = digits();
    if (i < n && text[i] == '.') {
        ++i;
        mantissa += digits();
    }
    // The mantissa counts digits on both sides of the point, so a bare sign or point is rejected.
    if (mantissa == 0) return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    while (blank(i)) ++i;
    return i == n;
}

// Text that is not a number becomes "0"; "-3" becomes 0 and "0" is written back; a count above
// kCustomButtonCount is clamped and written back.
void TCustomizeForm::Btn_BtnNoOKClick() {
    if (!IsNumber(FromQ(Ed_BtnNo->text()))) Ed_BtnNo->setText("0");
    int v = StrToInt(FromQ(Ed_BtnNo->text()));
    if (v < 0) {
        v = 0;
        Ed_BtnNo->setText("0");
    } else if (v > kCustomButtonCount) {
        v = kCustomButtonCount;
        Ed_BtnNo->setText(QString::number(kCustomButtonCount));
    }
    // With v = 3 only the first three tabs are shown.
    for (int k = 1; k <= kCustomButtonCount; ++k) PgCtrl->setTabVisible(k - 1, k <= v);
}

void TCustomizeForm::FormShow() {
    // Centred on the main window that owns the dialog.
    if (QWidget* owner = parentWidget())
        move(owner->geometry().center() - QPoint(width() / 2, height() / 2));
    // Applying the count on each show makes the tabs match the edit's text.
    Btn_BtnNoOKClick();
}

void TCustomizeForm::Ed_BtnNoKeyUp(int key) {
    if (key == kEnterKey) Btn_BtnNoOKClick();
}

void TCustomizeForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows, such as a restore by the window system, do not re-centre or re-apply the
    // count.
    if (!event->spontaneous()) FormShow();
}

bool TCustomizeForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Ed_BtnNo && event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return and keypad Enter both map to 13; the event is passed on, so the edit still
        // receives the key.
        Ed_BtnNoKeyUp(key == Qt::Key_Return || key == Qt::Key_Enter ? kEnterKey : key);
    }
    return QDialog::eventFilter(watched, event);
}

std::string TCustomizeForm::ButtonText(int number) const {
    return ValidNumber(number) ? FromQ(Edit[number - 1]->text()) : std::string();
}

std::string TCustomizeForm::ButtonCommand(int number) const {
    if (!ValidNumber(number)) return {};
    // The memo keeps lines; the command separates them with CR LF.
    return widgets::FromMemo(Memo[number - 1]);
}

void TCustomizeForm::SetButtonText(int number, const std::string& text) {
    if (ValidNumber(number)) Edit[number - 1]->setText(ToQ(text));
}

void TCustomizeForm::SetButtonCommand(int number, const std::string& command) {
    if (!ValidNumber(number)) return;
    QString text = ToQ(command);
    // The memo uses bare line feeds: "A\r\nB" shows as two lines.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    Memo[number - 1]->setPlainText(text);
}

bool TCustomizeForm::IsTabShown(int number) const {
    // An out-of-range number is false without querying the tab widget.
    return ValidNumber(number) && PgCtrl->isTabVisible(number - 1);
}

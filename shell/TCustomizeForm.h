#pragma once
// The Customize dialog: how many custom command buttons the diagnostics page shows, and on one
// tab per button its caption and its command (several lines allowed).
#include <QDialog>

#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QWidget;

class TCustomizeForm : public QDialog {
    Q_OBJECT
public:
    explicit TCustomizeForm(QWidget* owner);

    // True when the text converts to a floating-point number ("3", "-1", "2.5", " 1e2").
    static bool IsNumber(const std::string& text);

    // The caption edit and command memo of tab `number` (1-14) as 8-bit text; commands carry
    // CR LF line breaks.
    std::string ButtonText(int number) const;
    std::string ButtonCommand(int number) const;
    void SetButtonText(int number, const std::string& text);
    void SetButtonCommand(int number, const std::string& command);
    // Whether the tab of button `number` is shown.
    bool IsTabShown(int number) const;

    QLabel* Lbl_BtnNo = nullptr;
    QLineEdit* Ed_BtnNo = nullptr;
    QPushButton* Btn_BtnNoOK = nullptr;
    QTabWidget* PgCtrl = nullptr;
    std::vector<QWidget*> Tab_Button;       // Tab_Button_1 ... Tab_Button_14
    std::vector<QLabel*> Lbl_Text;          // Lbl_Text_1 ... Lbl_Text_14
    std::vector<QLabel*> Lbl_Cmd;           // Lbl_Cmd_1 ... Lbl_Cmd_14
    std::vector<QLineEdit*> Edit;           // Edit1 ... Edit14
    std::vector<QPlainTextEdit*> Memo;      // Memo1 ... Memo14
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;

public slots:
    // Applies the typed count to the tabs (clamped to 0-14). A count that is not a whole
    // number throws the conversion error and leaves the tabs as they were.
    void Btn_BtnNoOKClick();
    void FormShow();
    // Enter (key code 13) applies the count; other keys do nothing.
    void Ed_BtnNoKeyUp(int key);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

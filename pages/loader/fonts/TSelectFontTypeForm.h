#pragma once
// The "Font" button's choice of what kind of font to add to the download list.
#include <QDialog>

class QPushButton;
class QRadioButton;

class TSelectFontTypeForm : public QDialog {
    Q_OBJECT
public:
    explicit TSelectFontTypeForm(QWidget* owner = nullptr);

    QRadioButton* RBtn_SoftFont = nullptr;
    QRadioButton* RBtn_AsianFont = nullptr;
    QRadioButton* RBtn_TTF = nullptr;
    QRadioButton* RBtn_TTFFile = nullptr;
    QRadioButton* RBtn_TTFTable = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;
};

#pragma once
// The version box: the program's code name and version, shown modally from Help.
#include <QDialog>

class QLabel;
class QPushButton;

class TForm_Version : public QDialog {
    Q_OBJECT
public:
    // Builds the box as designed, then hides both logos and the OK button: the user closes
    // the box with its close box.
    explicit TForm_Version(QWidget* owner);

    QLabel* Lbl_Version = nullptr;
    QLabel* Lbl_Product = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* ImgNusk = nullptr;
    QPushButton* Btn_OK = nullptr;

public slots:
    void Btn_OKClick();
};

#pragma once
// The font ID dialog: a list of IDs to choose from. The loader page also uses it as its
// "file too large" warning, with only the label and the two buttons shown.
#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

class TfrmInputTTFontName : public QDialog {
    Q_OBJECT
public:
    explicit TfrmInputTTFontName(QWidget* owner);

    QLabel* lbLabel = nullptr;
    QComboBox* Cbo_FontNameList = nullptr;
    QPushButton* BitBtn_OK = nullptr;
    QPushButton* BitBtn_Cancel = nullptr;
};

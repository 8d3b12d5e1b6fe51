#pragma once
// The dialog that asks for a CSV file's delimiter.
#include <QDialog>

#include <string>

class QComboBox;
class QLabel;
class QPushButton;

class TSelectDelimiterForm : public QDialog {
    Q_OBJECT
public:
    explicit TSelectDelimiterForm(QWidget* owner);

    void FormCreate();
    // The delimiter of the selected item: ",", ";", " " or the tab character.
    std::string Delimiter() const;

    QLabel* Lbl_Delimiter = nullptr;
    QComboBox* Cbo_Delimiter = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;
};

/*
 * Builds a fixed-size modal dialog with one non-editable list of four delimiters and OK and Cancel
 * buttons wired to accept and reject. After the dialog closes, the caller reads Delimiter(), which
 * maps the list position back to the delimiter text.
 */
#include "pages/loader/TSelectDelimiterForm.h"

#include <QComboBox>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TSelectDelimiterForm::TSelectDelimiterForm(QWidget* owner) : QDialog(owner) {
    setObjectName("SelectDelimiterForm");
    setWindowTitle("Please Select CSV Delimiter");
    QFont arial("Arial");
    arial.setPixelSize(13);
    setFont(arial);

    Lbl_Delimiter = new QLabel("CSV Delimiter", this);
    Lbl_Delimiter->setObjectName("Lbl_Delimiter");
    Cbo_Delimiter = new QComboBox(this);
    Cbo_Delimiter->setObjectName("Cbo_Delimiter");
    QFont narrow("Arial Narrow");
    narrow.setPixelSize(13);
    Cbo_Delimiter->setFont(narrow);
    Cbo_Delimiter->setEditable(false);
    // The order of these items must match the switch in Delimiter().
    Cbo_Delimiter->addItems({"Comma (\",\")", "Semicolon (\";\")", "Space (\" \")", "Tab"});
    Btn_OK = new QPushButton("OK", this);
    Btn_OK->setObjectName("Btn_OK");
    Btn_Cancel = new QPushButton("Cancel", this);
    Btn_Cancel->setObjectName("Btn_Cancel");
    connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* row = new QHBoxLayout;
    row->addWidget(Lbl_Delimiter);
    row->addWidget(Cbo_Delimiter, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Btn_OK);
    buttons->addWidget(Btn_Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
    // The dialog keeps the size its layout asks for and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    FormCreate();
}

// Starts on the comma.
void TSelectDelimiterForm::FormCreate() { Cbo_Delimiter->setCurrentIndex(0); }

std::string TSelectDelimiterForm::Delimiter() const {
    // Any other position, including -1 when nothing is selected, gives the comma.
    switch (Cbo_Delimiter->currentIndex()) {
    case 1: return ";";
    case 2: return " ";
    case 3: return "\t";
    default: return ",";
    }
}
